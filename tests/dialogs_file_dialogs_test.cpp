// The file dialogs: set-up through the modal host, the preview pane and what it shows, and the
// real Qt dialogs run offscreen.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "dialogs/widget_modal_host.h"
#include "dialogs/HWJAMPreviewEx.h"
#include "dialogs/preview_content.h"
#include "ui/bitmap_image.h"
#include "ui/error_handler.h"
#include "ui/modal_host.h"
#include "support/scripted_host.h"
#include "support/wait.h"
#include "tools/sample_bitmaps.h"
#include "tools/sample_pngs.h"
#include "tools/sample_documents.h"

namespace quarvel {
namespace {

using quarvel::testing::ScriptedHost;

// ---- test files, all made by the project's own code ----------------------------------------

void writeJam(const QString& path, int canvasHeight, const std::vector<int>& ids) {
  // makeEmpty builds a JAM with one header per ID and the given canvas height. Each header's
  // TextureID is then set, narrowed to 16 bits.
  samples::CollectingReporter reporter;
  THWJAM jam(reporter);
  samples::makeEmpty(jam, static_cast<int>(ids.size()), canvasHeight);
  for (std::size_t i = 0; i < ids.size(); ++i) jam.Headers[i].TextureID = static_cast<std::uint16_t>(ids[i]);
  // ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on after a
  // failed save. QFile::encodeName gives the path in the file system's 8-bit encoding, which the
  // std::string API takes.
  ASSERT_TRUE(jam.SaveToFile(QFile::encodeName(path).toStdString()));
}

void writeExampleJam(const QString& path) {
  samples::CollectingReporter reporter;
  THWJAM jam(reporter);
  // The preview tests below expect 7 textures and a 256x128 canvas from this sample.
  samples::makeExample(jam);
  ASSERT_TRUE(jam.SaveToFile(QFile::encodeName(path).toStdString()));
}

// A JAM file header with the given counts, then the given stream bytes.
void writeJamHead(const QString& path, int textureCount, int canvasHeight, const std::vector<std::uint8_t>& stream) {
  // The layout is the four magic bytes, then the texture count and the canvas height as two
  // little-endian bytes each, then the stream as given.
  std::vector<std::uint8_t> bytes = {0x7F, 0x96, 0x98, 0x00};  // the magic number 9999999
  // Only the low 16 bits of each value are kept. A negative count keeps its two's-complement low
  // bytes, so -1 is written as 0xFF 0xFF.
  for (int v : {textureCount, canvasHeight}) {
    bytes.push_back(static_cast<std::uint8_t>(v));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  bytes.insert(bytes.end(), stream.begin(), stream.end());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// What our reader says of a picture file it refuses.
QString readerMessage(const QString& path) {
  // The exception text is what the preview pane is expected to show for a picture it cannot read.
  // "(read)" marks a file the reader accepted.
  try {
    loadBitmapFile(QFile::encodeName(path).toStdString());
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  return QStringLiteral("(read)");
}

// A file that starts like a JAM file but ends inside its counts: the loader raises.
void writeTruncatedJam(const QString& path) {
  samples::CollectingReporter reporter;
  THWJAM jam(reporter);
  samples::makeEmpty(jam, 0, 8);
  // The header is encoded whole, but only its first 6 bytes are written. That passes the 4-byte
  // magic number and stops before the counts are complete.
  const std::vector<std::uint8_t> bytes = jam.encodeFile();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(bytes.data()), 6);
}

void writeBitmap(const QString& path, int width, int height) {
  // A solid-colour 32-bit picture saved by Qt's BMP writer, so the tests know its width and
  // height.
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(200, 40, 40));
  ASSERT_TRUE(image.save(path, "BMP"));
}

// Bitmap bytes of the project's own sample kinds (tools/sample_bitmaps.h), or damaged ones.
void writeBitmapBytes(const QString& path, const std::vector<std::uint8_t>& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

const samples::BmpVariant& bitmapVariant(const std::string& name) {
  // The list is built once, on first use, and kept for the rest of the process. An unknown name
  // throws std::logic_error, which fails the test that asked for it.
  static const std::vector<samples::BmpVariant> variants = samples::bmpVariants();
  for (const auto& v : variants)
    if (v.name == name) return v;
  throw std::logic_error("no bitmap variant " + name);
}

QStringList memoLines(const THWJAMOpenPreviewDialogEx& dialog) {
  const QString text = dialog.InfoMemo->toPlainText();
  // Splitting an empty string would give one empty line. An empty memo gives an empty list
  // instead, so cases with no memo compare equal to {}.
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Handles events until cond holds; false if it never does within a generous limit.
using quarvel::testing::waitUntil;

// ---- pure rules ---------------------------------------------------------------------------

TEST(PreviewExtension, TakesTheLowerCaseExtensionOfTheFileNameOnly) {
  // Only the suffix after the last dot of the file's own name counts, lower-cased. A dot in a
  // folder name is ignored, "archive.tar.GZ" gives ".gz" alone, and a trailing dot gives ".".
  const struct {
    const char* path;
    const char* ext;
  } cases[] = {
      {"/data/track.JAM", ".jam"},
      {"/data/sky.BmP", ".bmp"},
      {"/data/README", ""},
      {"/data/my.dir/README", ""},
      {"/data/archive.tar.GZ", ".gz"},
      {"/data/name.", "."},
      {"track.jam", ".jam"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(previewExtension(QString::fromUtf8(c.path)), QString::fromUtf8(c.ext)) << c.path;
}

// Each "description|pattern" pair becomes one Qt name filter. "*.*" becomes "*", and patterns
// separated by ";" are joined with blanks. An empty string gives no filters.
TEST(NameFilters, ConvertsDescriptionAndPatternPairs) {
  const struct {
    const char* filter;
    QStringList expected;
  } cases[] = {
      {"JAM files|*.JAM|All files|*.*", {"JAM files (*.JAM)", "All files (*)"}},
      {"Bitmap Files|*.BMP|All files|*.*", {"Bitmap Files (*.BMP)", "All files (*)"}},
      {"Pictures|*.BMP;*.JAM", {"Pictures (*.BMP *.JAM)"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(toNameFilters(QString::fromUtf8(c.filter)), c.expected) << c.filter;
}

TEST(PreviewFit, ScalesBySmallerRatioRoundsAndCentres) {
  const struct {
    QSize picture;
    QRect shown;
  } cases[] = {
      {{256, 128}, {0, 32, 128, 64}},    // centred vertically
      {{256, 768}, {42, 0, 43, 128}},    // 42.67 rounds to 43, centred horizontally
      {{64, 64}, {0, 0, 128, 128}},      // enlarged
      {{256, 0}, {}},                    // an empty canvas shows nothing
  };
  for (const auto& c : cases) EXPECT_EQ(fitPreviewPicture(c.picture), c.shown) << c.picture.width() << "x" << c.picture.height();
}

// ---- Execute goes through the modal host --------------------------------------------------

TEST(FileDialogExecute, RunsThroughTheHostAndDropsOldStyleWhereThePlacesBarNeedsIt) {
  // Each kind runs Execute twice against a ScriptedHost. The first scripted answer is a chosen
  // path; the second, nullopt, stands for a cancel.
  enum Kind { Open, Save, Preview };
  const struct {
    Kind kind;
    bool save, preview, oldStyleKept;
  } cases[] = {{Open, false, false, true}, {Save, true, false, false}, {Preview, false, true, false}};
  for (const auto& c : cases) {
    ScriptedHost host;
    std::unique_ptr<THWJAMOpenDialogEx> dialog;
    if (c.kind == Open) dialog = std::make_unique<THWJAMOpenDialogEx>(nullptr, host);
    if (c.kind == Save) dialog = std::make_unique<THWJAMSaveDialogEx>(nullptr, host);
    if (c.kind == Preview) dialog = std::make_unique<THWJAMOpenPreviewDialogEx>(nullptr, host);
    EXPECT_TRUE(dialog->ShowPlacesBar);  // wanted unless the command says otherwise
    // ofOldStyleDialog is set on every kind to see which kinds still pass it to the host.
    dialog->Options |= ofOldStyleDialog;
    dialog->Title = QStringLiteral("Choose");
    dialog->FileName = QStringLiteral("cars.jam");
    host.fileAnswers = {QStringLiteral("/data/chosen.jam"), std::nullopt};

    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(dialog->FileName, QStringLiteral("/data/chosen.jam"));
    // The nullopt answer makes Execute return false.
    EXPECT_FALSE(dialog->Execute());
    ASSERT_EQ(host.fileDialogs.size(), 2u);
    EXPECT_EQ(host.fileDialogs[0].save, c.save);
    EXPECT_EQ(host.fileDialogs[0].preview, c.preview);
    EXPECT_EQ(host.fileDialogs[0].fileName, QStringLiteral("cars.jam"));
    // With ShowPlacesBar on, Save and Preview send their options without ofOldStyleDialog, while
    // Open keeps it.
    EXPECT_EQ((host.fileDialogs[0].options & ofOldStyleDialog) != 0, c.oldStyleKept) << c.kind;
  }
  EXPECT_TRUE(THWJAMOpenDialogEx::IsPlacesBarSupported());
}

// ---- the preview pane, without showing the dialog -----------------------------------------

class PreviewPane : public ::testing::Test {
 protected:
  // The sink collects any error no handler caught, so a test can require it to stay empty.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    setUncaughtErrorSink([this](const QString& message) { uncaught.push_back(message); });
    // The handler records the extension it was given, then runs the project's previewFile. It
    // reads disableJamPreview at call time, so a case can switch the flag before selecting.
    dialog.OnPreview = [this](THWJAMOpenPreviewDialogEx& sender, const QString& ext) {
      extensions.push_back(ext);
      previewFile(sender, ext, disableJamPreview);
    };
  }
  void TearDown() override {
    // The sink is reset to an empty function, so that no later test writes through this fixture's
    // captured this.
    setUncaughtErrorSink({});
    EXPECT_EQ(host.unusedAnswers(), "");
  }

  QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

  // Shows the file as the dialog does when it is selected.
  void select(const QString& file) {
    dialog.FileName = file;
    dialog.UpdatePreview();
  }

  // Puts texts into the pane that no preview writes, to see what a refresh keeps.
  void markPane() {
    // No preview writes either of these texts. If they are still there after a refresh, the
    // refresh kept the previous file's texts.
    dialog.InfoPanel->setText(QStringLiteral("before"));
    dialog.InfoMemo->setPlainText(QStringLiteral("earlier line"));
  }

  QTemporaryDir dir;
  ScriptedHost host;
  // Members are built in declaration order, so host exists before the dialog that takes it and is
  // destroyed after it.
  THWJAMOpenPreviewDialogEx dialog{nullptr, host};
  samples::CollectingReporter reporter;
  bool disableJamPreview = false;
  std::vector<QString> extensions;
  std::vector<QString> uncaught;
};

TEST_F(PreviewPane, StartsWithTheCaptionsAndGeometryOfThePane) {
  EXPECT_EQ(dialog.PreviewBox->objectName(), QStringLiteral("PreviewBox"));
  EXPECT_EQ(dialog.PreviewBox->text(), QStringLiteral("No preview"));
  // 128x128 is the box that the fit rules and the drawing test below place pictures in.
  EXPECT_EQ(dialog.PreviewBox->size(), QSize(128, 128));
  EXPECT_EQ(dialog.CaptionPanel->objectName(), QStringLiteral("CaptionPanel"));
  EXPECT_EQ(dialog.CaptionPanel->text(), QStringLiteral(" Preview :"));
  EXPECT_EQ(dialog.CaptionPanel->palette().color(QPalette::WindowText), QColor(Qt::white));
  EXPECT_EQ(dialog.InfoPanel->text(), QStringLiteral("Number of textures : "));
  EXPECT_TRUE(dialog.InfoMemo->toPlainText().isEmpty());
  EXPECT_TRUE(dialog.InfoMemo->isReadOnly());
  EXPECT_EQ(dialog.InfoMemo->focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(dialog.MemoPanel->isEnabled());

}

TEST_F(PreviewPane, ShowsWhatEachKindOfFileHolds) {
  // A null QImage reports a size of 0x0, so none stands for no picture.
  const QSize none(0, 0);  // no picture
  const struct Case {
    const char* name;
    const char* file;
    std::function<void(const QString&)> make;
    bool disable;
    const char* info;  // nothing: the reason our picture reader gives
    QStringList memo;
    QSize picture;
  } cases[] = {
      {"JAM without textures", "empty.jam", [](const QString& p) { writeJam(p, 64, {}); }, false,
       "Number of textures : 0", {"Canvas height : 64", "Texture IDs : "}, {256, 64}},
      {"JAM with IDs, upper-case name", "IDS.JAM", [](const QString& p) { writeJam(p, 32, {5, 12, 700}); }, false,
       "Number of textures : 3", {"Canvas height : 32", "Texture IDs : 5, 12, 700"}, {256, 32}},
      {"bitmap, mixed-case name", "sky.BmP", [](const QString& p) { writeBitmap(p, 64, 32); }, false,
       "Bitmap file", {"Width  : 64", "Height : 32"}, {64, 32}},
      // A kind that Qt's own reader does not take: the preview reads through our reader.
      {"bitmap with a 56-byte header", "fields.bmp",
       [](const QString& p) { writeBitmapBytes(p, bitmapVariant("16-bit 5-5-5 bit fields 56-byte header").bytes); },
       false, "Bitmap file", {"Width  : 13", "Height : 6"}, {13, 6}},
      {"damaged bitmap", "cut.bmp",
       [](const QString& p) {
         // The 24-bit sample loses its last byte, and the reader refuses it.
         auto bytes = bitmapVariant("24-bit").bytes;
         bytes.resize(bytes.size() - 1);
         writeBitmapBytes(p, bytes);
       },
       false, nullptr, {}, none},
      {"PNG, upper-case name", "sky.PNG",
       [](const QString& p) { writeBitmapBytes(p, samples::pngVariant("palette 4-bit interlaced").bytes); }, false,
       "PNG image", {"Width  : 13", "Height : 6"}, {13, 6}},
      {"damaged PNG", "cut.png",
       [](const QString& p) {
         // Cutting 20 bytes from the end damages the PNG so that it is refused.
         auto bytes = samples::pngVariant("truecolour 8-bit").bytes;
         bytes.resize(bytes.size() - 20);
         writeBitmapBytes(p, bytes);
       },
       false, nullptr, {}, none},
      // The file's content decides how it is read; its name, how it is called.
      {"PNG named .bmp", "photo.bmp", [](const QString& p) { writeBitmapBytes(p, samples::pngVariant("grey 2-bit").bytes); },
       false, "Bitmap file", {"Width  : 13", "Height : 6"}, {13, 6}},
      {"bitmap named .jam", "picture.jam", [](const QString& p) { writeBitmap(p, 64, 32); }, false,
       "Error: This is not a hardware JAM.", {}, none},
      {"JAM named .bmp", "sheet.bmp", [](const QString& p) { writeJam(p, 16, {1}); }, false, nullptr, {}, none},
      // What the loader would have shown in two boxes, one after the other.
      {"negative texture count found after decoding", "negative.jam",
       [](const QString& p) { writeJamHead(p, -1, 1, {0x7F, 0, 0}); }, false,
       "Read beyond end of file\nError: Invalid texture count (-1).", {}, none},
      {"counts out of range", "range.jam", [](const QString& p) { writeJamHead(p, 0, -1, {}); }, false,
       "Error: Invalid texture count (0) or canvas height (-1).", {}, none},
      // A stream cut short still loads: the loader's word follows the memo.
      {"truncated stream", "short.jam", [](const QString& p) { writeJamHead(p, 0, 1, {0x7F, 0, 0}); }, false,
       "Number of textures : 0", {"Canvas height : 1", "Texture IDs : ", "Read beyond end of file"}, {256, 1}},
      {"other extension", "notes.txt", [](const QString& p) { writeBitmap(p, 8, 8); }, false,
       "Number of textures : ", {}, none},
      {"no extension", "README", [](const QString& p) { writeBitmap(p, 8, 8); }, false,
       "Number of textures : ", {}, none},
      {"preview disabled, JAM", "off.jam", [](const QString& p) { writeJam(p, 64, {1, 2}); }, true,
       "Number of textures : ", {}, none},
      {"preview disabled, not a JAM", "off2.jam", [](const QString& p) { writeBitmap(p, 8, 8); }, true,
       "Number of textures : ", {}, none},
      {"preview disabled, bitmap", "off.bmp", [](const QString& p) { writeBitmap(p, 8, 8); }, true,
       "Number of textures : ", {}, none},
      {"preview disabled, PNG", "off.png",
       [](const QString& p) { writeBitmapBytes(p, samples::pngVariant("grey 2-bit").bytes); }, true,
       "Number of textures : ", {}, none},
  };
  // All cases share one dialog, so each starts from the previous case's state. The picture and
  // texts set below make leftovers visible. A JAM's picture is its canvas: 256 wide and as high as
  // the canvas height.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = path(c.file);
    c.make(file);
    disableJamPreview = c.disable;
    // Start from a picture and texts of another file, which the refresh must not leave.
    dialog.setPreviewPicture(QImage(10, 10, QImage::Format_RGB32));
    markPane();

    select(file);

    // PreviewExt must follow every selection, including disabled and unknown kinds.
    EXPECT_EQ(PreviewExt, previewExtension(file));
    ASSERT_FALSE(extensions.empty());
    EXPECT_EQ(extensions.back(), previewExtension(file));
    // When the expected text is null, the pane must show the reason that loadBitmapFile itself
    // throws for this file, word for word.
    EXPECT_EQ(dialog.InfoPanel->text(), c.info ? QString::fromUtf8(c.info) : readerMessage(file));
    EXPECT_EQ(memoLines(dialog), c.memo);
    EXPECT_EQ(dialog.previewPicture().size(), c.picture);
    // The box's caption shows exactly when there is no picture.
    EXPECT_EQ(dialog.PreviewBox->text(), c.picture == none ? QStringLiteral("No preview") : QString());
    // A preview never asks or interrupts.
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(uncaught.empty());
  }
}

TEST_F(PreviewPane, BitmapPictureHoldsTheFilesColours) {
  // The RLE4 sample carries its expected picture. Both sides are converted to RGB32, so the pixels
  // are compared whatever format the preview keeps.
  const samples::BmpVariant& v = bitmapVariant("4-bit RLE4");
  const QString file = path("rle.bmp");
  writeBitmapBytes(file, v.bytes);
  select(file);
  EXPECT_EQ(dialog.previewPicture().convertToFormat(QImage::Format_RGB32), toQImage(v.picture));

  // A PNG's picture without its alpha.
  const samples::PngVariant& png = samples::pngVariant("truecolour with alpha 8-bit");
  writeBitmapBytes(path("alpha.png"), png.bytes);
  select(path("alpha.png"));
  EXPECT_EQ(dialog.previewPicture().convertToFormat(QImage::Format_RGB32), toQImage(png.picture));
}

TEST_F(PreviewPane, JamPictureIsACopyOfTheCanvas) {
  writeExampleJam(path("example.jam"));
  samples::CollectingReporter r;
  THWJAM loaded(r);
  // The file is loaded on its own, so the expected canvas is what the loader gives, not what the
  // sample built.
  ASSERT_TRUE(loaded.LoadFromFile(QFile::encodeName(path("example.jam")).toStdString()));

  select(path("example.jam"));

  EXPECT_EQ(dialog.InfoPanel->text(), QStringLiteral("Number of textures : 7"));
  EXPECT_EQ(dialog.previewPicture().convertToFormat(QImage::Format_RGB32), toQImage(*loaded.Canvas));
}

TEST_F(PreviewPane, DrawsThePictureFittedAndFiltered) {
  // FPreviewImage is the child that paints the picture; grabbing it gives the pixels as drawn.
  QWidget* image = dialog.PreviewBox->findChild<QWidget*>(QStringLiteral("FPreviewImage"));
  ASSERT_NE(image, nullptr);
  const struct {
    QSize picture;
    QRect shown;
  } cases[] = {{{256, 128}, {0, 32, 128, 64}}, {{256, 768}, {42, 0, 43, 128}}, {{64, 64}, {0, 0, 128, 128}}};
  for (const auto& c : cases) {
    QImage picture(c.picture, QImage::Format_RGB32);
    picture.fill(Qt::red);
    dialog.setPreviewPicture(picture);
    EXPECT_EQ(dialog.previewPictureRect(), c.shown);
    // Every pixel inside the fitted rectangle must be red and every pixel outside must not be.
    // That checks the placement and that nothing is painted beyond it.
    const QImage shot = image->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(128, 128));
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x)
        ASSERT_EQ(shot.pixelColor(x, y) == QColor(Qt::red), c.shown.contains(x, y))
            << c.picture.width() << "x" << c.picture.height() << " at " << x << "," << y;
  }

  // Linear filtering: enlarging black next to white gives greys in between.
  QImage twoPixels(2, 1, QImage::Format_RGB32);
  // The left pixel is opaque black and the right one opaque white.
  twoPixels.setPixel(0, 0, 0xFF000000u);
  twoPixels.setPixel(1, 0, 0xFFFFFFFFu);
  dialog.setPreviewPicture(twoPixels);
  const QImage shot = image->grab().toImage();
  // The 2x1 picture scales by 64 to 128x64, so x 64 is where the two pixels meet.
  // Nearest-neighbour scaling would give 0 or 255 there, outside the 40..215 band.
  const int middle = qGray(shot.pixel(64, 64));
  EXPECT_GT(middle, 40);
  EXPECT_LT(middle, 215);
}

// Each of a folder, a missing file and an empty name is selected right after a good JAM. That
// shows the whole pane is cleared, not just left as it was.
TEST_F(PreviewPane, FolderMissingFileOrEmptyNameClearTheWholePane) {
  writeJam(path("ids.jam"), 32, {5, 12, 700});
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("my.dir")));
  select(path("ids.jam"));
  ASSERT_FALSE(dialog.previewPicture().isNull());

  for (const QString& name : {path("my.dir"), path("gone.jam"), QString()}) {
    SCOPED_TRACE(name.toStdString());
    select(path("ids.jam"));
    ASSERT_EQ(dialog.InfoPanel->text(), QStringLiteral("Number of textures : 3"));
    const std::size_t before = extensions.size();
    select(name);
    EXPECT_TRUE(dialog.previewPicture().isNull());
    EXPECT_EQ(dialog.PreviewBox->text(), QStringLiteral("No preview"));
    EXPECT_EQ(dialog.InfoPanel->text(), QStringLiteral("Number of textures : "));
    EXPECT_TRUE(memoLines(dialog).isEmpty());
    EXPECT_EQ(extensions.size(), before);  // the handler is not asked
    // PreviewExt still follows the selection even though no handler ran.
    EXPECT_EQ(PreviewExt, previewExtension(name));
  }
}

TEST_F(PreviewPane, RaisedLoaderErrorIsTheReasonAndLeavesNothingOfThePreviousFile) {
  writeJam(path("ids.jam"), 32, {5, 12, 700});
  writeTruncatedJam(path("broken.jam"));
  select(path("ids.jam"));

  select(path("broken.jam"));

  EXPECT_TRUE(uncaught.empty());
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(dialog.previewPicture().isNull());
  EXPECT_EQ(dialog.PreviewBox->text(), QStringLiteral("No preview"));
  // The pane shows the text of JamReadError, the exception the loader raises for the cut file. No
  // message box appears and nothing reaches the uncaught sink.
  EXPECT_EQ(dialog.InfoPanel->text(), QString::fromUtf8(JamReadError().what()));
  EXPECT_EQ(dialog.InfoPanel->toolTip(), dialog.InfoPanel->text());
  EXPECT_TRUE(memoLines(dialog).isEmpty());

  // The next refresh works as before, and the reason goes.
  select(path("ids.jam"));
  EXPECT_FALSE(dialog.previewPicture().isNull());
  EXPECT_EQ(dialog.InfoPanel->text(), QStringLiteral("Number of textures : 3"));
  // A successful refresh empties the tooltip again.
  EXPECT_EQ(dialog.InfoPanel->toolTip(), QString());
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(PreviewPane, WithoutHandlerShowsTheNoPreviewState) {
  writeJam(path("ids.jam"), 32, {5});
  // With no OnPreview, even a readable JAM is not previewed. The earlier picture and texts are
  // removed, yet PreviewExt still records ".jam".
  dialog.OnPreview = nullptr;
  markPane();
  dialog.setPreviewPicture(QImage(4, 4, QImage::Format_RGB32));
  select(path("ids.jam"));
  EXPECT_TRUE(dialog.previewPicture().isNull());
  EXPECT_EQ(dialog.InfoPanel->text(), QStringLiteral("Number of textures : "));
  EXPECT_TRUE(memoLines(dialog).isEmpty());
  EXPECT_EQ(PreviewExt, QStringLiteral(".jam"));
}

// ---- the real dialogs, run offscreen ------------------------------------------------------

class RunningDialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Qt's dialog keeps its history in the user's settings; keep the tests' out of them.
    QStandardPaths::setTestModeEnabled(true);
  }

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    writeExampleJam(path("sample.jam"));
    writeJam(path("IDS.JAM"), 32, {5, 12, 700});
    writeBitmap(path("note.txt"), 8, 8);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub.dir")));
  }

  // cleanPath removes doubled separators and "." parts, so expected paths compare equal to the
  // dialog's file names.
  QString path(const char* name) const { return QDir::cleanPath(dir.filePath(QString::fromUtf8(name))); }

  // Runs f on the dialog once it is on screen; whatever f leaves open is cancelled.
  static void whenShown(THWJAMOpenDialogEx& owner, std::function<void(QFileDialog&)> f) {
    // Execute blocks in the dialog's modal loop. The zero-delay timer runs f inside that loop once
    // it starts. f is moved into the lambda because whenShown returns before the lambda runs, but
    // owner is held by reference and must outlive the run.
    QTimer::singleShot(0, [&owner, f = std::move(f)] {
      if (!waitUntil([&] { return owner.activeDialog() && owner.activeDialog()->isVisible(); })) {
        ADD_FAILURE() << "the dialog did not appear";
        return;
      }
      QFileDialog* dialog = owner.activeDialog();
      EXPECT_EQ(QApplication::activeModalWidget(), dialog);
      f(*dialog);
      // Whatever f leaves open is rejected, so Execute returns instead of waiting forever.
      if (owner.activeDialog() && owner.activeDialog()->isVisible()) owner.activeDialog()->reject();
    });
  }

  // The names the dialog's list shows now, sorted.
  static QStringList shownNames(QFileDialog& dialog) {
    // The view is found by its object name inside Qt's own widget dialog, so this works only when
    // the dialog is not native.
    auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!view || !view->model()) return {};
    QStringList names;
    const QModelIndex root = view->rootIndex();
    // Rows are counted under the view's root index, which is the folder shown, not the model's
    // whole tree.
    for (int row = 0; row < view->model()->rowCount(root); ++row)
      names << view->model()->index(row, 0, root).data().toString();
    // Sorting makes the comparison independent of the view's sort order.
    names.sort();
    return names;
  }

  // The index of a file in the dialog's list.
  static QModelIndex listed(QFileDialog& dialog, const QString& file) {
    auto* model = dialog.findChild<QFileSystemModel*>();
    // QFileSystemModel::index gives an invalid index for a path the model has not loaded.
    return model ? model->index(file) : QModelIndex();
  }

  // The Open or Save button, as the user presses it.
  static void pressAccept(QFileDialog& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    // Only one of Open and Save is present, depending on the accept mode. click() goes through the
    // same accept path as a user's press.
    QPushButton* button = buttons->button(QDialogButtonBox::Open);
    if (!button) button = buttons->button(QDialogButtonBox::Save);
    ASSERT_NE(button, nullptr);
    // A disabled button would ignore the click and leave the dialog open.
    EXPECT_TRUE(button->isEnabled());
    button->click();
  }

  static void selectInList(QFileDialog& dialog, const QModelIndex& index) {
    auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
    ASSERT_NE(view, nullptr);
    view->setCurrentIndex(index);
  }

  QTemporaryDir dir;
  WidgetModalHost host;
};

TEST_F(RunningDialog, PreviewDialogShowsThePaneFiltersAnyCaseAndReturnsTheChoice) {
  THWJAMOpenPreviewDialogEx open(nullptr, host);
  open.InitialDir = dir.path();
  open.Filter = QStringLiteral("JAM files|*.JAM|All files|*.*");
  open.Title = QStringLiteral("Open a JAM file");
  // Without ofEnableSizing the dialog gets a fixed size, which the check below reads as minimum
  // equal to maximum.
  open.Options &= ~(ofShowHelp | ofEnableSizing);
  open.ShowPlacesBar = false;
  std::vector<QString> previewed;
  // Records FileName at each call, to show which selections reached the handler.
  open.OnPreview = [&](THWJAMOpenPreviewDialogEx& sender, const QString& ext) {
    previewed.push_back(sender.FileName);
    previewFile(sender, ext, false);
  };

  whenShown(open, [&](QFileDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Open a JAM file"));
    EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(d.minimumSize(), d.maximumSize());  // not resizable

    auto* sidebar = d.findChild<QWidget*>(QStringLiteral("sidebar"));
    ASSERT_NE(sidebar, nullptr);
    EXPECT_FALSE(sidebar->isVisible());

    // The pane is a band below the standard controls, across the layout's width.
    QWidget* pane = open.previewPane();
    EXPECT_EQ(pane->window(), &d);
    EXPECT_TRUE(open.PreviewBox->isVisible());
    EXPECT_TRUE(open.InfoMemo->isVisible());
    auto* types = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(types, nullptr);
    EXPECT_GT(pane->y(), types->geometry().bottom());
    auto* standard = d.findChild<QWidget*>(QStringLiteral("splitter"));
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(pane->geometry().left(), standard->geometry().left());
    EXPECT_EQ(pane->geometry().right(), standard->geometry().right());
    EXPECT_GE(d.height() - pane->geometry().bottom(), 1);
    // Inside the band: offsets from its top-left corner, 4 pixels between the parts.
    const int w = pane->width();
    // For a band w wide, the caption spans x 8 to w-8. The 128-pixel box ends at x 136, and the
    // info and memo panels start 4 pixels later at 140, with w-148 of width leaving 8 at the
    // right. The memo starts at 52 = 20 + 28 + 4 and ends at 148, level with the box.
    EXPECT_EQ(open.CaptionPanel->geometry(), QRect(8, 2, w - 16, 16));
    EXPECT_EQ(open.PreviewBox->geometry(), QRect(8, 20, 128, 128));
    EXPECT_EQ(open.InfoPanel->geometry(), QRect(140, 20, w - 148, 28));
    EXPECT_EQ(open.MemoPanel->geometry(), QRect(140, 52, w - 148, 96));
    EXPECT_EQ(open.InfoMemo->geometry(), open.MemoPanel->rect());

    // *.JAM lists lower- and upper-case names, and no other file.
    const QStringList jamFiles = {"IDS.JAM", "sample.jam", "sub.dir"};
    // QFileSystemModel fills its rows in the background, so the names are waited for. sub.dir
    // shows under *.JAM as a folder; note.txt shows only under All files.
    EXPECT_TRUE(waitUntil([&] { return shownNames(d) == jamFiles; })) << shownNames(d).join(' ').toStdString();
    d.selectNameFilter(QStringLiteral("All files (*)"));
    const QStringList allFiles = {"IDS.JAM", "note.txt", "sample.jam", "sub.dir"};
    EXPECT_TRUE(waitUntil([&] { return shownNames(d) == allFiles; })) << shownNames(d).join(' ').toStdString();
    d.selectNameFilter(QStringLiteral("JAM files (*.JAM)"));
    EXPECT_TRUE(waitUntil([&] { return shownNames(d) == jamFiles; })) << shownNames(d).join(' ').toStdString();

    // Every selection refreshes the pane; a folder clears all of it.
    selectInList(d, listed(d, path("sample.jam")));
    EXPECT_EQ(open.InfoPanel->text(), QStringLiteral("Number of textures : 7"));
    EXPECT_EQ(open.previewPicture().size(), QSize(256, 128));
    EXPECT_EQ(open.previewPictureRect(), QRect(0, 32, 128, 64));
    EXPECT_TRUE(open.PreviewBox->text().isEmpty());
    selectInList(d, listed(d, path("sub.dir")));
    EXPECT_TRUE(open.previewPicture().isNull());
    EXPECT_EQ(open.InfoPanel->text(), QStringLiteral("Number of textures : "));
    EXPECT_TRUE(memoLines(open).isEmpty());
    EXPECT_EQ(open.PreviewBox->text(), QStringLiteral("No preview"));

    // Going into another folder and back leaves nothing of the file shown before.
    selectInList(d, listed(d, path("sample.jam")));
    ASSERT_EQ(open.InfoPanel->text(), QStringLiteral("Number of textures : 7"));
    // Changing folders clears the pane without any file being selected.
    d.setDirectory(path("sub.dir"));
    EXPECT_TRUE(open.previewPicture().isNull());
    EXPECT_EQ(open.InfoPanel->text(), QStringLiteral("Number of textures : "));
    EXPECT_TRUE(memoLines(open).isEmpty());
    d.setDirectory(dir.path());
    EXPECT_TRUE(waitUntil([&] { return shownNames(d) == jamFiles; }));
    selectInList(d, listed(d, path("IDS.JAM")));
    EXPECT_EQ(open.InfoPanel->text(), QStringLiteral("Number of textures : 3"));
    EXPECT_EQ(memoLines(open).value(1), QStringLiteral("Texture IDs : 5, 12, 700"));

    pressAccept(d);
  });

  EXPECT_TRUE(open.Execute());
  // FileName comes back as the chosen file's full path.
  EXPECT_EQ(open.FileName, path("IDS.JAM"));
  // The first and the last selections both ran OnPreview with FileName already set.
  ASSERT_GE(previewed.size(), 2u);
  EXPECT_EQ(previewed.front(), path("sample.jam"));
  EXPECT_EQ(previewed.back(), path("IDS.JAM"));
  // The dialog is gone; the pane stays with its owner.
  EXPECT_EQ(open.activeDialog(), nullptr);
  // Once the dialog closes, the pane is taken out of it and keeps its last texts.
  EXPECT_EQ(open.previewPane()->parent(), nullptr);
  EXPECT_EQ(open.InfoPanel->text(), QStringLiteral("Number of textures : 3"));
}

TEST_F(RunningDialog, CancelReturnsFalseAndKeepsTheProposedName) {
  enum Kind { Open, Save, Preview };
  const struct {
    Kind kind;
    bool placesBar;
    DialogOptions options;
  } cases[] = {
      {Open, true, kDefaultDialogOptions},
      {Save, false, kDefaultDialogOptions & ~ofEnableSizing},
      {Preview, true, kDefaultDialogOptions & ~ofEnableSizing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    std::unique_ptr<THWJAMOpenDialogEx> dialog;
    if (c.kind == Open) dialog = std::make_unique<THWJAMOpenDialogEx>(nullptr, host);
    if (c.kind == Save) dialog = std::make_unique<THWJAMSaveDialogEx>(nullptr, host);
    if (c.kind == Preview) dialog = std::make_unique<THWJAMOpenPreviewDialogEx>(nullptr, host);
    dialog->InitialDir = dir.path();
    dialog->Filter = QStringLiteral("JAM files|*.JAM|All files|*.*");
    dialog->FileName = QStringLiteral("sample.jam");
    dialog->ShowPlacesBar = c.placesBar;
    dialog->Options = c.options;
    if (c.kind == Preview)
      static_cast<THWJAMOpenPreviewDialogEx&>(*dialog).OnPreview =
          [](THWJAMOpenPreviewDialogEx& sender, const QString& ext) { previewFile(sender, ext, false); };
    bool ran = false;

    whenShown(*dialog, [&](QFileDialog& d) {
      ran = true;
      auto* sidebar = d.findChild<QWidget*>(QStringLiteral("sidebar"));
      ASSERT_NE(sidebar, nullptr);
      EXPECT_EQ(sidebar->isVisible(), c.placesBar);
      EXPECT_EQ(d.acceptMode(), c.kind == Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
      // The size is fixed exactly when ofEnableSizing is off.
      EXPECT_EQ(d.minimumSize() == d.maximumSize(), (c.options & ofEnableSizing) == 0);
      auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      EXPECT_EQ(name->text(), QStringLiteral("sample.jam"));  // the proposal is preselected
      if (c.kind == Preview) {
        // Shown with the proposed file already previewed.
        auto& preview = static_cast<THWJAMOpenPreviewDialogEx&>(*dialog);
        // With the Preview kind, the proposed sample.jam is already shown when the dialog appears:
        // 7 textures.
        EXPECT_EQ(preview.InfoPanel->text(), QStringLiteral("Number of textures : 7"));
        EXPECT_TRUE(preview.previewPane()->isVisible());
      }
      d.reject();
    });

    EXPECT_FALSE(dialog->Execute());
    EXPECT_TRUE(ran);
    // A cancel leaves the proposed bare name as it was, not a full path.
    EXPECT_EQ(dialog->FileName, QStringLiteral("sample.jam"));
  }
}

TEST_F(RunningDialog, SaveDialogKeepsATypedNameWithoutExtension) {
  THWJAMSaveDialogEx save(nullptr, host);
  save.InitialDir = dir.path();
  save.Filter = QStringLiteral("JAM files|*.JAM|All files|*.*");
  save.FileName = QStringLiteral("cars.jam");
  save.Options = (kDefaultDialogOptions & ~(ofShowHelp | ofEnableSizing)) | ofOverwritePrompt;

  whenShown(save, [&](QFileDialog& d) {
    auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("cars.jam"));
    // The typed name has no extension, and the result keeps it that way despite the *.JAM filter.
    name->setText(QStringLiteral("newname"));
    pressAccept(d);
  });

  EXPECT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName, path("newname"));
}

TEST_F(RunningDialog, OverwritePromptFollowsTheOption) {
  for (const bool prompt : {true, false}) {
    SCOPED_TRACE(prompt);
    THWJAMSaveDialogEx save(nullptr, host);
    save.InitialDir = dir.path();
    save.Filter = QStringLiteral("JAM files|*.JAM|All files|*.*");
    save.Options = kDefaultDialogOptions & ~ofEnableSizing;
    if (prompt) save.Options |= ofOverwritePrompt;

    // Answers Yes to any question box that Qt's dialog puts up over itself.
    bool asked = false;
    // The question box is modal and blocks the accept. A repeating timer fires inside its event
    // loop and answers it.
    QTimer answerer;
    answerer.setInterval(10);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // Ticks when the active modal widget is the file dialog itself, or a box without a Yes
      // button, do nothing.
      if (!box || !box->button(QMessageBox::Yes)) return;
      asked = true;
      box->button(QMessageBox::Yes)->click();
    });
    answerer.start();

    whenShown(save, [&](QFileDialog& d) {
      auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      name->setText(QStringLiteral("sample.jam"));  // exists
      pressAccept(d);
    });

    // Execute succeeds in both runs. The box is asked for only when ofOverwritePrompt is set.
    EXPECT_TRUE(save.Execute());
    answerer.stop();
    EXPECT_EQ(asked, prompt);
    EXPECT_EQ(save.FileName, path("sample.jam"));
  }
}

TEST_F(RunningDialog, ABareNameTypedInASaveDialogTakesTheChosenFiltersExtension) {
  const struct {
    const char* name;
    bool addExtension;
    int filter;  // chosen in the dialog's filter box, from 1
    const char* typed;
    const char* chosen;
  } cases[] = {
      {"PNG filter", true, 2, "foo", "foo.png"},
      {"bitmap filter", true, 1, "bar", "bar.bmp"},
      {"all files", true, 3, "baz", "baz"},
      {"own extension", true, 2, "qux.bin", "qux.bin"},
      {"not asked for", false, 2, "plain", "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    THWJAMSaveDialogEx save(nullptr, host);
    save.InitialDir = dir.path();
    save.Filter = QStringLiteral("Bitmap Files|*.BMP|PNG images|*.png|All files|*.*");
    save.AddFilterExtension = c.addExtension;
    whenShown(save, [&](QFileDialog& d) {
      auto* types = d.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      ASSERT_NE(types, nullptr);
      // setCurrentIndex alone emits no activated signal, so the two signals a user's choice sends
      // are emitted by hand.
      types->setCurrentIndex(c.filter - 1);
      // What a choice in the box sends.
      emit types->activated(c.filter - 1);
      emit types->textActivated(types->currentText());
      auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      name->setText(QString::fromUtf8(c.typed));
      pressAccept(d);
    });
    ASSERT_TRUE(save.Execute());
    // Traced: filter 2 is "*.png", so "foo" becomes "foo.png"; filter 1's "*.BMP" gives "bar.bmp"
    // in lower case. The "*.*" filter adds nothing. A typed ".bin" is kept. With
    // AddFilterExtension off, "plain" stays as typed.
    EXPECT_EQ(save.FileName, path(c.chosen));
    // FilterIndex counts from 1, as the filter column of the table does.
    EXPECT_EQ(save.FilterIndex, c.filter);
  }
}

}  // namespace
}  // namespace quarvel
