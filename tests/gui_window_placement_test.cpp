// The main window's size, place, maximised state and tree width, kept in the settings store from
// one run to the next and put back on a screen where they fit.
#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <QScreen>
#include <QSplitter>
#include <gtest/gtest.h>

#include "shell/shell_services.h"
#include "platform/file_registry.h"
#include "support/gui_fixtures.h"

namespace quarvel::testing {
namespace {

constexpr RegistryRoot CU = RegistryRoot::CurrentUser;
const std::string kSection = "Software\\Quarvel - Beta";

class WindowPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    screen = QGuiApplication::primaryScreen()->availableGeometry();
  }
  void TearDown() override {
    if (window) stop();
    EXPECT_EQ(host.unusedAnswers(), "");
  }

  std::string storeFolder() const { return dir.filePath("config/Quarvel").toStdString(); }

  // One run of the editor, as the program makes it; show puts the window on screen.
  TFQuarvel2& start(bool show = true) {
    shell = std::make_unique<ShellServices>(
        [this](RegistryWarningHandler onWarning) {
          return std::make_unique<FileRegistry>(storeFolder(), std::move(onWarning));
        },
        "/opt/quarvel/bin/quarvel");
    window = std::make_unique<TFQuarvel2>(state, host, std::vector<std::string>{}, shell.get());
    if (show) {
      EXPECT_TRUE(showUntilFirstShowDone(*window));
    }
    return *window;
  }
  void stop() {
    window.reset();
    shell.reset();
  }

  // The store as a later run sees it.
  FileRegistry store() { return FileRegistry(storeFolder()); }
  void storeValues(const std::vector<std::pair<std::string, std::string>>& values) {
    FileRegistry registry = store();
    for (const auto& [name, text] : values) registry.writeText(CU, kSection, name, text);
  }
  std::optional<std::string> stored(const std::string& name) { return store().readText(CU, kSection, name); }

  static std::vector<std::pair<std::string, std::string>> rectangle(QRect r, bool maximized = false) {
    return {{"WindowLeft", std::to_string(r.x())},      {"WindowTop", std::to_string(r.y())},
            {"WindowWidth", std::to_string(r.width())}, {"WindowHeight", std::to_string(r.height())},
            {"WindowMaximized", maximized ? "1" : "0"}};
  }

  QTemporaryDir dir;
  QRect screen;
  Quarvel2Global state;
  ScriptedHost host;
  std::unique_ptr<ShellServices> shell;
  std::unique_ptr<TFQuarvel2> window;
};

TEST_F(WindowPlacementTest, FirstStartKeepsTheDrawnSizeCentredAndTheNextRunGetsWhatWasLeft) {
  TFQuarvel2& first = start();
  EXPECT_EQ(first.size(), QSize(454, 500));
  EXPECT_EQ(first.pos(), screen.center() - first.rect().center());
  EXPECT_EQ(first.Splitter->sizes().front(), 169);
  // The user moves and sizes the window and drags the splitter.
  const QRect moved(screen.x() + 30, screen.y() + 40, 520, 410);
  first.setGeometry(moved);
  first.Splitter->setSizes({220, 520 - 220 - first.Splitter->handleWidth()});
  QApplication::processEvents();
  stop();
  EXPECT_EQ(stored("WindowLeft"), std::to_string(moved.x()));
  EXPECT_EQ(stored("WindowTop"), std::to_string(moved.y()));
  EXPECT_EQ(stored("WindowWidth"), "520");
  EXPECT_EQ(stored("WindowHeight"), "410");
  EXPECT_EQ(stored("WindowMaximized"), "0");
  EXPECT_EQ(stored("TreeWidth"), "220");

  TFQuarvel2& second = start();
  EXPECT_EQ(second.geometry(), moved);
  EXPECT_EQ(second.Splitter->sizes().front(), 220);

  // A run that never shows its window leaves the place as it was.
  stop();
  start(false);
  stop();
  EXPECT_EQ(stored("WindowWidth"), "520");
  EXPECT_EQ(stored("TreeWidth"), "220");
}

TEST_F(WindowPlacementTest, ASavedPlaceIsPutOnTheScreen) {
  // What each case asks of the window's frame (title bar and borders included) on the screen.
  enum class Expect { AsSaved, Centred, AtTheRightEdge, TheScreen };
  struct Case {
    const char* what;
    QRect saved;
    Expect expect;
  };
  const QRect& s = screen;
  const Case cases[] = {
      {"inside: as saved", {s.x() + 10, s.y() + 20, 460, 300}, Expect::AsSaved},
      {"off every screen: centred", {s.right() + 5000, s.bottom() + 5000, 460, 300}, Expect::Centred},
      {"above and left of every screen: centred", {s.x() - 9000, s.y() - 9000, 460, 300}, Expect::Centred},
      {"partly past the right edge: moved in", {s.right() - 100, s.y() + 20, 460, 300}, Expect::AtTheRightEdge},
      {"larger than the screen: made its size", {s.x() - 50, s.y() - 50, s.width() + 300, s.height() + 200},
       Expect::TheScreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    storeValues(rectangle(c.saved));
    const TFQuarvel2& w = start();
    const QRect frame = w.frameGeometry();
    EXPECT_TRUE(s.contains(frame));
    switch (c.expect) {
      case Expect::AsSaved:
        EXPECT_EQ(w.geometry(), c.saved);
        break;
      case Expect::Centred:
        EXPECT_EQ(w.size(), c.saved.size());
        EXPECT_LE((frame.center() - s.center()).manhattanLength(), 2);
        break;
      case Expect::AtTheRightEdge:
        EXPECT_EQ(w.size(), c.saved.size());
        EXPECT_EQ(frame.right(), s.right());
        // The height stays where it was, give or take the frame the window system adds.
        EXPECT_LE(std::abs(w.y() - c.saved.y()), std::max(2, w.y() - frame.y())) << w.y();
        break;
      case Expect::TheScreen:
        EXPECT_EQ(frame, s);
        break;
    }
    stop();
  }
}

TEST_F(WindowPlacementTest, AMaximisedWindowOpensMaximisedAndKeepsItsNormalPlace) {
  const QRect normal(screen.x() + 15, screen.y() + 25, 480, 360);
  storeValues(rectangle(normal, true));
  TFQuarvel2& w = start();
  EXPECT_TRUE(w.isMaximized());
  stop();
  EXPECT_EQ(stored("WindowMaximized"), "1");
  EXPECT_EQ(stored("WindowLeft"), std::to_string(normal.x()));
  EXPECT_EQ(stored("WindowTop"), std::to_string(normal.y()));
  EXPECT_EQ(stored("WindowWidth"), "480");
  EXPECT_EQ(stored("WindowHeight"), "360");

  // Shown normal again, it takes that place.
  storeValues({{"WindowMaximized", "0"}});
  EXPECT_EQ(start().geometry(), normal);
}

}  // namespace
}  // namespace quarvel::testing
