// The find bar with real key events: typing selects the first match (decimal, hexadecimal,
// ranges, flags), Enter goes on and Shift+Enter back round the end of the table, the filter hides
// the tree's other textures and follows the document, Escape closes, and the document is never
// changed. The window's side is a recording stand-in here.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "editor/find_bar.h"
#include "editor/texture_finder.h"
#include "tools/sample_documents.h"

namespace quarvel {
namespace {

class RecordingHost : public TextureFinderHost {
 public:
  const THWJAM* findDocument() const override { return &jam; }
  int findSelection() const override { return selected; }
  void showFound(int index) override {
    selected = index;
    found.push_back(index);
  }
  void filterTree(const std::vector<bool>* shown) override {
    filter = shown ? std::optional(*shown) : std::nullopt;
  }

  samples::CollectingReporter reporter;
  THWJAM jam{reporter};
  int selected = 0;
  std::vector<int> found;
  std::optional<std::vector<bool>> filter;
};

class FindTest : public ::testing::Test {
 protected:
  FindTest() {
    samples::makeEmpty(host.jam, 5, 16);
    const int ids[] = {300, 5, 150, 5, 1791}, flags[] = {0x1000, 0x1008, 0, 0x8, 0x2000};
    for (int i = 0; i < 5; ++i) host.jam.Headers[i] = samples::header(i * 16, 0, 16, 16, ids[i], flags[i]);
    window.resize(300, 100);
    window.show();
    bar.open();
  }

  // Replaces the field's text by typing.
  void type(const char* text) {
    bar.EFind->selectAll();
    QTest::keyClick(bar.EFind, Qt::Key_Delete);
    QTest::keyClicks(bar.EFind, QString::fromLatin1(text));
  }

  RecordingHost host;
  QWidget window;
  FindBar bar{&window};
  TextureFinder finder{bar, host};
};

TEST_F(FindTest, TypingSelectsTheFirstMatchAndEnterGoesRoundTheMatches) {
  struct Case {
    const char* text;
    std::optional<int> first;  // the texture shown once the whole text is typed; none: nothing new
    const char* state;
  };
  const std::vector<Case> cases = {
      {"5", 1, "2 matches"},          {"$12C", 0, "1 match"},     {"0x12c", 0, "1 match"},
      {"100-200", 2, "1 match"},      {"flag 8", 1, "2 matches"}, {"0x2000", 4, "1 match"},
      {"1791", 4, "1 match"},         {"42", std::nullopt, "No match"},
      {"abc", std::nullopt, "Not an ID, range or flag"},         {"", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    host.selected = 3;
    host.found.clear();
    type(c.text);
    if (c.first) {
      ASSERT_FALSE(host.found.empty()) << c.text;
      EXPECT_EQ(host.found.back(), *c.first) << c.text;
    } else {
      EXPECT_TRUE(host.found.empty()) << c.text;
      EXPECT_EQ(host.selected, 3) << c.text;
    }
    EXPECT_EQ(bar.LFindState->text(), QString::fromLatin1(c.state)) << c.text;
  }

  type("5");
  EXPECT_EQ(host.selected, 1);
  const std::vector<std::pair<Qt::KeyboardModifiers, int>> steps = {
      {{}, 3}, {{}, 1}, {Qt::ShiftModifier, 3}, {Qt::ShiftModifier, 1}, {Qt::ShiftModifier, 3}};
  for (const auto& [modifiers, expected] : steps) {
    QTest::keyClick(bar.EFind, Qt::Key_Return, modifiers);
    EXPECT_EQ(host.selected, expected);
  }
  // The buttons do the same; a range goes through its matches in table order.
  type("100-1791");
  EXPECT_EQ(host.selected, 0);
  const std::vector<int> order = {2, 4, 0};
  for (const int expected : order) {
    bar.TBFindNext->click();
    EXPECT_EQ(host.selected, expected);
  }
  bar.TBFindPrevious->click();
  EXPECT_EQ(host.selected, 4);
  // Without a match, Enter leaves the selection.
  type("77");
  QTest::keyClick(bar.EFind, Qt::Key_Return);
  EXPECT_EQ(host.selected, 4);
}

TEST_F(FindTest, TheFilterShowsOnlyMatchesFollowsTheDocumentAndEscapeEndsIt) {
  const auto before = host.jam.Headers;
  type("5");
  EXPECT_FALSE(host.filter) << "the filter is off until switched on";
  bar.TBFilter->click();
  EXPECT_EQ(host.filter, (std::vector<bool>{false, true, false, true, false}));
  type("0x1000");
  EXPECT_EQ(host.filter, (std::vector<bool>{true, true, false, false, false}));
  type("100-200,1791");
  EXPECT_EQ(host.filter, (std::vector<bool>{false, false, true, false, true}));
  type("nonsense");
  EXPECT_FALSE(host.filter) << "no query: every texture shows";
  type("5");
  ASSERT_TRUE(host.filter);
  // An edit of the document: the tree follows.
  host.jam.Headers[2].TextureID = 5;
  finder.refresh();
  EXPECT_EQ(host.filter, (std::vector<bool>{false, true, true, true, false}));
  EXPECT_EQ(bar.LFindState->text(), QStringLiteral("3 matches"));
  bar.TBFilter->click();
  EXPECT_FALSE(host.filter);
  bar.TBFilter->click();
  ASSERT_TRUE(host.filter);

  QTest::keyClick(bar.EFind, Qt::Key_Escape);
  EXPECT_TRUE(bar.isHidden());
  EXPECT_FALSE(host.filter);
  EXPECT_FALSE(bar.filtering());
  host.jam.Headers[2].TextureID = 150;
  EXPECT_EQ(host.jam.Headers, before) << "the bar changed the document";

  // Opened again, the text is there, selected, and the filter off.
  bar.open();
  EXPECT_EQ(bar.EFind->text(), QStringLiteral("5"));
  EXPECT_EQ(bar.EFind->selectedText(), QStringLiteral("5"));
  EXPECT_FALSE(host.filter);
}

}  // namespace
}  // namespace quarvel
