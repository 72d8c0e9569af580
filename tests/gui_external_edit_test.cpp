// Edit texture externally, driven as a paint program would drive it: the picture goes out to a
// watched file, and every save written there comes back as one step of the history, refused
// like Import texture when it does not fit; the watches end with their texture or document.
#include <QAction>
#include <QFileInfo>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

#include "document/jam_document.h"
#include "editor/external_edit_commands.h"
#include "editor/external_launcher.h"
#include "image/bitmap_file.h"
#include "jam/bitmap_exchange.h"
#include "jam/dither.h"
#include "support/gui_fixtures.h"

namespace quarvel::testing {
namespace {

using MB = MessageButton;

// Three textures on a 64-row canvas; texture 1 is ID 5 of 32 x 16 pixels.
const auto kSheet = withTextures(64, {{0, 0, 16, 16, 10}, {32, 0, 32, 16, 5}, {64, 16, 16, 16, 12}});

class RecordingLauncher : public ExternalLauncher {
 public:
  std::optional<QString> open(const QString& file, const std::string& command) override {
    opened.emplace_back(file, command);
    return std::nullopt;
  }
  std::vector<std::pair<QString, std::string>> opened;
};

Bitmap filled(int width, int height, Color color) {
  Bitmap b(width, height, PixelFormat::Rgb24);
  b.fill(color);
  return b;
}

// A picture program saving: a new file renamed over the old one.
void paintSave(const QString& file, const Bitmap& picture) {
  const QString part = file + QStringLiteral(".part.png");
  saveBitmapFile(part.toStdString(), picture);
  ASSERT_EQ(std::rename(part.toStdString().c_str(), file.toStdString().c_str()), 0);
}

class ExternalEditTest : public MainWindowTest {
 protected:
  TFQuarvel2& open(const std::function<void(THWJAM&)>& fill = kSheet) {
    make();
    window->OpenDocument(save(QStringLiteral("cars.jam"), fill));
    state.AlwaysFixBlackTransparency = false;
    window->externalEditing().edits().setLauncher(launcher);
    window->externalEditing().edits().setSettleTime(20);
    return *window;
  }
  // Puts texture index out and returns its file.
  QString editOut(int index) {
    doc().select(index);
    window->Edittextureexternally1->trigger();
    EXPECT_FALSE(launcher.opened.empty());
    return launcher.opened.empty() ? QString() : launcher.opened.back().first;
  }
  bool stepsReach(int count) {
    return waitUntil([&] { return doc().stack().count() >= count; });
  }
  Bitmap pixelsOf(int index) { return textureBitmap(*doc().jam()->Canvas, doc().jam()->Headers[index]); }

  RecordingLauncher launcher;
};

TEST_F(ExternalEditTest, EverySaveComesBackAsOneStep) {
  TFQuarvel2& w = open();
  state.ExternalImageEditor = "mypaint --single";
  const Bitmap original = pixelsOf(1);
  const Bitmap others[] = {pixelsOf(0), pixelsOf(2)};
  const QString file = editOut(1);
  EXPECT_EQ(launcher.opened.back().second, "mypaint --single");
  EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("5_32x16.png"));
  EXPECT_EQ(loadBitmapFile(file.toStdString()).bitmap, original);
  EXPECT_EQ(w.statusText(2), QStringLiteral("Texture 1 (ID 5) is open in the picture program as 5_32x16.png; "
                                            "each save there is imported."));
  EXPECT_FALSE(doc().Modified());

  const Bitmap blue = filled(32, 16, 0xF80000), red = filled(32, 16, 0x0000F8);
  paintSave(file, blue);
  ASSERT_TRUE(stepsReach(1));
  EXPECT_EQ(pixelsOf(1), blue);
  EXPECT_EQ(doc().stack().undoText(), QStringLiteral("Edit texture externally"));
  EXPECT_EQ(w.statusText(2), QStringLiteral("Texture 1 (ID 5) was imported again from 5_32x16.png."));
  EXPECT_TRUE(doc().Modified());

  // Saved in place the second time: the watch outlived the replaced file.
  saveBitmapFile(file.toStdString(), red);
  ASSERT_TRUE(stepsReach(2));
  EXPECT_EQ(pixelsOf(1), red);
  EXPECT_EQ(pixelsOf(0), others[0]);
  EXPECT_EQ(pixelsOf(2), others[1]);

  w.Undo1->trigger();
  EXPECT_EQ(pixelsOf(1), blue);
  w.Undo1->trigger();
  EXPECT_EQ(pixelsOf(1), original);
  EXPECT_FALSE(doc().Modified());
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(ExternalEditTest, APictureThatDoesNotFitIsRefusedAndTheWatchGoesOn) {
  open();
  const QString file = editOut(1);
  host.messageAnswers = {MB::Ok};
  paintSave(file, filled(16, 16, 0xF80000));
  ASSERT_TRUE(waitUntil([&] { return !host.messages.empty(); }));
  EXPECT_EQ(host.messages[0].kind, MessageKind::Error);
  EXPECT_EQ(host.messages[0].text, QStringLiteral("Error: The bitmap must have the same dimensions as the original "
                                                  "image (Width: 32; Height: 16)!"));
  EXPECT_EQ(doc().stack().count(), 0);

  const Bitmap fits = filled(32, 16, 0x00FC00);
  paintSave(file, fits);
  ASSERT_TRUE(stepsReach(1));
  EXPECT_EQ(pixelsOf(1), fits);
  EXPECT_EQ(host.messages.size(), 1u);
}

TEST_F(ExternalEditTest, WatchesEndWithTheirTextureAndTheirDocument) {
  TFQuarvel2& w = open();
  const QString first = editOut(0);
  const QString last = editOut(2);
  ExternalEdits& edits = w.externalEditing().edits();
  EXPECT_EQ(edits.textures(), (std::vector<int>{0, 2}));

  host.messageAnswers = {MB::Yes};
  doc().select(0);
  w.Deletetexture1->trigger();
  ASSERT_EQ(doc().stack().count(), 1);
  // The last texture is texture 1 now, and its saves still reach it.
  EXPECT_EQ(edits.textures(), std::vector<int>{1});
  paintSave(first, filled(16, 16, 0xF80000));
  const Bitmap green = filled(16, 16, 0x00FC00);
  paintSave(last, green);
  ASSERT_TRUE(stepsReach(2));
  EXPECT_EQ(pixelsOf(1), green);
  QTest::qWait(200);
  EXPECT_EQ(doc().stack().count(), 2);  // the deleted texture's file brought nothing
  // Undoing the delete brings the texture back, not its watch.
  w.Undo1->trigger();
  w.Undo1->trigger();
  EXPECT_EQ(edits.textures(), std::vector<int>{2});

  // Another document ends every watch; the files go with the window.
  w.OpenDocument(save(QStringLiteral("other.jam"), kSheet));
  EXPECT_TRUE(edits.textures().empty());
  const QString folder = edits.folder();
  EXPECT_TRUE(QFileInfo::exists(folder));
  window.reset();
  EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(ExternalEditTest, DitheringFollowsTheEditMenu) {
  TFQuarvel2& w = open();
  // Gradients whose colours mostly lie between 5-6-5 values.
  const auto gradient = [](int width, int height, int shift) {
    Bitmap b(width, height, PixelFormat::Rgb24);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        b.setPixel(x, y, static_cast<Color>(((x * 3 + y + shift) & 0xFF) | (((x * 5 + shift) & 0xFF) << 8) |
                                            (((255 - x - y) & 0xFF) << 16)));
    return b;
  };
  const QString file = editOut(1);
  for (const bool dither : {true, false}) {
    SCOPED_TRACE(dither);
    if (w.Dither24bitpictures1->isChecked() != dither) w.Dither24bitpictures1->trigger();
    EXPECT_EQ(w.Dither24bitpictures1->isChecked(), dither);
    EXPECT_EQ(state.DitherPictures, dither);
    const auto reduced = [&](const Bitmap& picture) { return dither ? ditherTo565(picture) : picture; };

    // The external round trip.
    const Bitmap texture = gradient(32, 16, dither ? 1 : 2);
    int steps = doc().stack().count();
    paintSave(file, texture);
    ASSERT_TRUE(stepsReach(steps + 1));
    EXPECT_EQ(pixelsOf(1), reduced(texture));

    // Import texture and Import Canvas.
    const QString picture = dir.filePath(QStringLiteral("texture.png"));
    saveBitmapFile(picture.toStdString(), gradient(32, 16, 3));
    host.fileAnswers = {picture};
    w.Importtexture1->trigger();
    EXPECT_EQ(pixelsOf(1), reduced(gradient(32, 16, 3)));
    const QString canvas = dir.filePath(QStringLiteral("canvas.png"));
    saveBitmapFile(canvas.toStdString(), gradient(256, 64, 4));
    host.fileAnswers = {canvas};
    w.ImportCanvas1->trigger();
    EXPECT_EQ(*doc().jam()->Canvas, reduced(gradient(256, 64, 4)));
  }
  // A picture on 5-6-5 colours comes through unchanged.
  ASSERT_FALSE(w.Dither24bitpictures1->isChecked());
  w.Dither24bitpictures1->trigger();
  const Bitmap exact = filled(32, 16, Word565ToColor(0x1234));
  const int steps = doc().stack().count();
  paintSave(file, exact);
  ASSERT_TRUE(stepsReach(steps + 1));
  EXPECT_EQ(pixelsOf(1), exact);
}

}  // namespace
}  // namespace quarvel::testing
