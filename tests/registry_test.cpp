// The file-backed registry: values and keys round trip through the export-format file, a bad
// file is set aside, two processes writing at once lose nothing, the files are private.
#include <gtest/gtest.h>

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

class FileRegistryTest : public ::testing::Test {
 protected:
  std::string folder() const { return temp / "Quarvel"; }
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
    FileRegistry store = makeStore();
    for (const Case& c : cases) store.writeText(CU, c.key, c.name, c.text);
  }
  FileRegistry second = makeStore();  // reads only what the file holds
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(second.valueExists(CU, c.key, c.name));
    EXPECT_EQ(second.readText(CU, c.key, c.name), c.text);
  }
  const std::vector<std::string> expectedOrder = {"RememberLastUsedDirectory", "", "@", "with blanks ", "quote\"d",
                                                  "back\\slash", "ends in backslash\\", "[bracket]=", "empty",
                                                  "unicode", "lines", "not utf-8"};
  EXPECT_EQ(second.valueNames(CU, "Software\\Quarvel - Beta"), expectedOrder);
  EXPECT_TRUE(second.keyExists(CU, "Software"));
  EXPECT_TRUE(second.keyExists(CU, "SOFTWARE\\odd [KEY] \"name\"\\sub]"));  // letter case ignored
  EXPECT_FALSE(second.keyExists(CR, "Software"));                          // the other root
  EXPECT_EQ(second.readText(CU, "software\\quarvel - beta", "REMEMBERLASTUSEDDIRECTORY"), "1");
  EXPECT_FALSE(second.readText(CU, "Software\\Quarvel - Beta", "missing"));
  EXPECT_FALSE(second.readText(CU, "Software\\Missing", "x"));
  EXPECT_TRUE(warnings.empty());

  // Writing under another letter case replaces the value in place and keeps its stored name.
  second.writeText(CU, "SOFTWARE\\QUARVEL - BETA", "rememberlastuseddirectory", "0");
  EXPECT_EQ(second.valueNames(CU, "Software\\Quarvel - Beta").front(), "RememberLastUsedDirectory");
  EXPECT_EQ(makeStore().readText(CU, "Software\\Quarvel - Beta", "RememberLastUsedDirectory"), "0");
  // A text ends at its first zero character, as a registry text does.
  second.writeText(CU, "Software", "zero", std::string("ab\0cd", 5));
  EXPECT_EQ(second.readText(CU, "Software", "zero"), "ab");
}

TEST_F(FileRegistryTest, WritesTheRegistryEditorExportFormat) {
  FileRegistry store = makeStore();
  store.writeText(CU, "Software\\Quarvel - Beta", "ShowGrid", "1");
  store.writeText(CU, "Software\\Quarvel - Beta", "QuarvelInitialDirJAM", "C:\\Data\\");
  store.writeText(CU, "Software\\Quarvel - Beta", "", "say \"hi\"");
  store.createKey(CU, "Software\\Quarvel\\MRU Items");
  store.writeText(CU, "Software\\Quarvel - Beta", "Lines", "a\nb");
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
  EXPECT_EQ(store.filePath(CR), folder() + "/HKEY_CLASSES_ROOT.reg");
  store.writeText(CR, ".JAM", "", "JAMfile");
  EXPECT_EQ(readText(store.filePath(CR)),
            "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\.JAM]\n@=\"JAMfile\"\n\n");
}

TEST_F(FileRegistryTest, NonTextValuesAreKeptAndReadAsAnInvalidType) {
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
  EXPECT_TRUE(warnings.empty());
}

TEST_F(FileRegistryTest, DeletesValuesAndWholeSubtrees) {
  FileRegistry store = makeStore();
  store.writeText(CU, "Software\\Quarvel", "a", "1");
  store.writeText(CU, "Software\\Quarvel\\MRU Items", "F0", "x");
  store.writeText(CU, "Software\\Quarvel\\MRU Items\\Deeper", "y", "z");
  store.writeText(CU, "Software\\Quarvel - Beta", "ShowGrid", "1");  // shares the prefix, not the key

  EXPECT_TRUE(store.deleteValue(CU, "SOFTWARE\\QUARVEL", "A"));
  EXPECT_FALSE(store.deleteValue(CU, "Software\\Quarvel", "a"));
  EXPECT_FALSE(store.valueExists(CU, "Software\\Quarvel", "a"));

  EXPECT_TRUE(store.deleteKey(CU, "Software\\quarvel"));
  EXPECT_FALSE(store.deleteKey(CU, "Software\\Quarvel"));
  EXPECT_FALSE(store.keyExists(CU, "Software\\Quarvel"));
  EXPECT_FALSE(store.keyExists(CU, "Software\\Quarvel\\MRU Items\\Deeper"));
  EXPECT_EQ(store.readText(CU, "Software\\Quarvel - Beta", "ShowGrid"), "1");
  EXPECT_TRUE(store.keyExists(CU, "Software"));
  EXPECT_THROW(store.deleteKey(CU, ""), RegistryError);
  EXPECT_THROW(store.createKey(CU, "Software\\\\Empty part"), RegistryError);
}

TEST_F(FileRegistryTest, AFileThatCannotBeParsedIsSetAsideAndReportedOnce) {
  const std::vector<std::string> garbled = {
      "not a registry file\n",
      "Windows Registry Editor Version 5.00\n\n\"Orphan\"=\"value before any key\"\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"Open\"=\"no end\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"N\"=dword:xyz\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software]\n",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\n",
      std::string("\x00\x01\x02garbage", 10),
  };
  for (const std::string& content : garbled) {
    SCOPED_TRACE(content);
    TempFolder local;
    const std::string dir = local / "Quarvel";
    const std::string file = dir + "/HKEY_CURRENT_USER.reg";
    writeText(file, content);
    std::vector<std::string> seen;
    FileRegistry store(dir, [&](const std::string& m) { seen.push_back(m); });

    EXPECT_FALSE(store.keyExists(CU, "Software"));
    EXPECT_FALSE(store.readText(CU, "Software", "Open"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find(file), std::string::npos) << seen[0];
    EXPECT_NE(seen[0].find(file + ".bad"), std::string::npos) << seen[0];
    EXPECT_EQ(readText(file + ".bad"), content);

    store.writeText(CU, "Software", "Fresh", "1");
    FileRegistry again(dir, [&](const std::string& m) { seen.push_back(m); });
    EXPECT_EQ(again.readText(CU, "Software", "Fresh"), "1");
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(readText(file + ".bad"), content);
  }

  // A second bad file does not replace the first one set aside.
  const std::string file = folder() + "/HKEY_CLASSES_ROOT.reg";
  writeText(file, "first bad");
  writeText(file + ".bad", "kept from before");
  FileRegistry store = makeStore();
  EXPECT_FALSE(store.keyExists(CR, ".JAM"));
  EXPECT_EQ(readText(file + ".bad"), "kept from before");
  EXPECT_EQ(readText(file + ".bad.1"), "first bad");
  EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(FileRegistryTest, AnEmptyFileIsAnEmptyStore) {
  writeText(folder() + "/HKEY_CURRENT_USER.reg", "");
  FileRegistry store = makeStore();
  EXPECT_FALSE(store.keyExists(CU, "Software"));
  store.writeText(CU, "Software", "a", "b");
  EXPECT_EQ(store.readText(CU, "Software", "a"), "b");
  EXPECT_TRUE(warnings.empty());
}

TEST_F(FileRegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kValues = 40;
  std::vector<pid_t> children;
  for (int writer = 0; writer < 2; ++writer) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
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
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  FileRegistry store = makeStore();
  for (int writer = 0; writer < 2; ++writer)
    for (int i = 0; i < kValues; ++i)
      EXPECT_EQ(store.readText(CU, "Software\\Quarvel - Beta", "W" + std::to_string(writer) + "-" + std::to_string(i)),
                std::to_string(i));
  const auto shared = store.readText(CU, "Software\\Quarvel - Beta", "Shared");
  EXPECT_TRUE(shared == "0" || shared == "1");
  EXPECT_EQ(store.valueNames(CU, "Software\\Quarvel - Beta").size(), 2u * kValues + 1);
  EXPECT_TRUE(warnings.empty());  // the file always parsed
}

TEST_F(FileRegistryTest, FolderAndFilesArePrivateWhateverTheUmask) {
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
  EXPECT_EQ(modeOf(folder() + "/HKEY_CURRENT_USER.lock"), 0600u);
}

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
    if (::geteuid() == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    } else if (::chmod(file.c_str(), 0) != 0) {
      ::_exit(11);
    }
    FileRegistry child(folder());
    int code = 0;
    try {
      child.readText(CU, "Software", "Keep");
      code |= 1;
    } catch (const RegistryError&) {
    }
    try {
      child.writeText(CU, "Software", "Other", "x");
      code |= 2;
    } catch (const RegistryError& e) {
      if (std::string(e.what()) != "Failed to set data for 'Other'") code |= 4;
    }
    ::_exit(code);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ::chmod(file.c_str(), 0600);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(readText(file), before);
}

}  // namespace
}  // namespace quarvel
