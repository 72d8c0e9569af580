// The bitmap commands of the main window through the scripted modal host: their dialogs and
// entry points, when the bitmap folder is remembered, the refusals, round trips that keep every
// pixel word, the 5-6-5 canvas, undo and redo by saved bytes, and the highlight after a redraw.
#include <QAction>
#include <QDir>
#include <QToolButton>
#include <gtest/gtest.h>

#include "ui/bitmap_image.h"
#include "editor/canvas_view.h"
#include "document/jam_document.h"
#include "jam_test_files.h"
#include "image/bitmap_file.h"
#include "image/bmp_codec.h"
#include "image/png_codec.h"
#include "support/gui_fixtures.h"
#include "tools/sample_bitmaps.h"

namespace quarvel::testing {
namespace {

// The tests drive the main window by queuing answers on the scripted host (file names, filter
// choices, or a cancel) and then triggering a menu action, a tool button or a click handler
// directly. Afterwards they read back what the host recorded: the dialogs it was shown, their
// settings, the messages and their captions. They then compare the document's encoded bytes, its
// modified flag, the undo stack, the remembered bitmap folder and the redrawn view against what
// was expected. Most of them open a JAM built by a fill function first, and each test queues one
// answer per dialog it expects.
constexpr QRgb kSelectedFrame = 0xFFFF0000;  // the default colours: selected red, others green
constexpr QRgb kNormalFrame = 0xFF00FF00;
const QString kFilter = "Bitmap Files|*.BMP|PNG images|*.png|All files|*.*";
const QString kFormatMessage = "Error: Hardware-Graphics must be in 16- or 24-Bit-Format";

// Three textures on a 64-row canvas; texture 1 is ID 5 of 32 x 16 pixels.
const auto kSheet = withTextures(64, {{0, 0, 16, 16, 10}, {32, 0, 32, 16, 5}, {64, 16, 16, 16, 12}});

// Fixture that opens a freshly saved JAM in a new main window and offers shortcuts to the
// document, its encoded bytes and the window's 32-bit view.
class BitmapCommandsTest : public MainWindowTest {
 protected:
  // Writes the JAM that fill builds under name, makes the window and opens it. The
  // black-transparency option is set after opening, so it holds for the commands the test triggers
  // rather than for the load.
  TFQuarvel2& open(const std::function<void(THWJAM&)>& fill, const QString& name = "cars.jam") {
    jamPath = save(name, fill);
    make();
    window->OpenDocument(jamPath);
    state.AlwaysFixBlackTransparency = false;
    return *window;
  }

  // A file in the test folder (sub-folders made as needed); its full path.
  QString file(const QString& name, const Bytes& bytes = {}) {
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    // With no bytes only the folders are made, so the path can serve as an export target that does
    // not exist yet.
    if (!bytes.empty()) writeBytes(path.toStdString(), bytes);
    return path;
  }
  // Keeps the trailing slash so the result can be compared directly with LastBMPDir, which the
  // tests set in that form.
  static std::string folderOf(const QString& path) { return (QFileInfo(path).path() + "/").toStdString(); }

  THWJAM& jam() { return *doc().jam(); }
  // Re-encodes the current document; equal results mean no change that saving would show.
  Bytes bytes() { return jam().encodeFile(); }
  QImage& view() { return window->JAMImage32->bitmap(); }
  // Counts the pixels of exactly this colour over the whole view, for example to prove that no
  // highlight frame is left.
  int pixelsOfColour(QRgb colour) {
    int n = 0;
    for (int y = 0; y < view().height(); ++y)
      for (int x = 0; x < view().width(); ++x) n += view().pixel(x, y) == colour;
    return n;
  }
  // Saves the document through Save as and returns the file's bytes.
  Bytes saveAs(const QString& name) {
    // The answer is queued before Save1Click runs, so the Save as dialog takes this path.
    const QString path = file(name);
    host.fileAnswers.push_back(path);
    EXPECT_TRUE(window->Save1Click());
    return readBytes(path.toStdString());
  }

  QString jamPath;
};

TEST_F(BitmapCommandsTest, EveryEntryPointOpensItsDialogSetUpAsAsked) {
  TFQuarvel2& w = open(kSheet);
  doc().select(1);
  struct Case {
    const char* name;
    std::function<void()> trigger;
    bool save;
    QString title, proposal;
  };
  const QString textureTitle = "Open a bitmap file (32 x 16)";
  const Case cases[] = {
      {"Export Canvas", [&] { w.ExportCanvas1->trigger(); }, true, "Save a bitmap file", "cars.bmp"},
      {"Import Canvas", [&] { w.ImportCanvas1->trigger(); }, false, "Open a bitmap file (256 x 64)", ""},
      {"Export texture", [&] { w.Exporttexture1->trigger(); }, true, "Save a bitmap file", "5_32x16.bmp"},
      {"Export texture button", [&] { w.TBExportTexture->click(); }, true, "Save a bitmap file", "5_32x16.bmp"},
      {"Import texture", [&] { w.Importtexture1->trigger(); }, false, textureTitle, ""},
      {"Import texture button", [&] { w.TBImportTexture->click(); }, false, textureTitle, ""},
  };
  // Each option is flipped on both passes, so every dialog setting is seen following it both ways.
  for (const bool asked : {true, false}) {
    // The two options each set the dialogs one way and then the other.
    state.OverwriteWithoutPrompt = !asked;
    state.ShowPlacesBar = asked;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      state.LastBMPDir = "/some/where/";
      host.fileDialogs.clear();
      // A queued nullopt is a cancel, so each command stops after its dialog and the checks below
      // show that cancelling leaves no trace.
      host.fileAnswers.push_back(std::nullopt);
      c.trigger();
      ASSERT_EQ(host.fileDialogs.size(), 1u);
      const ShownFileDialog& d = host.fileDialogs[0];
      EXPECT_EQ(d.save, c.save);
      // Only the open dialogs get a preview and a preview handler; the save dialogs get neither.
      EXPECT_EQ(d.preview, !c.save);
      EXPECT_EQ(d.previewHandlerSet, !c.save);
      EXPECT_EQ(d.title, c.title);
      EXPECT_EQ(d.fileName, c.proposal);
      EXPECT_EQ(d.filter, kFilter);
      EXPECT_EQ(d.initialDir, "/some/where/");
      EXPECT_EQ(d.showPlacesBar, asked);
      EXPECT_EQ(d.options & ofShowHelp, 0u);
      // Resizable, so that the list's columns can be seen whole.
      EXPECT_TRUE(d.options & ofEnableSizing);
      // The overwrite prompt is set only when a file is being saved and OverwriteWithoutPrompt is
      // off.
      EXPECT_EQ(static_cast<bool>(d.options & ofOverwritePrompt), c.save && asked);
      EXPECT_EQ(d.filterIndex, 1);
      // Save dialogs add the chosen filter's extension to a bare name; open dialogs do not.
      EXPECT_EQ(d.addFilterExtension, c.save);
      // Cancel changes nothing.
      EXPECT_EQ(state.LastBMPDir, "/some/where/");
      EXPECT_FALSE(doc().Modified());
      EXPECT_TRUE(host.messages.empty());
    }
  }
}

// The canvas proposal swaps only the last extension for .bmp ("my.cars.JAM" becomes "my.cars.bmp",
// "cars" becomes "cars.bmp"). The texture proposal is ID_WIDTHxHEIGHT.bmp, for example
// "1791_256x64.bmp".
TEST_F(BitmapCommandsTest, ProposedNames) {
  const struct {
    QString jam;
    TextureSpec texture;
    QString canvasName, textureName;
  } cases[] = {
      {"cars", {0, 0, 256, 64, 1791}, "cars.bmp", "1791_256x64.bmp"},
      {"my.cars.JAM", {0, 0, 1, 2, 0}, "my.cars.bmp", "0_1x2.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.jam.toStdString());
    TFQuarvel2& w = open(withTextures(64, {c.texture}), c.jam);
    host.fileDialogs.clear();
    // Both dialogs are cancelled, so only the proposed names get recorded.
    host.fileAnswers = {std::nullopt, std::nullopt};
    w.ExportCanvas1Click();
    w.Exporttexture1Click();
    ASSERT_EQ(host.fileDialogs.size(), 2u);
    EXPECT_EQ(host.fileDialogs[0].fileName, c.canvasName);
    EXPECT_EQ(host.fileDialogs[1].fileName, c.textureName);
  }
}

// Refused and unreadable imports and a failed texture export still remember the chosen folder; a
// failed canvas export keeps the old one.
TEST_F(BitmapCommandsTest, WhenTheBitmapFolderIsRemembered) {
  TFQuarvel2& w = open(kSheet);
  doc().select(1);
  const Bytes loaded = bytes();
  const QString wrongFormat = file("refused/canvas.bmp", samples::blankBmp("5-5-5", 256, 64));
  const QString wrongSize = file("small/texture.bmp", samples::blankBmp("24-bit", 31, 16));
  const QString notABitmap = file("junk/canvas.bmp", {'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'});
  // These two paths are never created through file(), so their folders do not exist and writing
  // there fails.
  const QString noFolder = dir.filePath("gone/texture.bmp");
  const QString noFolderToo = dir.filePath("gone too/cars.bmp");
  const QString written = file("out/cars.bmp");
  const struct {
    const char* name;
    QAction* command;
    QString chosen;
    std::string folderAfter;  // empty: the folder stays as it was
    // The start of the one message shown; empty for the default error handler's, which names
    // the file; nothing when there is none.
    std::optional<QString> message;
  } cases[] = {
      {"refused canvas import", w.ImportCanvas1, wrongFormat, folderOf(wrongFormat), kFormatMessage},
      {"refused texture import", w.Importtexture1, wrongSize, folderOf(wrongSize), "Error: The bitmap must"},
      {"unreadable canvas import", w.ImportCanvas1, notABitmap, folderOf(notABitmap), QString()},
      {"failed texture export", w.Exporttexture1, noFolder, folderOf(noFolder), QString()},
      {"failed canvas export", w.ExportCanvas1, noFolderToo, "", QString()},
      {"canvas export", w.ExportCanvas1, written, folderOf(written), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    state.LastBMPDir = "/before/";
    host.messages.clear();
    host.fileAnswers.push_back(c.chosen);
    c.command->trigger();
    // An empty folderAfter stands for the unchanged "/before/".
    EXPECT_EQ(state.LastBMPDir, c.folderAfter.empty() ? "/before/" : c.folderAfter);
    if (!c.message) {
      EXPECT_TRUE(host.messages.empty());
    } else {
      ASSERT_EQ(host.messages.size(), 1u);
      const ShownMessage& m = host.messages[0];
      EXPECT_EQ(m.kind, MessageKind::Error);
      // Refusals are the command's own error boxes, other failures the default handler's.
      if (c.message->isEmpty()) {
        EXPECT_EQ(m.caption, "Quarvel2000 - [ cars.jam ]");
        EXPECT_TRUE(m.text.contains(QFileInfo(c.chosen).fileName())) << m.text.toStdString();
      } else {
        EXPECT_EQ(m.caption, "Error");
        EXPECT_TRUE(m.text.startsWith(*c.message)) << m.text.toStdString();
      }
    }
    // Whatever the outcome, the document keeps its bytes, stays unmodified and has no undo step.
    EXPECT_EQ(bytes(), loaded);
    EXPECT_FALSE(doc().Modified());
    EXPECT_FALSE(w.Undo1->isEnabled());
  }
  // The failed export left no file behind, while the successful one wrote its file.
  EXPECT_FALSE(QFileInfo::exists(noFolder));
  EXPECT_TRUE(QFileInfo::exists(written));
}

// The format check comes first: a palette picture that is also one row too tall gets the format
// message. Only accepted formats (24-bit, 5-6-5) reach the size check, whose message names the
// canvas size, 256 x 64.
TEST_F(BitmapCommandsTest, CanvasImportRefusesOtherFormatsBeforeOtherSizes) {
  TFQuarvel2& w = open(kSheet);
  const Bytes loaded = bytes();
  const QString sizeMessage =
      "Error: The bitmap must have the same dimensions as the original image (Width: 256; Height: 64)!";
  const struct {
    const char* kind;
    int width, height;
    QString message;
  } cases[] = {
      {"5-5-5", 256, 64, kFormatMessage},  {"32-bit", 256, 64, kFormatMessage}, {"palette", 256, 64, kFormatMessage},
      {"palette", 256, 65, kFormatMessage}, {"24-bit", 256, 65, sizeMessage},    {"5-6-5", 255, 64, sizeMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.width) + " x " + std::to_string(c.height));
    host.messages.clear();
    host.fileAnswers.push_back(file("canvas.bmp", samples::blankBmp(c.kind, c.width, c.height)));
    w.ImportCanvas1Click();
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, c.message);
    EXPECT_EQ(host.messages[0].caption, "Error");
    EXPECT_EQ(host.messages[0].buttons, std::vector<MessageButton>{MessageButton::Ok});
    EXPECT_EQ(bytes(), loaded);
    EXPECT_FALSE(doc().Modified());
  }
}

TEST_F(BitmapCommandsTest, TextureImportTakesAPaletteFileAndRefusesAnotherSize) {
  // The sample palette picture is 13 x 6.
  const samples::BmpVariant palette = samples::bmpVariants()[2];
  // Guards the index into bmpVariants, so a reordered list fails here rather than later in the
  // pixel checks.
  ASSERT_EQ(palette.name, "8-bit palette");
  TFQuarvel2& w = open(withTextures(64, {{0, 0, 16, 16, 10}, {100, 40, 13, 6, 7}}));
  doc().select(1);
  const Bytes loaded = bytes();

  // One row too tall (13 x 7 against 13 x 6) is refused with the texture's own size in the
  // message.
  host.fileAnswers.push_back(file("small.bmp", samples::blankBmp("24-bit", 13, 7)));
  w.Importtexture1Click();
  EXPECT_EQ(host.texts(), std::vector<QString>{
                              "Error: The bitmap must have the same dimensions as the original image (Width: 13; "
                              "Height: 6)!"});
  EXPECT_EQ(bytes(), loaded);

  host.fileAnswers.push_back(file("palette.bmp", palette.bytes));
  w.Importtexture1Click();
  // Still the one message from the refused import; the palette import adds none.
  EXPECT_EQ(host.messages.size(), 1u);
  // The texture's rectangle runs from (100, 40) to (112, 45), and every pixel there takes the
  // picture's colour.
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 13; ++x) ASSERT_EQ(jam().Canvas->pixel(100 + x, 40 + y), palette.picture.pixel(x, y));
  // The pixel left of the rectangle and the one diagonally past its far corner keep their values,
  // so nothing spills beyond the texture.
  EXPECT_EQ(jam().Canvas->pixel(99, 40), 0x404040u);
  EXPECT_EQ(jam().Canvas->pixel(113, 46), 0x404040u);
  EXPECT_TRUE(doc().Modified());
  EXPECT_EQ(w.windowTitle(), "Quarvel2000 - [ cars.jam ]*");
}

// Export writes a 24-bit 256 x 128 file. Importing it back marks the document modified, yet saving
// gives the very bytes of the original JAM, so the round trip loses no pixel word.
TEST_F(BitmapCommandsTest, CanvasExportThenImportThenSaveKeepsEveryPixelWord) {
  TFQuarvel2& w = open(samples::makeExample);
  const QString exported = file("cars.bmp");
  host.fileAnswers.push_back(exported);
  w.ExportCanvas1Click();
  const LoadedBitmap written = loadBitmapFile(exported.toStdString());
  EXPECT_EQ(written.info.format, FilePixelFormat::Rgb24);
  EXPECT_EQ(written.info.width, 256);
  EXPECT_EQ(written.info.height, 128);
  EXPECT_FALSE(doc().Modified());  // exporting changes nothing

  host.fileAnswers.push_back(exported);
  w.ImportCanvas1Click();
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(doc().Modified());
  EXPECT_EQ(saveAs("again.jam"), readBytes(jamPath.toStdString()));
}

TEST_F(BitmapCommandsTest, ANameEndingInPngIsWrittenAsAPngAndReadBack) {
  TFQuarvel2& w = open(samples::makeExample);
  doc().select(4);  // 32 x 16
  const struct {
    QAction* command;
    QString name;
    bool png;
    int width, height;
    // With filter 3 the bare name "texture" gets no extension and is written as a bitmap.
    int filter = 1;  // the chosen filter; "All files" (3) adds no extension to a bare name
  } cases[] = {
      {w.ExportCanvas1, "canvas.PNG", true, 256, 128},  {w.ExportCanvas1, "canvas.png.bmp", false, 256, 128},
      {w.Exporttexture1, "texture.Png", true, 32, 16}, {w.Exporttexture1, "texture", false, 32, 16, 3},
  };
  // Only the last extension decides the kind: "canvas.png.bmp" becomes a bitmap, and the case of
  // ".PNG" or ".Png" does not matter.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const QString path = file(c.name);
    host.fileAnswers.push_back(path);
    host.filterAnswers.push_back(c.filter);
    c.command->trigger();
    EXPECT_TRUE(host.messages.empty());
    const Bytes written = readBytes(path.toStdString());
    EXPECT_EQ(hasPngSignature(written), c.png);
    const LoadedBitmap loaded = loadBitmapFile(path.toStdString());
    EXPECT_EQ(loaded.info.format, FilePixelFormat::Rgb24);
    EXPECT_EQ(loaded.info.width, c.width);
    EXPECT_EQ(loaded.info.height, c.height);
  }

  // The PNG canvas comes back with every pixel word.
  host.fileAnswers.push_back(dir.filePath("canvas.PNG"));
  w.ImportCanvas1Click();
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(doc().Modified());
  EXPECT_EQ(saveAs("again.jam"), readBytes(jamPath.toStdString()));
}

TEST_F(BitmapCommandsTest, AFiveSixFiveCanvasKeepsItsWordsAndIsExportedAsSuch) {
  // Every word there is, on a canvas of 256 rows.
  TFQuarvel2& w = open(withTextures(256, {{0, 0, 16, 16, 10}}));
  // A 256 x 256 canvas of 16-bit words holds 65536 pixels, so each possible word appears exactly
  // once.
  Bitmap words(256, 256, PixelFormat::Rgb565);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      // Low byte x and high byte y give the word y * 256 + x; pixel (3, 2), for example, holds
      // 0x0203, which is 515.
      words.scanLine(y)[2 * x] = static_cast<std::uint8_t>(x);
      words.scanLine(y)[2 * x + 1] = static_cast<std::uint8_t>(y);
    }
  const QString imported = file("words.bmp", encodeBmp(words));
  host.fileAnswers.push_back(imported);
  w.ImportCanvas1Click();
  // Importing a 5-6-5 file turns the canvas itself into 5-6-5 rather than converting the pixels to
  // 24 bits.
  EXPECT_EQ(jam().Canvas->pixelFormat(), PixelFormat::Rgb565);

  // The saved file's canvas: the words follow the 8-byte file header and the table.
  samples::CollectingReporter reporter;
  THWJAM saved(reporter);
  ASSERT_TRUE(saved.LoadFromBytes(saveAs("words.jam")));
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) ASSERT_EQ(ColorTo565(saved.Canvas->pixel(x, y)), y * 256 + x) << x << ", " << y;

  const QString exported = file("again.bmp");
  host.fileAnswers.push_back(exported);
  w.ExportCanvas1Click();
  EXPECT_EQ(loadBitmapFile(exported.toStdString()).info.format, FilePixelFormat::Rgb565);
  // The export stays 5-6-5 and matches the imported file byte for byte.
  EXPECT_EQ(readBytes(exported.toStdString()), readBytes(imported.toStdString()));
}

TEST_F(BitmapCommandsTest, BothImportsUndoAndRedoByteForByte) {
  // The canvas picture is 5-6-5 and the texture picture 24-bit, so undo must also bring back the
  // canvas format.
  Bitmap green(256, 128, PixelFormat::Rgb565);
  // The fill value is read with blue in the high byte; the same 0xFF0000 shows as opaque blue
  // 0xFF0000FF in the view in the highlight test.
  green.fill(0x00FF00);
  Bitmap blue(32, 16, PixelFormat::Rgb24);
  blue.fill(0xFF0000);
  const struct {
    const char* step;
    Bytes file;
    std::function<void(TFQuarvel2&)> command;
  } cases[] = {
      {"Import Canvas", encodeBmp(green), [](TFQuarvel2& w) { w.ImportCanvas1Click(); }},
      {"Import texture", encodeBmp(blue), [](TFQuarvel2& w) { w.Importtexture1Click(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    TFQuarvel2& w = open(samples::makeExample);
    doc().select(4);  // 32 x 16
    const Bytes before = bytes();
    host.fileAnswers.push_back(file("picture.bmp", c.file));
    c.command(w);
    const Bytes after = bytes();
    ASSERT_NE(after, before);
    // The undo action's text names the command it would undo.
    EXPECT_EQ(w.Undo1->text(), QString("Undo ") + c.step);

    // Two rounds show that undo and redo can be repeated, each time giving exactly the saved bytes
    // from before or after the import.
    for (int round = 0; round < 2; ++round) {
      w.Undo1->trigger();
      EXPECT_EQ(saveAs("undone.jam"), before);
      EXPECT_EQ(jam().Canvas->pixelFormat(), PixelFormat::Rgb24);
      // The view shows the document again: a pixel of texture 4 off its frame and label.
      EXPECT_EQ(view().pixel(10, 78), toQImage(*jam().Canvas).pixel(10, 78));
      w.Redo1->trigger();
      EXPECT_EQ(saveAs("redone.jam"), after);
      EXPECT_EQ(view().pixel(10, 78), toQImage(*jam().Canvas).pixel(10, 78));
    }
  }
}

TEST_F(BitmapCommandsTest, CanvasImportHighlightsTheSelectionAndTextureImportNothing) {
  TFQuarvel2& w = open(kSheet);
  // Texture 0's frame starts at (0, 0), so opening draws it in the selected colour.
  ASSERT_EQ(view().pixel(0, 0), kSelectedFrame);  // opening selects texture 0
  doc().select(2);

  Bitmap grey(256, 64, PixelFormat::Rgb24);
  grey.fill(0x202020);
  host.fileAnswers.push_back(file("canvas.bmp", encodeBmp(grey)));
  w.ImportCanvas1Click();
  EXPECT_EQ(view().height(), 64);
  // After a canvas import the redraw frames texture 2, which starts at (64, 16) on kSheet, as
  // selected, and texture 0 goes back to the normal colour.
  EXPECT_EQ(view().pixel(64, 16), kSelectedFrame);
  EXPECT_EQ(view().pixel(0, 0), kNormalFrame);
  EXPECT_EQ(view().pixel(200, 50), 0xFF202020u);

  Bitmap blue(16, 16, PixelFormat::Rgb24);
  blue.fill(0xFF0000);
  host.fileAnswers.push_back(file("texture.bmp", encodeBmp(blue)));
  w.Importtexture1Click();
  // A texture import redraws without any selected frame, though the selection itself stays on
  // texture 2.
  EXPECT_EQ(pixelsOfColour(kSelectedFrame), 0);
  EXPECT_EQ(view().pixel(64, 16), kNormalFrame);
  // (78, 30) lies inside texture 2, which spans x 64 to 79 and y 16 to 31, and shows the imported
  // blue.
  EXPECT_EQ(view().pixel(78, 30), 0xFF0000FFu);
  EXPECT_EQ(doc().SelectedTexture(), 2);
}

// A header claiming 65535 x 65535 pixels: the export says so before it asks for a name, and the
// editor keeps running with its document.
TEST_F(BitmapCommandsTest, TextureExportRefusesATextureTooLargeForAPicture) {
  // Texture 1's header claims 65535 x 65535 on a 16-row canvas.
  TFQuarvel2& w = open(withTextures(16, {{0, 0, 16, 16, 10}, {0, 0, 65535, 65535, 9}}));
  doc().select(1);
  const Bytes loaded = bytes();
  w.Exporttexture1Click();
  EXPECT_EQ(host.texts(), std::vector<QString>{"Error: The texture is too large for a picture (65535 x 65535 "
                                               "pixels; at most 67108864 are made)."});
  EXPECT_TRUE(host.fileDialogs.empty());
  EXPECT_EQ(bytes(), loaded);
  EXPECT_FALSE(doc().Modified());
  // Only the JAM remains in the folder: nothing was exported.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"cars.jam"});
}

TEST_F(BitmapCommandsTest, TextureCommandsWithoutTexturesOnlyLeaveANote) {
  // A JAM with no textures; both tool buttons must stop before any dialog.
  TFQuarvel2& w = open(withTextures(16, {}));
  for (QToolButton* button : {w.TBImportTexture, w.TBExportTexture}) {
    SCOPED_TRACE(button->objectName().toStdString());
    // The status panel is cleared before each click, so each note is shown to come from that
    // click.
    w.setStatusText(2, "");
    button->click();
    EXPECT_EQ(w.statusText(2), "This JAM holds no textures.");
  }
  EXPECT_TRUE(host.fileDialogs.empty());
  EXPECT_TRUE(host.messages.empty());
  EXPECT_FALSE(doc().Modified());
}

// A bare name takes the chosen filter's extension. A name with an extension of its own keeps it,
// and that extension alone picks the kind: "foo.bin" under the PNG filter is a bitmap, and
// "foo.png" under the bitmap filter is a PNG. A dot in a folder name ("h.d") is not taken as an
// extension.
TEST_F(BitmapCommandsTest, ABareNameTakesTheChosenFiltersExtensionAndKind) {
  TFQuarvel2& w = open(kSheet);
  doc().select(1);
  const struct {
    const char* name;
    QAction* command;
    QString typed;
    int filter;  // 1 bitmaps, 2 PNG images, 3 all files
    QString written;
    bool png;
  } cases[] = {
      {"canvas, bare name, PNG filter", w.ExportCanvas1, "a/foo", 2, "a/foo.png", true},
      {"canvas, bare name, bitmap filter", w.ExportCanvas1, "b/foo", 1, "b/foo.bmp", false},
      {"canvas, bare name, all files", w.ExportCanvas1, "c/foo", 3, "c/foo", false},
      {"canvas, own extension, PNG filter", w.ExportCanvas1, "d/foo.bin", 2, "d/foo.bin", false},
      {"canvas, .png with the bitmap filter", w.ExportCanvas1, "e/foo.png", 1, "e/foo.png", true},
      {"texture, bare name, PNG filter", w.Exporttexture1, "f/tex", 2, "f/tex.png", true},
      {"texture, bare name, bitmap filter", w.Exporttexture1, "g/tex", 1, "g/tex.bmp", false},
      {"a dot in the folder only", w.Exporttexture1, "h.d/tex", 2, "h.d/tex.png", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString typed = file(c.typed);
    host.fileAnswers.push_back(typed);
    host.filterAnswers.push_back(c.filter);
    c.command->trigger();
    EXPECT_TRUE(host.messages.empty());
    // Exactly the one file, with the kind its name says.
    EXPECT_EQ(QDir(QFileInfo(typed).path()).entryList(QDir::Files), QStringList{QFileInfo(c.written).fileName()});
    const Bytes written = readBytes(dir.filePath(c.written).toStdString());
    ASSERT_GE(written.size(), 8u);
    // PNG files start with byte 0x89 followed by "PNG", and bitmaps with "BM"; exactly one of the
    // two must hold.
    EXPECT_EQ(written[0] == 0x89 && written[1] == 'P' && written[2] == 'N' && written[3] == 'G', c.png);
    EXPECT_EQ(written[0] == 'B' && written[1] == 'M', !c.png);
    // The remembered folder is that of the typed name, which is also the folder of the written
    // file.
    EXPECT_EQ(state.LastBMPDir, folderOf(typed));
  }
}

// On the 64-row canvas (rows 0 to 63), texture 1 starts at row 64, texture 2 at row 200, and
// texture 3 covers rows -8 to -1. Texture 4 covers rows -7 to 0, so it keeps one row.
TEST_F(BitmapCommandsTest, ImportOntoATextureOffTheCanvasSaysSoAndChangesNothing) {
  // Textures 1 to 3 have no pixel on the 64-row canvas; texture 4 reaches onto it by one row.
  TFQuarvel2& w = open(withTextures(64, {{0, 0, 16, 16, 10}, {0, 64, 8, 8, 11}, {0, 200, 8, 8, 12}, {0, -8, 8, 8, 13},
                                         {0, -7, 8, 8, 14}}));
  const QString picture = file("t.bmp", samples::blankBmp("24-bit", 8, 8));
  const struct {
    const char* name;
    int texture;
    bool offCanvas;
  } cases[] = {
      {"just below the canvas", 1, true},
      {"far below the canvas", 2, true},
      {"just above the canvas", 3, true},
      {"one row on the canvas", 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    doc().select(c.texture);
    host.messages.clear();
    host.fileDialogs.clear();
    // The undo stack's size shows whether a step was pushed: exactly one for the import, none for
    // a refusal.
    const int steps = w.document().stack().count();
    const Bytes before = bytes();
    // A picture is queued only where a dialog is expected; an off-canvas texture is refused before
    // any file is asked for.
    if (!c.offCanvas) host.fileAnswers.push_back(picture);
    w.Importtexture1->trigger();
    if (c.offCanvas) {
      ASSERT_EQ(host.messages.size(), 1u);
      EXPECT_EQ(host.messages[0].kind, MessageKind::Information);
      EXPECT_EQ(host.messages[0].text, "The texture lies outside the canvas; nothing was imported.");
      EXPECT_TRUE(host.fileDialogs.empty());
      EXPECT_EQ(w.document().stack().count(), steps);
      EXPECT_EQ(bytes(), before);
      EXPECT_FALSE(doc().Modified());
    } else {
      EXPECT_TRUE(host.messages.empty());
      EXPECT_EQ(host.fileDialogs.size(), 1u);
      EXPECT_EQ(w.document().stack().count(), steps + 1);
      EXPECT_TRUE(doc().Modified());
    }
  }
}

}  // namespace
}  // namespace quarvel::testing
