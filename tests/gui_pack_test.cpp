// Pack textures from the Edit menu: one step that moves the textures with their pixels into the
// fewest rows, with the offered canvas cut, and the refusal of textures that cannot be packed.
#include <QAction>
#include <gtest/gtest.h>

#include "document/jam_document.h"
#include "jam/texture_repack.h"
#include "support/gui_fixtures.h"

namespace quarvel::testing {
namespace {

using MB = MessageButton;

// Spread over 48 rows of a 64-row canvas; side by side they need 16.
const auto kSpread = [](THWJAM& jam) {
  withTextures(64, {{0, 0, 16, 16, 10}, {32, 16, 32, 16, 5}, {64, 32, 16, 16, 12}})(jam);
  // Each pixel gets its own value from x and y, e.g. x = 1, y = 0 gives 0x010203, so pixels moved
  // with the wrong texture would show.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 256; ++x) jam.Canvas->setPixel(x, y, static_cast<Color>(x * 0x010203 + y * 0x030201));
};

struct Sheet {
  std::vector<THWJAM_HEADER> headers;
  Bitmap canvas;
  // The defaulted comparison covers both the headers and the canvas pixels.
  bool operator==(const Sheet&) const = default;
};
Sheet sheetOf(const THWJAM& jam) { return {jam.Headers, *jam.Canvas}; }

class PackTest : public MainWindowTest {
 protected:
  // The document is saved to a file and opened from it; the path is kept so the expected result
  // can load the same file.
  TFQuarvel2& open(const std::function<void(THWJAM&)>& fill) {
    path = save(QStringLiteral("cars.jam"), fill);
    make();
    window->OpenDocument(path);
    return *window;
  }
  QString path;
};

TEST_F(PackTest, OneStepWithTheCanvasCutAsAnswered) {
  struct Case {
    MB answer;
    bool packed;
    int height;
    QString note;
  };
  const Case cases[] = {
      {MB::Yes, true, 16, QStringLiteral("Textures packed into 16 rows: 32 rows freed. The canvas is 16 rows high now.")},
      {MB::No, true, 64, QStringLiteral("Textures packed into 16 rows: 32 rows freed.")},
      {MB::Cancel, false, 64, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    // Each case reopens the file, so its undo stack starts empty.
    TFQuarvel2& w = open(kSpread);
    const Sheet before = sheetOf(*doc().jam());
    // What the core's repack makes of the same sheet.
    samples::CollectingReporter reporter;
    THWJAM expected(reporter);
    ASSERT_TRUE(expected.LoadFromFile(path.toStdString()));
    // The expected sheet is the core's repack of the same file, cut to 16 rows only when the
    // answer is Yes.
    repackTextures(expected);
    if (c.height != 64) resizeCanvas(expected, c.height);

    host.messages.clear();
    // The one scripted answer for the shrink question.
    host.messageAnswers = {c.answer};
    w.Packtextures1->trigger();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].kind, MessageKind::Confirmation);
    EXPECT_EQ(host.messages[0].text,
              QStringLiteral("The packed textures take 16 of the canvas's 64 rows. Shrink the canvas to 16 rows?"));
    EXPECT_EQ(host.messages[0].buttons, (std::vector<MB>{MB::Yes, MB::No, MB::Cancel}));
    // Cancel adds no undo step and leaves headers and pixels as they were.
    if (!c.packed) {
      EXPECT_EQ(doc().stack().count(), 0);
      EXPECT_EQ(sheetOf(*doc().jam()), before);
      continue;
    }
    EXPECT_EQ(doc().stack().count(), 1);
    EXPECT_EQ(doc().stack().undoText(), QStringLiteral("Pack textures"));
    EXPECT_EQ(sheetOf(*doc().jam()), sheetOf(expected));
    EXPECT_EQ(doc().jam()->CanvasHeight, c.height);
    EXPECT_EQ(w.statusText(2), c.note);
    w.Undo1->trigger();
    EXPECT_EQ(sheetOf(*doc().jam()), before);
    EXPECT_EQ(doc().jam()->CanvasHeight, 64);
    // Undoing returns the document to unmodified, not just to its old pixels.
    EXPECT_FALSE(doc().Modified());
    w.Redo1->trigger();
    EXPECT_EQ(sheetOf(*doc().jam()), sheetOf(expected));
  }
}

TEST_F(PackTest, TexturesThatCannotBePackedChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(THWJAM&)> fill;
    QString message;
  };
  // 300 pixels cannot fit the 256-wide canvas; two 256-wide textures of 20 rows cannot share a
  // row, so they need 20 + 20 = 40 rows on a 32-row canvas.
  const Case cases[] = {
      {"too wide", withTextures(64, {{0, 0, 16, 16, 10}, {0, 16, 300, 16, 5}}),
       QStringLiteral("Error: Texture 1 (ID 5) is 300 pixels wide; the canvas is 256.")},
      {"too many rows", withTextures(32, {{0, 0, 256, 20, 10}, {0, 10, 256, 20, 11}}),
       QStringLiteral("Error: The textures do not fit on the canvas's 32 rows (they need at least 40).")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFQuarvel2& w = open(c.fill);
    const Sheet before = sheetOf(*doc().jam());
    host.messages.clear();
    // Ok answers the error box.
    host.messageAnswers = {MB::Ok};
    w.Packtextures1->trigger();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(host.messages[0].text, c.message);
    EXPECT_EQ(doc().stack().count(), 0);
    EXPECT_EQ(sheetOf(*doc().jam()), before);
  }
}

}  // namespace
}  // namespace quarvel::testing
