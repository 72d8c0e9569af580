// The file-backed registry: values and keys round trip through the export-format file, a bad
// file is set aside, two processes writing at once lose nothing, the files are private.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_registry.h"
#include "shell_test_support.h"

namespace quarvel {
namespace {

using test::modeOf;
using test::readText;
using test::TempFolder;
using test::writeText;

constexpr RegistryRoot CU = RegistryRoot::CurrentUser;
constexpr RegistryRoot CR = RegistryRoot::ClassesRoot;

// Each test gets a fresh temporary folder, and the store lives in its "Quarvel" subfolder, which
// does not exist until a write creates it. The warnings vector gathers every message passed to the
// warning callback, so tests can require that there were none or exactly one.
class FileRegistryTest : public ::testing::Test {
 protected:
  std::string folder() const { return temp / "Quarvel"; }
  // Each call builds a new store on the same folder, and all of them share one warnings vector.
  // The lambda captures this, so a store made here must not outlive the fixture.
  FileRegistry makeStore() {
    return FileRegistry(folder(), [this](const std::string& m) { warnings.push_back(m); });
  }

  TempFolder temp;
  std::vector<std::string> warnings;
};

TEST_F(FileRegistryTest, AwkwardNamesAndValuesRoundTripThroughTheFile) {
  struct Case {
    std::string key, name, text;
  };
  // Each case probes one hazard of the quoted export format: blanks at either end, quotes,
  // backslashes (including a trailing one), brackets that look like a key line, the empty name for
  // the default value against a value really named @, empty text, line breaks, bytes that are not
  // valid UTF-8, and key names holding brackets and quotes.
  const std::vector<Case> cases = {
      {"Software\\Quarvel - Beta", "RememberLastUsedDirectory", "1"},
      {"Software\\Quarvel - Beta", "", "the default value"},
      {"Software\\Quarvel - Beta", "@", "a value named @, not the default"},
      {"Software\\Quarvel - Beta", "with blanks ", " leading and trailing blanks "},
      {"Software\\Quarvel - Beta", "quote\"d", "say \"hi\""},
      {"Software\\Quarvel - Beta", "back\\slash", "C:\\Data\\"},
      {"Software\\Quarvel - Beta", "ends in backslash\\", "\\\\server\\share\\"},
      {"Software\\Quarvel - Beta", "[bracket]=", "[HKEY_CURRENT_USER\\Fake]"},
      {"Software\\Quarvel - Beta", "empty", ""},
      {"Software\\Quarvel - Beta", "unicode", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93 \xF0\x9F\x8F\x81"},
      {"Software\\Quarvel - Beta", "lines", "first\nsecond\r\nthird\ttab"},
      {"Software\\Quarvel - Beta", "not utf-8", "caf\xE9 \xFF\xC3"},
      {"Software\\Odd [key] \"name\"", "x", "in an odd key"},
      {"Software\\Odd [key] \"name\"\\Sub]", "", "below it"},
  };
  {
    // The first store lives in its own block, so it is destroyed before the second is built.
    FileRegistry store = makeStore();
    for (const Case& c : cases) store.writeText(CU, c.key, c.name, c.text);
  }
  FileRegistry second = makeStore();  // reads only what the file holds
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(second.valueExists(CU, c.key, c.name));
    EXPECT_EQ(second.readText(CU, c.key, c.name), c.text);
  }
  // Names come back in the order they were first written, not sorted, and the empty default name
  // stays where it was written.
  const std::vector<std::string> expectedOrder = {"RememberLastUsedDirectory", "", "@", "with blanks ", "quote\"d",
                                                  "back\\slash", "ends in backslash\\", "[bracket]=", "empty",
                                                  "unicode", "lines", "not utf-8"};
  EXPECT_EQ(second.valueNames(CU, "Software\\Quarvel - Beta"), expectedOrder);
  // "Software" was never written directly; it exists because writing a subkey also creates the
  // subkey's parents.
  EXPECT_TRUE(second.keyExists(CU, "Software"));
  EXPECT_TRUE(second.keyExists(CU, "SOFTWARE\\odd [KEY] \"name\"\\sub]"));  // letter case ignored
  EXPECT_FALSE(second.keyExists(CR, "Software"));                          // the other root
  // Value names are matched regardless of letter case, like key names.
  EXPECT_EQ(second.readText(CU, "software\\quarvel - beta", "REMEMBERLASTUSEDDIRECTORY"), "1");
  // A missing value and a missing key both give an empty optional rather than an exception.
  EXPECT_FALSE(second.readText(CU, "Software\\Quarvel - Beta", "missing"));
  EXPECT_FALSE(second.readText(CU, "Software\\Missing", "x"));
  EXPECT_TRUE(warnings.empty());

  // Writing under another letter case replaces the value in place and keeps its stored name.
  second.writeText(CU, "SOFTWARE\\QUARVEL - BETA", "rememberlastuseddirectory", "0");
  // Checking front() proves two things at once: the name keeps its first spelling, and the value
  // keeps its first position.
  EXPECT_EQ(second.valueNames(CU, "Software\\Quarvel - Beta").front(), "RememberLastUsedDirectory");
  // A fresh store confirms that the replacement reached the file.
  EXPECT_EQ(makeStore().readText(CU, "Software\\Quarvel - Beta", "RememberLastUsedDirectory"), "0");
  // A text ends at its first zero character, as a registry text does.
  second.writeText(CU, "Software", "zero", std::string("ab\0cd", 5));
  // The std::string built with an explicit length of 5 really carries the zero byte; only the two
  // characters before it are kept.
  EXPECT_EQ(second.readText(CU, "Software", "zero"), "ab");
}

// The expected text shows the layout. A header line and a blank line come first. Then there is one
// section per key, each followed by a blank line, with parent keys getting their own empty
// sections. Sections follow the order of creation, so the "Quarvel - Beta" section comes before
// "Quarvel". A value written after another key was created still goes into its own key's section.
TEST_F(FileRegistryTest, WritesTheRegistryEditorExportFormat) {
  FileRegistry store = makeStore();
  store.writeText(CU, "Software\\Quarvel - Beta", "ShowGrid", "1");
  store.writeText(CU, "Software\\Quarvel - Beta", "QuarvelInitialDirJAM", "C:\\Data\\");
  store.writeText(CU, "Software\\Quarvel - Beta", "", "say \"hi\"");
  store.createKey(CU, "Software\\Quarvel\\MRU Items");
  store.writeText(CU, "Software\\Quarvel - Beta", "Lines", "a\nb");
  // Lines end in a bare newline, and the default name is written as @. Backslashes and quotes are
  // escaped with a backslash. Text holding a line break is written as hex(1) data instead of a
  // quoted string.
  EXPECT_EQ(readText(store.filePath(CU)),
            "Windows Registry Editor Version 5.00\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Quarvel - Beta]\n"
            "\"ShowGrid\"=\"1\"\n"
            "\"QuarvelInitialDirJAM\"=\"C:\\\\Data\\\\\"\n"
            "@=\"say \\\"hi\\\"\"\n"
            "\"Lines\"=hex(1):61,00,0a,00,62,00,00,00\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Quarvel]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Quarvel\\MRU Items]\n"
            "\n");
  // filePath joins the folder, the root's HKEY_ name and ".reg", and it answers before the file
  // exists.
  EXPECT_EQ(store.filePath(CR), folder() + "/HKEY_CLASSES_ROOT.reg");
  store.writeText(CR, ".JAM", "", "JAMfile");
  // Each root has its own file, so this one holds only its single key.
  EXPECT_EQ(readText(store.filePath(CR)),
            "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\.JAM]\n@=\"JAMfile\"\n\n");
}

TEST_F(FileRegistryTest, NonTextValuesAreKeptAndReadAsAnInvalidType) {
  // The hand-written file uses CRLF line ends, a comment line starting with a semicolon, no blank
  // line before the key, hex data continued onto the next line by a trailing backslash, and an
  // empty hex value.
  writeText(folder() + "/HKEY_CURRENT_USER.reg",
            "Windows Registry Editor Version 5.00\r\n"
            "\r\n"
            "; written by hand\r\n"
            "[HKEY_CURRENT_USER\\Software\\Quarvel - Beta]\r\n"
            "\"Number\"=dword:0000002A\r\n"
            "\"Blob\"=hex:01,02,\\\r\n"
            "  ff\r\n"
            "\"List\"=hex(7):41,00,00,00,00,00\r\n"
            "\"Expand\"=hex(2):25,00,50,00,25,00,00,00\r\n"
            "\"Empty\"=hex:\r\n");
  FileRegistry store = makeStore();
  // Each of these exists, yet reading it as text throws RegistryTypeError with a message naming
  // the value.
  for (const char* name : {"Number", "Blob", "List", "Empty"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(store.valueExists(CU, "Software\\Quarvel - Beta", name));
    try {
      store.readText(CU, "Software\\Quarvel - Beta", name);
      ADD_FAILURE() << "read as text";
    } catch (const RegistryTypeError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Invalid data type for '") + name + "'");
    }
  }
  EXPECT_EQ(store.readText(CU, "Software\\Quarvel - Beta", "Expand"), "%P%");  // REG_EXPAND_SZ is text

  // Writing one text value rewrites the whole file. The non-text values keep their data and order,
  // but the dword digits become lower case, the continued hex is joined onto one line, the comment
  // and CRLF are dropped, and a section for the missing parent Software is added.
  store.writeText(CU, "Software\\Quarvel - Beta", "Text", "t");
  EXPECT_EQ(readText(store.filePath(CU)),
            "Windows Registry Editor Version 5.00\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Quarvel - Beta]\n"
            "\"Number\"=dword:0000002a\n"
            "\"Blob\"=hex:01,02,ff\n"
            "\"List\"=hex(7):41,00,00,00,00,00\n"
            "\"Expand\"=hex(2):25,00,50,00,25,00,00,00\n"
            "\"Empty\"=hex:\n"
            "\"Text\"=\"t\"\n"
            "\n");
  // Comments, CRLF and continuation lines count as valid input, so no warning is raised.
  EXPECT_TRUE(warnings.empty());
}

TEST_F(FileRegistryTest, DeletesValuesAndWholeSubtrees) {
  FileRegistry store = makeStore();
  store.writeText(CU, "Software\\Quarvel", "a", "1");
  store.writeText(CU, "Software\\Quarvel\\MRU Items", "F0", "x");
  store.writeText(CU, "Software\\Quarvel\\MRU Items\\Deeper", "y", "z");
  store.writeText(CU, "Software\\Quarvel - Beta", "ShowGrid", "1");  // shares the prefix, not the key

  // The delete matches regardless of letter case and returns true once, then false once there is
  // nothing left to delete.
  EXPECT_TRUE(store.deleteValue(CU, "SOFTWARE\\QUARVEL", "A"));
  EXPECT_FALSE(store.deleteValue(CU, "Software\\Quarvel", "a"));
  EXPECT_FALSE(store.valueExists(CU, "Software\\Quarvel", "a"));

  // Deleting a key takes its subkeys and their values with it.
  EXPECT_TRUE(store.deleteKey(CU, "Software\\quarvel"));
  EXPECT_FALSE(store.deleteKey(CU, "Software\\Quarvel"));
  EXPECT_FALSE(store.keyExists(CU, "Software\\Quarvel"));
  EXPECT_FALSE(store.keyExists(CU, "Software\\Quarvel\\MRU Items\\Deeper"));
  // "Quarvel - Beta" survives because keys are matched by whole name parts, not by string prefix.
  EXPECT_EQ(store.readText(CU, "Software\\Quarvel - Beta", "ShowGrid"), "1");
  EXPECT_TRUE(store.keyExists(CU, "Software"));
  // An empty key path is refused with a throw, and so is an empty name part made by a doubled
  // backslash.
  EXPECT_THROW(store.deleteKey(CU, ""), RegistryError);
  EXPECT_THROW(store.createKey(CU, "Software\\\\Empty part"), RegistryError);
}

// Concatenates part times times; any count of zero or less gives an empty string.
std::string repeated(const std::string& part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

// Keys go as deep and their names as long as the registry allows (512 levels, 255 characters a
// part, counted in characters rather than bytes), in the file and through the store; a key past
// that is refused with the reason, and nothing of it is written.
TEST_F(FileRegistryTest, KeysReachTheRegistryLimitsAndNoFurther) {
  const std::string deepest = repeated("k\\", 511) + "k";  // 512 levels
  // Each part here is 255 characters but 510 bytes, so a limit counted in bytes would wrongly
  // refuse it.
  const std::string longest = "Software\\" + repeated("\xC3\xA9", 255);  // 255 characters of two bytes
  const std::string file = folder() + "/HKEY_CURRENT_USER.reg";
  // The file is written by hand so that reading keys at the limits is tested apart from the
  // store's own writing.
  writeText(file, "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\" + deepest + "]\n\"A\"=\"1\"\n\n" +
                      "[HKEY_CURRENT_USER\\" + longest + "]\n\"B\"=\"2\"\n");
  std::vector<std::string> seen;
  FileRegistry store(folder(), [&](const std::string& m) { seen.push_back(m); });
  EXPECT_EQ(store.readText(CU, deepest, "A"), "1");
  EXPECT_EQ(store.readText(CU, longest, "B"), "2");
  // Keys exactly at the limits are not treated as damage.
  EXPECT_TRUE(seen.empty());
  store.writeText(CU, deepest, "C", "3");
  EXPECT_TRUE(store.keyExists(CU, repeated("k\\", 300) + "k"));  // the parents were made

  const struct {
    const char* what;
    std::string key;
    std::string reason;
  } refused[] = {
      {"513 levels", deepest + "\\k", "a key more than 512 levels deep"},
      {"256 characters", "Software\\" + std::string(256, 'n'), "a key name part longer than 255 characters"},
      {"60,000 levels", repeated("k\\", 59999) + "k", "a key more than 512 levels deep"},
  };
  // The snapshot taken here lets the final check show that no refused key changed the file.
  const std::string before = readText(file);
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    try {
      store.createKey(CU, r.key);
      ADD_FAILURE() << "created";
    } catch (const RegistryError& e) {
      // detail() carries the reason on its own. The 60,000-level case checks that a huge depth is
      // refused the same way as 513.
      EXPECT_EQ(e.detail(), r.reason);
    }
    // writeText runs into the same refusal, and keyExists simply answers false for such a key
    // instead of throwing.
    EXPECT_THROW(store.writeText(CU, r.key, "V", "x"), RegistryError);
    EXPECT_FALSE(store.keyExists(CU, r.key));
  }
  EXPECT_EQ(readText(file), before);
}

// A damaged file loses only its unreadable lines: everything else is kept, the original is kept
// beside it, the file is written again clean, and the warning (once) says how many lines went.
TEST_F(FileRegistryTest, ADamagedFileKeepsEveryValueThatCanBeRead) {
  const std::string header = "Windows Registry Editor Version 5.00\n\n";
  const std::string good = "[HKEY_CURRENT_USER\\Software\\Quarvel - Beta]\n\"ShowGrid\"=\"0\"\n\"GridNormalColor\"=\"255\"\n";
  struct Case {
    const char* what;
    std::string content;
    // dropped is the count the warning must report. Every line that cannot be read counts,
    // including the values under a rejected key line.
    int dropped;
    bool keepsGood;  // the two values of good read back
    std::vector<std::pair<std::string, std::string>> alsoKept;  // more values of Software\Quarvel - Beta
  };
  // In the unreadable-key case, 3 lines go: the key line for a root this file does not hold, plus
  // its two values. The 513-level case drops the key line and its value. The binary content is
  // built with an explicit length so its zero bytes stay, and its one newline makes two dropped
  // lines.
  const std::vector<Case> cases = {
      {"cut off inside a text", header + good + "\"QuarvelInitialDirJAM\"=\"/data/tra", 1, true, {}},
      {"cut off inside a name", header + good + "\"Quarvel", 1, true, {}},
      {"cut off inside a key line", header + good + "\n[HKEY_CURRENT_USER\\Software\\Quar", 1, true, {}},
      {"cut off inside continued hex data", header + good + "\"Blob\"=hex:01,02,\\", 1, true, {}},
      {"a bad line between good ones", header + good + "\"N\"=dword:xyz\n\"ShowPlacesBar\"=\"0\"\n", 1, true,
       {{"ShowPlacesBar", "0"}}},
      {"the values of an unreadable key line go with it",
       header + "[HKEY_LOCAL_MACHINE\\Software]\n\"A\"=\"1\"\n\"B\"=\"2\"\n" + good, 3, true, {}},
      {"a value before the first key", header + "\"Orphan\"=\"x\"\n" + good, 1, true, {}},
      {"not a registry file at all", "\x01\x02 this is not a registry file [[[", 1, false, {}},
      {"binary", std::string("\x00\x01\x02garbage\n\xFF\xFE\x00", 14), 2, false, {}},
      {"a key 513 levels deep, with its value",
       header + good + "[HKEY_CURRENT_USER" + repeated("\\k", 513) + "]\n\"A\"=\"1\"\n", 2, true, {}},
      {"a key line of 60,000 levels", header + good + "[HKEY_CURRENT_USER" + repeated("\\k", 60000) + "]\n", 1,
       true, {}},
      {"a key name part of 256 characters",
       header + good + "[HKEY_CURRENT_USER\\Software\\" + std::string(256, 'n') + "]\n", 1, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case gets its own folder, so the set-aside copies of different cases never meet.
    TempFolder local;
    const std::string dir = local / "Quarvel";
    const std::string file = dir + "/HKEY_CURRENT_USER.reg";
    writeText(file, c.content);
    std::vector<std::string> seen;
    FileRegistry store(dir, [&](const std::string& m) { seen.push_back(m); });

    const std::string key = "Software\\Quarvel - Beta";
    // When keepsGood is false, nothing valid was in the content, so both reads must give an empty
    // optional.
    EXPECT_EQ(store.readText(CU, key, "ShowGrid"), c.keepsGood ? std::optional<std::string>("0") : std::nullopt);
    EXPECT_EQ(store.readText(CU, key, "GridNormalColor"),
              c.keepsGood ? std::optional<std::string>("255") : std::nullopt);
    for (const auto& [name, text] : c.alsoKept) EXPECT_EQ(store.readText(CU, key, name), text) << name;
    ASSERT_EQ(seen.size(), 1u);
    // For example, dropped 1 gives "1 line could not be read" and dropped 3 gives "3 lines could
    // not be read".
    const std::string lines = std::to_string(c.dropped) + (c.dropped == 1 ? " line " : " lines ");
    EXPECT_NE(seen[0].find(lines + "could not be read"), std::string::npos) << seen[0];
    // The warning quotes both the damaged file's path and the path of its set-aside copy.
    EXPECT_NE(seen[0].find("\"" + file + "\""), std::string::npos) << seen[0];
    EXPECT_NE(seen[0].find("\"" + file + ".bad\""), std::string::npos) << seen[0];
    EXPECT_EQ(readText(file + ".bad"), c.content);

    // The file was written again with what could be read: the next store reads it silently.
    store.writeText(CU, "Software", "Fresh", "1");
    // The second store shares seen, so a size still at one shows that the rewritten file parsed
    // without a new warning.
    FileRegistry again(dir, [&](const std::string& m) { seen.push_back(m); });
    EXPECT_EQ(again.readText(CU, "Software", "Fresh"), "1");
    EXPECT_EQ(again.readText(CU, key, "ShowGrid").has_value(), c.keepsGood);
    EXPECT_EQ(seen.size(), 1u);
    // The later write left the set-aside copy untouched.
    EXPECT_EQ(readText(file + ".bad"), c.content);
  }

  // Where it cannot be kept aside (a folder the user may not write to, though the file and its
  // lock may be written), its readable values are used, and it is never written over.
  {
    TempFolder local;
    const std::string dir = local / "Quarvel";
    const std::string file = dir + "/HKEY_CURRENT_USER.reg";
    const std::string damaged = cases[0].content;
    writeText(file, damaged);
    // The lock file is made in advance, because the read-only folder would stop the store from
    // creating it.
    writeText(dir + "/HKEY_CURRENT_USER.lock", "");
    ::chmod(file.c_str(), 0666);
    ::chmod((dir + "/HKEY_CURRENT_USER.lock").c_str(), 0666);
    ::chmod(dir.c_str(), 0555);
    // A 0555 folder mode does not stop a root process, hence the flag asking for dropped
    // privileges. EXPECT_TRUE checks the lambda's result.
    EXPECT_TRUE(testing::runInChild(
        [&] {
          std::vector<std::string> seen;
          FileRegistry store(dir, [&](const std::string& m) { seen.push_back(m); });
          if (store.readText(CU, "Software\\Quarvel - Beta", "ShowGrid") != "0") return false;
          if (seen.size() != 1 || seen[0].find("could not be kept aside") == std::string::npos) return false;
          try {
            // The RegistryError may come from the write or from commit. Reaching the return false
            // means the write went through over a file that was never set aside.
            RegistryBatch batch(store);
            store.writeText(CU, "Software\\Quarvel - Beta", "ShowGrid", "1");
            batch.commit();
            return false;
          } catch (const RegistryError& e) {
            return std::string(e.what()).find("could not be kept aside") != std::string::npos;
          }
        },
        /*dropPrivileges=*/true));
    ::chmod(dir.c_str(), 0755);
    // The damaged file must be byte for byte what was written.
    EXPECT_EQ(readText(file), damaged);
  }

  // A second damaged file does not replace the first one set aside.
  const std::string file = folder() + "/HKEY_CLASSES_ROOT.reg";
  writeText(file, "first bad");
  // A copy from an earlier failure already holds the plain .bad name.
  writeText(file + ".bad", "kept from before");
  FileRegistry store = makeStore();
  // "first bad" contains no readable key, so the key is absent.
  EXPECT_FALSE(store.keyExists(CR, ".JAM"));
  EXPECT_EQ(readText(file + ".bad"), "kept from before");
  // The new copy goes to the next free name, .bad.1, so the older copy is not replaced.
  EXPECT_EQ(readText(file + ".bad.1"), "first bad");
  // The fixture's vector holds only this file's warning; the earlier cases reported into their own
  // vectors.
  EXPECT_EQ(warnings.size(), 1u);
}

// What the Windows registry editor exports (UTF-16LE with a byte order mark, CRLF) and UTF-8
// with a byte order mark read as the plain UTF-8 file does.
TEST_F(FileRegistryTest, ReadsUtf16AndByteOrderMarkedFiles) {
  const std::u16string text =
      u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quarvel - Beta]\r\n"
      u"\"QuarvelInitialDirJAM\"=\"C:\\\\Spiele\\\\Gr\u00fc\u00dfe \U0001F3C1\\\\\"\r\n\"ShowGrid\"=\"0\"\r\n";
  // Writes the UTF-16LE bytes by hand after the byte order mark, low byte first for each unit. The
  // character above the 16-bit range is already two char16_t units in a u16string, so it goes out
  // as a surrogate pair.
  std::string utf16 = "\xFF\xFE";
  for (char16_t unit : text) {
    utf16 += static_cast<char>(unit & 0xFF);
    utf16 += static_cast<char>(unit >> 8);
  }
  const std::string utf8Text =
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quarvel - Beta]\r\n"
      "\"QuarvelInitialDirJAM\"=\"C:\\\\Spiele\\\\Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x8F\x81\\\\\"\r\n\"ShowGrid\"=\"0\"\r\n";
  // The same content in three encodings must read back identically.
  for (const std::string& content : {utf16, "\xEF\xBB\xBF" + utf8Text, utf8Text}) {
    TempFolder local;
    writeText(local / "Quarvel/HKEY_CURRENT_USER.reg", content);
    std::vector<std::string> seen;
    FileRegistry store(local / "Quarvel", [&](const std::string& m) { seen.push_back(m); });
    // The doubled backslashes of the file become single backslashes in the text read back.
    EXPECT_EQ(store.readText(CU, "Software\\Quarvel - Beta", "QuarvelInitialDirJAM"),
              "C:\\Spiele\\Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x8F\x81\\");
    EXPECT_EQ(store.readText(CU, "Software\\Quarvel - Beta", "ShowGrid"), "0");
    // gtest evaluates the streamed message only when the check fails, so front() is never called
    // on an empty vector.
    EXPECT_TRUE(seen.empty()) << seen.front();
  }
}

// A batch reads once, sees its own changes, and writes them all in one step when it commits,
// on top of what the file holds then; an abandoned batch writes nothing.
TEST_F(FileRegistryTest, ABatchWritesItsChangesTogetherOnTopOfTheFile) {
  FileRegistry store = makeStore();
  FileRegistry other = makeStore();  // another editor on the same files
  store.writeText(CU, "Software\\Quarvel", "Before", "1");

  // From here until the commit, this store reads the file once and keeps every change in memory.
  store.beginBatch();
  EXPECT_EQ(store.readText(CU, "Software\\Quarvel", "Before"), "1");
  store.writeText(CU, "Software\\Quarvel\\MRU Items", "F0", "/a.jam");
  store.writeText(CR, ".JAM", "", "JAMfile");
  EXPECT_TRUE(store.deleteValue(CU, "Software\\Quarvel", "Before"));
  EXPECT_EQ(store.readText(CU, "Software\\Quarvel\\MRU Items", "F0"), "/a.jam");  // its own change
  EXPECT_FALSE(store.valueExists(CU, "Software\\Quarvel", "Before"));
  other.writeText(CU, "Software\\Other", "Meanwhile", "2");
  EXPECT_FALSE(store.keyExists(CU, "Software\\Other"));  // the batch reads what it read first
  EXPECT_FALSE(other.keyExists(CU, "Software\\Quarvel\\MRU Items"));  // nothing written yet
  // The ClassesRoot file is not even created until the commit.
  EXPECT_FALSE(std::filesystem::exists(store.filePath(CR)));
  // The commit rereads the files and applies the batch's changes on top of that content. This is
  // why the value other wrote in the meantime survives.
  store.commitBatch();

  EXPECT_EQ(other.readText(CU, "Software\\Quarvel\\MRU Items", "F0"), "/a.jam");
  EXPECT_FALSE(other.valueExists(CU, "Software\\Quarvel", "Before"));
  EXPECT_EQ(other.readText(CU, "Software\\Other", "Meanwhile"), "2");  // kept: applied on top
  EXPECT_EQ(other.readText(CR, ".JAM", ""), "JAMfile");

  const std::string before = readText(store.filePath(CU));
  {
    // RegistryBatch serves as a scope guard: destroying it without commit() discards everything
    // done inside it.
    RegistryBatch batch(store);
    store.writeText(CU, "Software", "Dropped", "x");
    store.deleteKey(CU, "Software\\Quarvel");
  }  // left without commit
  EXPECT_EQ(readText(store.filePath(CU)), before);
  // The key deleted inside the abandoned batch is still there.
  EXPECT_TRUE(store.keyExists(CU, "Software\\Quarvel\\MRU Items"));
}

// A store that cannot be written is still read; changes fail naming the system's reason, and
// nothing is touched.
TEST_F(FileRegistryTest, AStoreThatCannotBeWrittenIsReadAndNamesTheReason) {
  const std::string content =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quarvel - Beta]\n\"ShowGrid\"=\"0\"\n";
  const struct {
    const char* what;
    std::function<void(const std::string& folder)> prepare;
    // In the two cases where readable is false, the folder or file has no valid form, so the read
    // may either give nothing or throw naming reason.
    bool readable;       // ShowGrid reads back
    std::string reason;  // in the failed write's message
  } cases[] = {
      {"folder the user may not write to",
       [&](const std::string& f) {
         // The file mode keeps it readable, while the 0555 folder makes the write fail with
         // permission denied.
         writeText(f + "/HKEY_CURRENT_USER.reg", content);
         ::chmod((f + "/HKEY_CURRENT_USER.reg").c_str(), 0644);
         ::chmod(f.c_str(), 0555);
       },
       true, std::strerror(EACCES)},
      {"the folder is a file",
       [&](const std::string& f) { writeText(f, "not a folder"); }, false, std::strerror(ENOTDIR)},
      {"the file is a folder",
       [&](const std::string& f) {
         // A directory stands at the file's path; the store reports it with its own message
         // instead of a system error.
         std::filesystem::create_directories(f + "/HKEY_CURRENT_USER.reg");
         ::chmod(f.c_str(), 0777);  // the folder itself is fine
       },
       false,
       "is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder local;
    const std::string dir = local / "Quarvel";
    c.prepare(dir);
    EXPECT_TRUE(testing::runInChild(
        [&] {
          // This store is built without a warning callback.
          FileRegistry store(dir);
          try {
            if (store.readText(CU, "Software\\Quarvel - Beta", "ShowGrid") != (c.readable ? "0" : std::optional<std::string>()))
              return false;
          } catch (const RegistryError& e) {
            if (c.readable || std::string(e.what()).find(c.reason) == std::string::npos) return false;
          }
          try {
            store.writeText(CU, "Software\\Quarvel - Beta", "ShowGrid", "1");
            return false;
          } catch (const RegistryError& e) {
            // message() is the fixed text naming the value, while what() must also hold the
            // system's reason.
            return e.message() == "Failed to set data for 'ShowGrid'" &&
                   std::string(e.what()).find(c.reason) != std::string::npos;
          }
        },
        /*dropPrivileges=*/true));
    ::chmod(dir.c_str(), 0755);
    // Only the readable case has a file to compare afterward.
    if (c.readable) {
      EXPECT_EQ(readText(dir + "/HKEY_CURRENT_USER.reg"), content);
    }
  }
}

// A zero-byte file, even without the header line, reads as an empty store and raises no warning.
TEST_F(FileRegistryTest, AnEmptyFileIsAnEmptyStore) {
  writeText(folder() + "/HKEY_CURRENT_USER.reg", "");
  FileRegistry store = makeStore();
  EXPECT_FALSE(store.keyExists(CU, "Software"));
  store.writeText(CU, "Software", "a", "b");
  EXPECT_EQ(store.readText(CU, "Software", "a"), "b");
  EXPECT_TRUE(warnings.empty());
}

// Two forked children write to the same folder at once. Each writes 40 names of its own and
// rewrites one shared name after every write.
TEST_F(FileRegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kValues = 40;
  std::vector<pid_t> children;
  for (int writer = 0; writer < 2; ++writer) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child catches everything and ends with _exit, so an exception becomes exit code 1
    // instead of running test code in the child.
    if (pid == 0) {
      int code = 0;
      try {
        FileRegistry store(folder());
        for (int i = 0; i < kValues; ++i) {
          store.writeText(CU, "Software\\Quarvel - Beta", "W" + std::to_string(writer) + "-" + std::to_string(i),
                          std::to_string(i));
          store.writeText(CU, "Software\\Quarvel - Beta", "Shared", std::to_string(writer));
        }
      } catch (...) {
        code = 1;
      }
      ::_exit(code);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Both children must have exited normally with code 0.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  FileRegistry store = makeStore();
  for (int writer = 0; writer < 2; ++writer)
    for (int i = 0; i < kValues; ++i) {
      // Appended, not "W" + string: GCC 12 warns falsely (-Wrestrict) on that form at -O3.
      std::string name = "W";
      name += std::to_string(writer) + "-" + std::to_string(i);
      // All 80 distinct values must survive, which shows that neither writer replaced the file
      // from a stale read.
      EXPECT_EQ(store.readText(CU, "Software\\Quarvel - Beta", name), std::to_string(i));
    }
  const auto shared = store.readText(CU, "Software\\Quarvel - Beta", "Shared");
  // The shared value ends with whichever writer wrote it last.
  EXPECT_TRUE(shared == "0" || shared == "1");
  // The expected count is 2 × 40 distinct names plus the shared one, which makes 81.
  EXPECT_EQ(store.valueNames(CU, "Software\\Quarvel - Beta").size(), 2u * kValues + 1);
  EXPECT_TRUE(warnings.empty());  // the file always parsed
}

TEST_F(FileRegistryTest, FolderAndFilesArePrivateWhateverTheUmask) {
  // With umask 0, the process clears no mode bits. The private modes checked below must therefore
  // come from the store itself.
  const mode_t old = ::umask(0);
  {
    FileRegistry store = makeStore();
    store.writeText(CU, "Software", "a", "b");
    store.writeText(CR, ".JAM", "", "JAMfile");
  }
  ::umask(old);
  EXPECT_EQ(modeOf(folder()), 0700u);
  EXPECT_EQ(modeOf(folder() + "/HKEY_CURRENT_USER.reg"), 0600u);
  EXPECT_EQ(modeOf(folder() + "/HKEY_CLASSES_ROOT.reg"), 0600u);
  // The lock file is private too.
  EXPECT_EQ(modeOf(folder() + "/HKEY_CURRENT_USER.lock"), 0600u);
}

// With no folder, reads give false and an empty list, and they do not create the folder.
TEST_F(FileRegistryTest, ReadingNeverCreatesTheFolder) {
  FileRegistry store = makeStore();
  EXPECT_FALSE(store.keyExists(CU, "Software"));
  EXPECT_TRUE(store.valueNames(CU, "Software").empty());
  EXPECT_FALSE(std::filesystem::exists(folder()));
}

// A file the user cannot read is an error, never an empty store that the next write replaces.
TEST_F(FileRegistryTest, AnUnreadableFileIsAnErrorAndStaysUntouched) {
  FileRegistry store = makeStore();
  store.writeText(CU, "Software", "Keep", "me");
  const std::string file = store.filePath(CU);
  const std::string before = readText(file);
  if (::geteuid() == 0) {  // root reads everything: the child runs as nobody instead
    ::chmod(temp.path().c_str(), 0755);
    ::chmod(folder().c_str(), 0755);
  }
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // setgid comes before setuid because, once the user id is given up, the process can no longer
    // change its group. Exit codes 10 and 11 mark a failed setup.
    if (::geteuid() == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    } else if (::chmod(file.c_str(), 0) != 0) {
      ::_exit(11);
    }
    FileRegistry child(folder());
    int code = 0;
    try {
      // Each check that goes wrong sets its own bit in the exit code: 1 if the read returned, 2 if
      // the write returned, 4 if the write's error had the wrong message or reason.
      child.readText(CU, "Software", "Keep");
      code |= 1;
    } catch (const RegistryError&) {
    }
    try {
      child.writeText(CU, "Software", "Other", "x");
      code |= 2;
    } catch (const RegistryError& e) {
      if (e.message() != "Failed to set data for 'Other'" || e.detail().find(std::strerror(EACCES)) == std::string::npos)
        code |= 4;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::chmod(file.c_str(), 0600);
  ASSERT_TRUE(WIFEXITED(status));
  // Exit code 0 means all three checks held.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Neither the failed read nor the failed write changed the file.
  EXPECT_EQ(readText(file), before);
}

}  // namespace
}  // namespace quarvel
