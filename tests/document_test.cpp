// The open document: every command's redo and undo emit exactly the changes they make (one
// table), steps that ask to be merged become one, and the history's caps drop the oldest steps
// while keeping the document and its saved state right.
#include <QObject>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/document_commands.h"
#include "document/jam_document.h"
#include "jam/black_fix.h"
#include "tools/sample_documents.h"

namespace quarvel {
namespace {

using samples::header;
using Log = std::vector<std::string>;

// Entry i is the name printed for the HeaderField whose integer value is i, so this list and that
// enum must keep the same order, or the log lines name the wrong field.
const char* const kFieldNames[] = {"TextureID", "Left", "Top", "Width", "Height", "Flags"};

// Every content signal of the document, as text, in the order emitted.
class SignalLog {
 public:
  // Each signal becomes one text line in emission order. The lambdas capture this, and with no
  // receiver object the connections last as long as the document does.
  explicit SignalLog(JamDocument& d) {
    QObject::connect(&d, &JamDocument::textureInserted, [this](int i) { add("inserted", i); });
    QObject::connect(&d, &JamDocument::textureRemoved, [this](int i) { add("removed", i); });
    // No field means the whole header changed and logs as "changed 1 all"; with a field the line
    // carries its value, as in "changed 1 Left=300".
    QObject::connect(&d, &JamDocument::textureChanged, [this](int i, std::optional<HeaderField> f, qint64 v) {
      log.push_back("changed " + std::to_string(i) +
                    (f ? std::string(" ") + kFieldNames[static_cast<int>(*f)] + "=" + std::to_string(v) : " all"));
    });
    QObject::connect(&d, &JamDocument::canvasPixelsChanged, [this](const QRect& r) {
      log.push_back("pixels " + std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(r.width()) +
                    "," + std::to_string(r.height()));
    });
    QObject::connect(&d, &JamDocument::canvasHeightChanged, [this](int h) { add("height", h); });
    QObject::connect(&d, &JamDocument::selectionChanged, [this](int i) { add("selection", i); });
    QObject::connect(&d, &JamDocument::markedTextureChanged, [this](int i) { add("marked", i); });
    QObject::connect(&d, &JamDocument::modifiedChanged, [this](bool m) { log.push_back(m ? "modified" : "saved"); });
    // depth rises on changesStarted and falls on changesFinished, so it is back at 0 only when
    // every batch opened was closed.
    QObject::connect(&d, &JamDocument::changesStarted, [this] { ++depth; });
    QObject::connect(&d, &JamDocument::changesFinished, [this] { --depth; });
  }
  // Hands back the lines gathered so far and empties the log, so each expectation sees only the
  // signals since the previous take.
  Log take() { return std::exchange(log, {}); }
  Log log;
  int depth = 0;

 private:
  void add(const char* what, int value) { log.push_back(std::string(what) + " " + std::to_string(value)); }
};

// Three textures on 64 rows; two pure-black pixels, in rows 5 and 9.
std::unique_ptr<THWJAM> sheet(samples::CollectingReporter& reporter, int height = 64) {
  auto jam = std::make_unique<THWJAM>(reporter);
  samples::makeEmpty(*jam, 3, height);
  jam->Canvas->fill(0x404040);
  jam->Headers[0] = header(0, 0, 16, 16, 10, 0);
  jam->Headers[1] = header(16, 0, 16, 16, 11, 0);
  jam->Headers[2] = header(0, 16, 32, 16, 12, 0);
  // Row 9 exists only on sheets of at least 10 rows. The two black pixels at rows 5 and 9 make the
  // black fix report rows 5 to 9: 5 rows at full width, "pixels 0,5,256,5".
  if (height > 9) {
    jam->Canvas->setPixel(3, 5, 0);
    jam->Canvas->setPixel(200, 9, 0);
  }
  return jam;
}

Bitmap filled(int width, int height, Color color) {
  Bitmap b(width, height, PixelFormat::Rgb24);
  b.fill(color);
  return b;
}

class DocumentTest : public ::testing::Test {
 protected:
  // Every test starts from a fresh three-texture sheet with an empty history.
  void SetUp() override { doc.reset(sheet(reporter), "sheet.jam"); }
  std::vector<std::uint8_t> bytes() const { return doc.jam()->encodeFile(); }

  samples::CollectingReporter reporter;
  JamDocument doc;
};

TEST_F(DocumentTest, EachCommandEmitsExactlyWhatItsRedoAndUndoChange) {
  struct Case {
    const char* name;
    int selected;  // selected before the push
    std::function<std::unique_ptr<DocumentCommand>(JamDocument&)> command;
    Log pushed, undone, redone;
  };
  const THWJAM_HEADER moved = header(40, 20, 16, 16, 11, 0);
  const Case cases[] = {
      {"add: the new texture is marked", 0,
       [](JamDocument&) { return std::make_unique<AddTextureCommand>(NewTextureTemplate); },
       {"inserted 3", "marked 3", "modified"}, {"removed 3", "marked 0", "saved"}, {"inserted 3", "modified"}},
      {"delete the last texture: the selection moves to the new last, nothing marked", 2,
       [](JamDocument&) { return std::make_unique<DeleteTextureCommand>(2); },
       {"removed 2", "pixels 0,16,32,16", "selection 1", "marked -1", "modified"},
       {"inserted 2", "pixels 0,16,32,16", "marked 1", "saved"},
       {"removed 2", "pixels 0,16,32,16", "modified"}},
      {"properties: the whole header", 1,
       [&](JamDocument& d) {
         // Before and after headers with no field given, so redo and undo both report the whole
         // header.
         return std::make_unique<HeaderCommand>("Texture properties", 1, d.jam()->Headers[1], moved);
       },
       {"changed 1 all", "modified"}, {"changed 1 all", "saved"}, {"changed 1 all", "modified"}},
      {"a left entered from the tree: that value first, the header on replays", 1,
       [](JamDocument& d) {
         const THWJAM_HEADER before = d.jam()->Headers[1];
         // The field and value are given, so only the first push names Left=300. The undo and redo
         // replays report the whole header.
         return std::make_unique<HeaderCommand>("Edit Left", 1, before, withField(before, HeaderField::Left, 300),
                                                HeaderField::Left, 300);
       },
       {"changed 1 Left=300", "modified"}, {"changed 1 all", "saved"}, {"changed 1 all", "modified"}},
      {"canvas height", 0, [](JamDocument&) { return std::make_unique<CanvasHeightCommand>(32); },
       {"height 32", "modified"}, {"height 64", "saved"}, {"height 32", "modified"}},
      {"black fix: the rows from the first to the last fixed pixel, texture 0 marked", 2,
       [](JamDocument& d) { return std::make_unique<BlackFixCommand>(findBlackFixChanges(*d.jam()->Canvas)); },
       {"pixels 0,5,256,5", "marked 0", "modified"}, {"pixels 0,5,256,5", "marked 2", "saved"},
       {"pixels 0,5,256,5", "modified"}},
      {"texture import: its rectangle, nothing marked", 0,
       [](JamDocument&) {
         return std::make_unique<PixelsCommand>("Import texture", CanvasPatch{16, 0, filled(16, 16, 0xFF0000)});
       },
       {"pixels 16,0,16,16", "marked -1", "modified"}, {"pixels 16,0,16,16", "marked 0", "saved"},
       {"pixels 16,0,16,16", "modified"}},
      {"canvas import: the whole canvas", 0,
       [](JamDocument&) { return std::make_unique<CanvasCommand>("Import Canvas", filled(256, 64, 0x202020)); },
       {"pixels 0,0,256,64", "modified"}, {"pixels 0,0,256,64", "saved"}, {"pixels 0,0,256,64", "modified"}},
  };
  // Each case builds its own document, so no step or signal from one case reaches the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    samples::CollectingReporter caseReporter;
    JamDocument d;
    d.reset(sheet(caseReporter), "sheet.jam");
    // Selecting before the log is attached keeps the setup's selection and mark signals out of the
    // expected lists.
    d.select(c.selected);
    const auto before = d.jam()->encodeFile();
    SignalLog log(d);
    d.push(c.command(d));
    EXPECT_EQ(log.take(), c.pushed);
    const auto after = d.jam()->encodeFile();
    // Comparing the encoded file shows that the push really changed the data, that undo restores
    // it byte for byte, and that redo gives the same bytes as the push.
    EXPECT_NE(after, before);
    d.stack().undo();
    EXPECT_EQ(log.take(), c.undone);
    EXPECT_EQ(d.jam()->encodeFile(), before);
    d.stack().redo();
    EXPECT_EQ(log.take(), c.redone);
    EXPECT_EQ(d.jam()->encodeFile(), after);
    // Every signal came inside a batch that was closed again.
    EXPECT_EQ(log.depth, 0);
  }
}

TEST_F(DocumentTest, SelectionMarksAndAnotherDocumentResetsEverything) {
  SignalLog log(doc);
  doc.select(2);
  // Selecting the index already selected emits nothing.
  doc.select(2);  // no change, no signal
  EXPECT_EQ(log.take(), (Log{"selection 2", "marked 2"}));
  doc.push(std::make_unique<CanvasHeightCommand>(32));
  ASSERT_TRUE(doc.Modified());
  log.take();
  // With no JAM given, the only signal is "saved", because the document was modified. The reset
  // also clears the selection back to 0 and empties the history.
  doc.reset(nullptr, {});
  EXPECT_EQ(log.take(), (Log{"saved"}));
  EXPECT_FALSE(doc.JAMLoaded());
  EXPECT_FALSE(doc.Modified());
  EXPECT_EQ(doc.SelectedTexture(), 0);
  EXPECT_EQ(doc.stack().count(), 0);
}

TEST_F(DocumentTest, MergeableHeaderStepsOnOneTextureBecomeOneStep) {
  const THWJAM_HEADER original = doc.jam()->Headers[1];
  THWJAM_HEADER h = original;
  // Left goes 20, 24, 28 in three mergeable steps on texture 1, which fold into one step. With the
  // two steps on texture 0 that makes three in all.
  for (int left : {20, 24, 28}) {
    const THWJAM_HEADER next = withField(h, HeaderField::Left, static_cast<std::uint16_t>(left));
    auto step = std::make_unique<HeaderCommand>("Move texture", 1, h, next);
    step->setMergeable(true);
    doc.push(std::move(step));
    h = next;
  }
  // Another texture's move is a step of its own, and so is a step that did not ask.
  auto other = std::make_unique<HeaderCommand>("Move texture", 0, doc.jam()->Headers[0], header(8, 0, 16, 16, 10, 0));
  other->setMergeable(true);
  doc.push(std::move(other));
  // Same texture and text as the step before, but not marked mergeable, so it stays a step of its
  // own.
  doc.push(std::make_unique<HeaderCommand>("Move texture", 0, doc.jam()->Headers[0], header(9, 0, 16, 16, 10, 0)));
  EXPECT_EQ(doc.stack().count(), 3);
  EXPECT_EQ(doc.jam()->Headers[1].left(), 28);
  doc.stack().undo();
  doc.stack().undo();
  doc.stack().undo();
  EXPECT_EQ(doc.jam()->Headers[1], original);
  // Undoing all three steps brings back the headers as opened, which is the saved state, so the
  // document is not modified.
  EXPECT_FALSE(doc.Modified());
  doc.stack().redo();
  EXPECT_EQ(doc.jam()->Headers[1].left(), 28);
}

TEST_F(DocumentTest, TheHistoryDropsItsOldestStepsBeyondItsByteCap) {
  const std::size_t canvasBytes = pixelBytes(*doc.jam()->Canvas);
  // Each CanvasCommand stores the canvas it replaced, so three imports fill the cap. Of five
  // pushes, the two oldest are dropped.
  doc.setByteLimit(3 * canvasBytes);
  struct Case {
    const char* name;
    int savedAfter;  // the step after which the document is saved (0: as opened)
    bool modifiedAtOldest;
  };
  const Case cases[] = {
      {"the saved state was dropped: no undo leads back to it", 0, true},
      {"the saved state is the oldest one kept", 2, false},
      {"the saved state is a later one kept", 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.reset(sheet(reporter), "sheet.jam");
    // Canvas imports of the colours 1 to 5; each step keeps the canvas it replaced.
    for (Color colour = 1; colour <= 5; ++colour) {
      doc.push(std::make_unique<CanvasCommand>("Import Canvas", filled(256, 64, colour)));
      if (static_cast<int>(colour) == c.savedAfter) doc.markSaved();
      EXPECT_LE(doc.storedBytes(), doc.byteLimit());
    }
    EXPECT_EQ(doc.stack().count(), 3);
    EXPECT_EQ(doc.stack().undoText(), "Import Canvas");
    EXPECT_TRUE(doc.Modified());
    // The steps kept lead back to the canvas of colour 2, and no further.
    const int savedIndex = c.savedAfter - 2;
    for (int undone = 0; undone < 3; ++undone) {
      doc.stack().undo();
      EXPECT_EQ(doc.Modified(), doc.stack().index() != savedIndex) << undone;
    }
    EXPECT_FALSE(doc.stack().canUndo());
    // The oldest state still reachable is the canvas after import 2.
    EXPECT_EQ(doc.jam()->Canvas->pixel(100, 30), 2u);
    EXPECT_EQ(doc.Modified(), c.modifiedAtOldest);
    // And forward again to colour 5.
    while (doc.stack().canRedo()) doc.stack().redo();
    EXPECT_EQ(doc.jam()->Canvas->pixel(100, 30), 5u);
  }
}

TEST_F(DocumentTest, TheHistoryKeepsAtMostItsStepLimit) {
  THWJAM_HEADER h = doc.jam()->Headers[0];
  // The IDs set run from 100 upward. The step with i = 9 set 109, and it is the last of the ten
  // that fall beyond the limit.
  for (int i = 0; i < JamDocument::kStepLimit + 10; ++i) {
    const THWJAM_HEADER next = withField(h, HeaderField::TextureID, static_cast<std::uint16_t>(i + 100));
    doc.push(std::make_unique<HeaderCommand>("Texture properties", 0, h, next));
    h = next;
  }
  EXPECT_EQ(doc.stack().count(), JamDocument::kStepLimit);
  while (doc.stack().canUndo()) doc.stack().undo();
  // The oldest ten are gone: the undos end at the ID the tenth step set.
  EXPECT_EQ(doc.jam()->Headers[0].TextureID, 109);
}

TEST(DocumentMemory, CanvasImportsOnTheTallestSheetStayUnderTheByteCap) {
  // The loader takes up to 32,767 rows; each canvas import then keeps 24 MiB.
  samples::CollectingReporter reporter;
  JamDocument doc;
  // This is the tallest sheet the loader accepts, so each import stores the largest canvas
  // possible.
  doc.reset(sheet(reporter, 32767), "tall.jam");
  const std::size_t canvasBytes = pixelBytes(*doc.jam()->Canvas);
  for (Color colour = 1; colour <= 8; ++colour) {
    doc.push(std::make_unique<CanvasCommand>("Import Canvas", filled(256, 32767, colour)));
    EXPECT_LE(doc.storedBytes(), JamDocument::kByteLimit);
  }
  // Each import keeps one canvas, so the history holds as many steps as whole canvases fit under
  // the cap, by integer division.
  EXPECT_EQ(doc.stack().count(), static_cast<int>(JamDocument::kByteLimit / canvasBytes));
}

}  // namespace
}  // namespace quarvel
