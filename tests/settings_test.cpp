// The settings store: defaults, the start-up directory rule, how stored texts read, and what
// shutdown writes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/file_registry.h"
#include "shell/settings.h"
#include "shell_test_support.h"

namespace quarvel {
namespace {

using test::TempFolder;

constexpr RegistryRoot CU = RegistryRoot::CurrentUser;
// Every value these tests store or check lives under HKEY_CURRENT_USER; readOptions and
// writeOptions are given the section name "Quarvel - Beta", and the store puts a section below
// "Software", as IniStyleAccess shows for "Section".
const std::string kSection = "Software\\Quarvel - Beta";
// Passed to readOptions as the program's path; when no folder is stored and no file is given, the
// tests expect its directory with a trailing slash, "/opt/quarvel/bin/".
const std::string kProgram = "/opt/quarvel/bin/quarvel";

// gtest builds a new fixture for each test, so each test gets an empty temporary folder and a
// store that no other test has written to.
class SettingsTest : public ::testing::Test {
 protected:
  // Values stored before the run, by name; nothing means absent.
  void store(const std::string& name, const std::string& text) { registry.writeText(CU, kSection, name, text); }

  // Builds a new TRegIniFile for each call, as a fresh program start does. Both folders are seeded
  // with "left over" so a test can see that readOptions always sets them; no case expects that
  // text back.
  EditorOptions readAll(const std::string& currentFileName) {
    TRegIniFile settings(registry);
    EditorOptions options;
    options.LastJAMDir = "left over";
    options.LastBMPDir = "left over";
    readOptions(settings, "Quarvel - Beta", options, currentFileName, kProgram);
    return options;
  }

  // Declared before registry: members are built in declaration order and destroyed in reverse, so
  // the folder exists for the registry's whole life.
  TempFolder temp;
  FileRegistry registry{temp / "Quarvel"};
};

TEST_F(SettingsTest, FirstRunGivesTheDefaultsAndWritesNothing) {
  const EditorOptions o = readAll("");
  const EditorOptions defaults;
  EXPECT_EQ(o.RememberLastDirectory, true);
  EXPECT_EQ(o.ShowGrid, true);
  EXPECT_EQ(o.OnlyShowSelection, false);
  EXPECT_EQ(o.GridNormalColor, 65280u);
  EXPECT_EQ(o.GridSelectedColor, 255u);
  EXPECT_EQ(o.DisableJAMPreview, false);
  EXPECT_EQ(o.DirectlyEditJAMFlags, false);
  EXPECT_EQ(o.AlwaysFixBlackTransparency, true);
  EXPECT_EQ(o.OverwriteWithoutPrompt, false);
  EXPECT_EQ(o.ShowPlacesBar, true);
  EXPECT_EQ(o.ShowOverlaps, true);
  EXPECT_EQ(o.DitherPictures, false);
  EXPECT_EQ(o.ExternalImageEditor, "");
  // With nothing stored and no file named on the command line, both folders fall back to the
  // program's directory.
  EXPECT_EQ(o.LastJAMDir, "/opt/quarvel/bin/");
  EXPECT_EQ(o.LastBMPDir, "/opt/quarvel/bin/");
  // Opening the store creates HKEY_CURRENT_USER\Software; the section waits for shutdown.
  EXPECT_TRUE(registry.keyExists(CU, "Software"));
  EXPECT_FALSE(registry.keyExists(CU, kSection));
}

// Covers how the JAM and bitmap folders come from the remember flag, the stored folders and the
// file named on the command line.
TEST_F(SettingsTest, StartupDirectoryRule) {
  // An empty optional means that value is not stored at all; remember holds the stored text "1" or
  // "0".
  struct Case {
    const char* what;
    std::optional<std::string> remember, storedJAM, storedBMP;
    std::string argument, jamDir, bmpDir;
  };
  // Traced: in the second case, remember is absent but the default is on, so the stored bitmap
  // folder is kept, while the argument's folder "/data/" replaces the stored JAM folder. When no
  // bitmap folder is stored, it follows the JAM folder. A bare name such as "Cars.jam" gives ""
  // for both folders.
  const std::vector<Case> cases = {
      {"remembered, argument wins over the stored JAM folder", "1", "/stored/jam/", std::nullopt,
       "/data/Cars.jam", "/data/", "/data/"},
      {"remembered, stored bitmap folder kept", std::nullopt, "/stored/jam/", "/stored/bmp/", "/data/Cars.jam",
       "/data/", "/stored/bmp/"},
      {"remembered, no argument", "1", "/stored/jam/", std::nullopt, "", "/stored/jam/", "/stored/jam/"},
      {"remembered, stored empty folder is a value", "1", "", std::nullopt, "", "", ""},
      {"remembered, nothing stored", "1", std::nullopt, std::nullopt, "", "/opt/quarvel/bin/",
       "/opt/quarvel/bin/"},
      {"remembered, argument without a folder", "1", "/stored/jam/", std::nullopt, "Cars.jam", "", ""},
      {"not remembered, no argument", "0", "/stored/jam/", "/stored/bmp/", "", "", ""},
      {"not remembered, argument", "0", "/stored/jam/", "/stored/bmp/", "/data/sub dir/Cars.jam",
       "/data/sub dir/", "/data/sub dir/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the section before each case. Without this, the bitmap folder stored by the second
    // case would still be read in the third, which expects "/stored/jam/" for both.
    registry.deleteKey(CU, kSection);
    if (c.remember) store("RememberLastUsedDirectory", *c.remember);
    if (c.storedJAM) store("QuarvelInitialDirJAM", *c.storedJAM);
    if (c.storedBMP) store("QuarvelInitialDirBMP", *c.storedBMP);
    const EditorOptions o = readAll(c.argument);
    EXPECT_EQ(o.LastJAMDir, c.jamDir);
    EXPECT_EQ(o.LastBMPDir, c.bmpDir);
  }
}

// All four values get the same text on each pass. Only "0" turns a flag off, and any other
// accepted number turns it on. Colours read as signed 32-bit numbers kept as their unsigned bits,
// so "-1" gives 0xFFFFFFFF. Leading spaces, trailing letters, a lone sign and values outside 32
// bits fall back to the default.
TEST_F(SettingsTest, StoredTextsReadAsNumbersOrTheDefault) {
  struct Case {
    std::string text;
    bool showGrid;           // default true
    bool onlyShowSelection;  // default false
    std::uint32_t normalColor;  // default 65280
  };
  const std::vector<Case> cases = {
      {"1", true, true, 1},
      {"0", false, false, 0},
      {"2", true, true, 2},
      {"-1", true, true, 0xFFFFFFFFu},
      {"+7", true, true, 7},
      {"abc", true, false, 65280},
      {"", true, false, 65280},
      {"12abc", true, false, 65280},
      {" 1", true, false, 65280},
      {"-", true, false, 65280},
      {"2147483647", true, true, 0x7FFFFFFFu},
      {"2147483648", true, false, 65280},  // beyond 32 bits
      {"-2147483648", true, true, 0x80000000u},
      {"-2147483649", true, false, 65280},
      {"-2147483636", true, true, 0x8000000Cu},  // a system colour (application workspace)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    // Every pass overwrites all four values, so no earlier case's text survives into the next
    // read.
    store("ShowGrid", c.text);
    store("OnlyShowSelection", c.text);
    store("GridNormalColor", c.text);
    store("ShowOverlaps", c.text);
    const EditorOptions o = readAll("");
    EXPECT_EQ(o.ShowGrid, c.showGrid);
    EXPECT_EQ(o.ShowOverlaps, c.showGrid);  // on by default, as the grid
    EXPECT_EQ(o.OnlyShowSelection, c.onlyShowSelection);
    EXPECT_EQ(o.GridNormalColor, c.normalColor);
  }
}

// Writes the store's backing file directly in the registry export text format, with values of
// dword and hex type rather than text. ShowGrid stored as dword 0 still reads true, and the JAM
// folder stored as a dword falls back to the program's directory.
TEST_F(SettingsTest, AValueThatIsNotTextReadsAsItsDefault) {
  test::writeText(registry.filePath(CU),
                  "Windows Registry Editor Version 5.00\n\n"
                  "[HKEY_CURRENT_USER\\Software\\Quarvel - Beta]\n"
                  "\"ShowGrid\"=dword:00000000\n"
                  "\"GridSelectedColor\"=hex:01,02\n"
                  "\"QuarvelInitialDirJAM\"=dword:00000001\n"
                  "\"DisableJAMPreview\"=\"1\"\n");
  const EditorOptions o = readAll("");
  EXPECT_TRUE(o.ShowGrid);
  EXPECT_EQ(o.GridSelectedColor, 255u);
  EXPECT_EQ(o.LastJAMDir, "/opt/quarvel/bin/");
  EXPECT_TRUE(o.DisableJAMPreview);  // the values around it still read
}

// The expected list fixes both the text of each value and the order in which the values are
// written. Flags are written as "0" or "1" and colours as decimal, so 0xFF0000 becomes "16711680".
// DitherPictures is stored under the name "Dither24BitPictures".
TEST_F(SettingsTest, ShutdownWritesEveryValueInOrder) {
  EditorOptions o;
  o.RememberLastDirectory = false;  // the folders are written all the same
  o.ShowGrid = false;
  o.OnlyShowSelection = true;
  o.GridNormalColor = 255;        // pure red
  o.GridSelectedColor = 0xFF0000;  // pure blue
  o.DisableJAMPreview = true;
  o.DirectlyEditJAMFlags = false;
  o.AlwaysFixBlackTransparency = false;
  o.OverwriteWithoutPrompt = true;
  o.ShowPlacesBar = false;
  o.ShowOverlaps = false;
  o.DitherPictures = true;
  o.ExternalImageEditor = "\"/opt/My Paint/paint\" --single";
  o.LastJAMDir = "/data/jam/";
  o.LastBMPDir = "";
  {
    TRegIniFile settings(registry);
    writeOptions(settings, "Quarvel - Beta", o);
  }
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"QuarvelInitialDirJAM", "/data/jam/"}, {"QuarvelInitialDirBMP", ""},
      {"RememberLastUsedDirectory", "0"},     {"DisableJAMPreview", "1"},
      {"DirectlyEditJAMFlags", "0"},          {"AlwaysFixBlackTransparency", "0"},
      {"OverwriteWithoutPrompt", "1"},        {"ShowPlacesBar", "0"},
      {"ShowGrid", "0"},                      {"OnlyShowSelection", "1"},
      {"GridNormalColor", "255"},             {"GridSelectedColor", "16711680"},
      {"ShowOverlaps", "0"},
      {"Dither24BitPictures", "1"},           {"ExternalImageEditor", "\"/opt/My Paint/paint\" --single"},
  };
  std::vector<std::string> names;
  for (const auto& [name, text] : expected) {
    names.push_back(name);
    EXPECT_EQ(registry.readText(CU, kSection, name), text) << name;
  }
  // Comparing the whole name list also shows that nothing is written beyond these fifteen values.
  EXPECT_EQ(registry.valueNames(CU, kSection), names);

  // The next run reads back what was written.
  o.GridNormalColor = 0x8000000C;  // system colours are stored as negative numbers
  // Set so the next read uses the stored folders. With the flag off and no file argument,
  // StartupDirectoryRule expects both folders to read as "".
  o.RememberLastDirectory = true;
  {
    TRegIniFile settings(registry);
    writeOptions(settings, "Quarvel - Beta", o);
  }
  // As a signed 32-bit number, 0x8000000C is -2147483648 + 12 = -2147483636.
  EXPECT_EQ(registry.readText(CU, kSection, "GridNormalColor"), "-2147483636");
  const EditorOptions back = readAll("");
  EXPECT_EQ(back.ShowGrid, o.ShowGrid);
  EXPECT_EQ(back.OnlyShowSelection, o.OnlyShowSelection);
  EXPECT_EQ(back.GridNormalColor, o.GridNormalColor);
  EXPECT_EQ(back.GridSelectedColor, o.GridSelectedColor);
  EXPECT_EQ(back.DisableJAMPreview, o.DisableJAMPreview);
  EXPECT_EQ(back.AlwaysFixBlackTransparency, o.AlwaysFixBlackTransparency);
  EXPECT_EQ(back.OverwriteWithoutPrompt, o.OverwriteWithoutPrompt);
  EXPECT_EQ(back.ShowPlacesBar, o.ShowPlacesBar);
  EXPECT_EQ(back.DitherPictures, o.DitherPictures);
  EXPECT_EQ(back.ExternalImageEditor, o.ExternalImageEditor);
  EXPECT_EQ(back.LastJAMDir, "/data/jam/");
  // An empty stored bitmap folder reads back as empty; it does not fall back to the JAM folder or
  // the program's directory.
  EXPECT_EQ(back.LastBMPDir, "");
}

// A value that is missing returns the default the caller passes. Writing a value creates the
// section under "Software", and the integer is stored as signed decimal text.
TEST_F(SettingsTest, IniStyleAccess) {
  TRegIniFile settings(registry);
  EXPECT_EQ(settings.readString("Section", "Name", "default"), "default");
  EXPECT_FALSE(registry.keyExists(CU, "Software\\Section"));  // reading never creates the section
  settings.writeInteger("Section", "Number", -42);
  settings.writeBool("Section", "Flag", true);
  settings.writeString("Section", "Text", "x");
  EXPECT_EQ(registry.readText(CU, "Software\\Section", "Number"), "-42");
  EXPECT_EQ(settings.readInteger("Section", "Number", 0), -42);
  EXPECT_TRUE(settings.readBool("Section", "Flag", false));
  EXPECT_EQ(settings.readString("Section", "Text", ""), "x");
  EXPECT_TRUE(settings.valueExists("Section", "Text"));
}

}  // namespace
}  // namespace quarvel
