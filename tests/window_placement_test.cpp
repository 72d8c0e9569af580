// The main window's placement: what the settings store keeps of it, and where a saved window
// goes on the screens of the next run.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/file_registry.h"
#include "shell/settings.h"
#include "shell/window_placement.h"
#include "shell_test_support.h"

namespace quarvel {
namespace {

using test::TempFolder;

constexpr RegistryRoot CU = RegistryRoot::CurrentUser;
// The section readOptions and writeOptions use, read directly here to check the stored texts.
const std::string kSection = "Software\\Quarvel - Beta";

// Formats a rectangle as "left,top widthxheight" for failure messages.
std::string describe(const ScreenRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

struct FitCase {
  const char* what;
  ScreenRect saved;
  std::vector<ScreenRect> screens;  // the first is the primary screen
  ScreenRect expected;
  FrameMargins frame{};
};

// Across two screens, saved left 1266 and width 454 put 100 pixels on the laptop and 354 on the
// right monitor, so the window moves to x 1366. With a frame, the outer size is 458 x 532:
// centred, that gives left (1366 - 458) / 2 + 2 = 456 and top 118 + 30 = 148. A corner overlap
// still selects that screen, an overlap with none falls back to the primary, positions near
// INT_MAX must not overflow, and no screens at all leave the rectangle as saved.
TEST(WindowPlacementFit, PutsTheWindowWhollyOnTheScreenItOverlapsMost) {
  const ScreenRect laptop{0, 0, 1366, 768};
  const ScreenRect rightMonitor{1366, 0, 1920, 1080};
  const ScreenRect leftMonitor{-1280, 0, 1280, 1024};
  const FitCase cases[] = {
      {"fits: stays exactly", {100, 80, 454, 500}, {laptop}, {100, 80, 454, 500}},
      {"past the right edge: moved left only", {1200, 80, 454, 500}, {laptop}, {1366 - 454, 80, 454, 500}},
      {"above the top: moved down only", {100, -40, 454, 500}, {laptop}, {100, 0, 454, 500}},
      {"larger than the screen: shrunk to it", {-10, -10, 2000, 900}, {laptop}, {0, 0, 1366, 768}},
      {"off every screen: centred on the primary", {5000, 4000, 454, 500}, {laptop, rightMonitor},
       {(1366 - 454) / 2, (768 - 500) / 2, 454, 500}},
      {"off every screen at negative positions", {-9000, -9000, 454, 500}, {laptop},
       {(1366 - 454) / 2, (768 - 500) / 2, 454, 500}},
      {"off every screen and larger than the primary", {9000, 0, 3000, 2000}, {laptop, rightMonitor},
       {0, 0, 1366, 768}},
      {"on the second screen: stays there", {2000, 300, 800, 600}, {laptop, rightMonitor}, {2000, 300, 800, 600}},
      {"across two screens: onto the one holding more of it", {1266, 100, 454, 500}, {laptop, rightMonitor},
       {1366, 100, 454, 500}},
      {"on a screen left of the primary", {-1000, 900, 454, 500}, {laptop, leftMonitor},
       {-1000, 1024 - 500, 454, 500}},
      {"a screen that is gone: onto one that is left", {1500, 100, 454, 500}, {laptop}, {(1366 - 454) / 2, (768 - 500) / 2, 454, 500}},
      {"only a corner touches: still that screen", {1360, 760, 454, 500}, {laptop}, {1366 - 454, 768 - 500, 454, 500}},
      {"at the ends of the number range", {INT_MAX - 10, INT_MAX - 10, 454, 500}, {laptop},
       {(1366 - 454) / 2, (768 - 500) / 2, 454, 500}},
      {"no screens: as saved", {7, 8, 9, 10}, {}, {7, 8, 9, 10}},
      {"with a frame: the title bar stays on the screen", {100, 0, 454, 500}, {laptop}, {100, 30, 454, 500},
       {2, 30, 2, 2}},
      {"with a frame, larger than the screen: frame and all fit", {0, 0, 2000, 2000}, {laptop},
       {2, 30, 1366 - 4, 768 - 32}, {2, 30, 2, 2}},
      {"with a frame, off every screen: centred frame and all", {9000, 9000, 454, 500}, {laptop},
       {(1366 - 458) / 2 + 2, (768 - 532) / 2 + 30, 454, 500}, {2, 30, 2, 2}},
  };
  for (const FitCase& c : cases) {
    const ScreenRect placed = fitOnScreens(c.saved, c.screens, c.frame);
    EXPECT_EQ(placed, c.expected) << c.what << ": got " << describe(placed) << ", expected " << describe(c.expected);
  }
}

// Each test gets a fresh temporary folder as the store's root, so stored values never carry over
// between tests.
class WindowPlacementStore : public ::testing::Test {
 protected:
  EditorOptions readAll() {
    TRegIniFile settings(registry);
    EditorOptions options;
    readOptions(settings, "Quarvel - Beta", options, "", "/opt/quarvel/bin/quarvel");
    return options;
  }
  void writeAll(const EditorOptions& options) {
    TRegIniFile settings(registry);
    writeOptions(settings, "Quarvel - Beta", options);
  }

  TempFolder temp;
  FileRegistry registry{temp / "Quarvel"};
};

// Writing default options must create none of the six placement values.
TEST_F(WindowPlacementStore, FirstRunHasNoPlacementAndWritesNoneUntilOneIsKnown) {
  EXPECT_EQ(readAll().Window, WindowPlacement{});
  writeAll(EditorOptions{});
  for (const char* name : {"WindowLeft", "WindowTop", "WindowWidth", "WindowHeight", "WindowMaximized", "TreeWidth"})
    EXPECT_FALSE(registry.valueExists(CU, kSection, name)) << name;
}

// Every value is stored as decimal text, and maximised as "1".
TEST_F(WindowPlacementStore, WrittenAsTextsUnderTheEditorsKeyAndReadBack) {
  EditorOptions o;
  o.Window.normal = ScreenRect{-1200, 35, 900, 640};
  o.Window.maximized = true;
  o.Window.treeWidth = 240;
  writeAll(o);
  EXPECT_EQ(registry.readText(CU, kSection, "WindowLeft"), "-1200");
  EXPECT_EQ(registry.readText(CU, kSection, "WindowTop"), "35");
  EXPECT_EQ(registry.readText(CU, kSection, "WindowWidth"), "900");
  EXPECT_EQ(registry.readText(CU, kSection, "WindowHeight"), "640");
  EXPECT_EQ(registry.readText(CU, kSection, "WindowMaximized"), "1");
  EXPECT_EQ(registry.readText(CU, kSection, "TreeWidth"), "240");
  EXPECT_EQ(readAll().Window, o.Window);

  // A run that never showed its window keeps what the one before it saved.
  EditorOptions unseen = o;
  // An empty placement written after a real one must leave the stored values untouched.
  unseen.Window = WindowPlacement{};
  writeAll(unseen);
  EXPECT_EQ(readAll().Window, o.Window);
}

// A rectangle is read only when all four values are present and numeric, width and height are
// above zero, and the values fit in 32 bits; otherwise normal stays empty.
TEST_F(WindowPlacementStore, ARectangleIsTakenOnlyWhole) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> stored;
    bool rectangle;
  };
  const Case cases[] = {
      {"all four", {{"WindowLeft", "10"}, {"WindowTop", "20"}, {"WindowWidth", "300"}, {"WindowHeight", "400"}}, true},
      {"no height", {{"WindowLeft", "10"}, {"WindowTop", "20"}, {"WindowWidth", "300"}}, false},
      {"a width that is no number", {{"WindowLeft", "10"}, {"WindowTop", "20"}, {"WindowWidth", "wide"}, {"WindowHeight", "400"}}, false},
      {"an empty left", {{"WindowLeft", ""}, {"WindowTop", "20"}, {"WindowWidth", "300"}, {"WindowHeight", "400"}}, false},
      {"a zero width", {{"WindowLeft", "10"}, {"WindowTop", "20"}, {"WindowWidth", "0"}, {"WindowHeight", "400"}}, false},
      {"a negative height", {{"WindowLeft", "10"}, {"WindowTop", "20"}, {"WindowWidth", "300"}, {"WindowHeight", "-4"}}, false},
      {"past 32 bits", {{"WindowLeft", "4294967296"}, {"WindowTop", "20"}, {"WindowWidth", "300"}, {"WindowHeight", "400"}}, false},
  };
  for (const Case& c : cases) {
    // Clears the previous case's values so that missing ones really are missing.
    registry.deleteKey(CU, kSection);
    for (const auto& [name, text] : c.stored) registry.writeText(CU, kSection, name, text);
    const WindowPlacement w = readAll().Window;
    EXPECT_EQ(w.normal.has_value(), c.rectangle) << c.what;
    if (c.rectangle) {
      EXPECT_EQ(*w.normal, (ScreenRect{10, 20, 300, 400})) << c.what;
    }
  }
}

// Neither value depends on the rectangle. A tree width of zero is accepted, while a negative or
// non-numeric one gives none. "1" and "2" read as maximised; "0" and "no" do not. Each case
// overwrites both values, so no reset is needed.
TEST_F(WindowPlacementStore, TreeWidthAndMaximisedReadOnTheirOwn) {
  struct Case {
    const char* tree;
    const char* maximized;
    std::optional<int> treeWidth;
    bool isMaximized;
  };
  const Case cases[] = {
      {"169", "0", 169, false}, {"0", "1", 0, true}, {"-5", "2", std::nullopt, true}, {"x", "no", std::nullopt, false},
  };
  for (const Case& c : cases) {
    registry.writeText(CU, kSection, "TreeWidth", c.tree);
    registry.writeText(CU, kSection, "WindowMaximized", c.maximized);
    const WindowPlacement w = readAll().Window;
    EXPECT_EQ(w.treeWidth, c.treeWidth) << c.tree;
    EXPECT_EQ(w.maximized, c.isMaximized) << c.maximized;
  }
}

}  // namespace
}  // namespace quarvel
