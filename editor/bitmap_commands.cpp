#include "editor/bitmap_commands.h"

#include <QImage>
#include <memory>
#include <utility>

#include "dialogs/HWJAMPreviewEx.h"
#include "editor/Quarvel2Global.h"
#include "editor/Quarvel2Main.h"
#include "editor/bitmap_image.h"
#include "editor/canvas_view.h"
#include "editor/document_history.h"
#include "editor/file_name_text.h"
#include "editor/modal_host.h"
#include "editor/texture_editing.h"
#include "jam/bitmap_exchange.h"
#include "platform/file_io.h"

namespace quarvel {

namespace {

// Bitmaps stay the first kind and the default. An export is written as a PNG exactly when the
// chosen name ends in ".png" (platform/bitmap_file.h); a name typed without an extension gets
// the chosen filter's first.
const QString kBitmapFilter = QStringLiteral("Bitmap Files|*.BMP|PNG images|*.png|All files|*.*");
// The view is cleared to this before an imported canvas is copied in: light grey, alpha byte 0.
constexpr QRgb kImportBackground = 0x00CCCCCC;

QString openTitle(int width, int height) {
  return QStringLiteral("Open a bitmap file (%1 x %2)").arg(width).arg(height);
}

// The file name without its folder, its extension (from the last dot) made ".bmp" or added.
std::string withBitmapExtension(const std::string& path) {
  std::string name = fileNamePart(path);
  if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  return name + ".bmp";
}

void setUp(THWJAMOpenDialogEx& dialog, const Quarvel2Global& state, const QString& title) {
  dialog.InitialDir = fromPath(state.LastBMPDir);
  // Resizable, so that the columns of the file list can be seen whole.
  dialog.Options = kDefaultDialogOptions & ~ofShowHelp;
  dialog.Filter = kBitmapFilter;
  dialog.Title = title;
  dialog.ShowPlacesBar = state.ShowPlacesBar;
}

// The view's picture made the canvas's size on the light-grey ground, then the canvas on it.
void showNewCanvas(CanvasView& view, const Bitmap& canvas) {
  QImage& picture = view.bitmap();
  if (picture.width() != canvas.width() || picture.height() != canvas.height())
    picture = QImage(canvas.width(), canvas.height(), QImage::Format_ARGB32);
  picture.fill(kImportBackground);
  copyToImage(canvas, picture);
  view.bitmapChanged();
}

}  // namespace

std::optional<std::string> BitmapCommands::chooseFileToSave(const std::string& proposal) {
  THWJAMSaveDialogEx dialog(&window_, host_);
  setUp(dialog, state_, QStringLiteral("Save a bitmap file"));
  if (state_.OverwriteWithoutPrompt)
    dialog.Options &= ~ofOverwritePrompt;
  else
    dialog.Options |= ofOverwritePrompt;
  dialog.FileName = fromPath(proposal);
  // A bare name takes the chosen filter's extension, which then decides the kind of file.
  dialog.AddFilterExtension = true;
  if (!dialog.Execute()) return std::nullopt;
  // The proposed name keeps its bytes; a typed one that cannot be written as shown is refused.
  auto path = chosenPath(dialog.FileName, {state_.LastBMPDir}, proposal);
  if (!path) host_.showError(unwritableNameMessage(dialog.FileName));
  return path;
}

std::optional<std::string> BitmapCommands::chooseFileToOpen(const QString& title) {
  THWJAMOpenPreviewDialogEx dialog(&window_, host_);
  setUp(dialog, state_, title);
  dialog.OnPreview = [this](THWJAMOpenPreviewDialogEx& sender, const QString& ext) {
    window_.DialogPreview(sender, ext);
  };
  if (!dialog.Execute()) return std::nullopt;
  return toPath(dialog.FileName);
}

void BitmapCommands::exportCanvas() {
  if (!state_.CurrentJAM) return;
  const auto path = chooseFileToSave(withBitmapExtension(state_.CurrentFileName));
  if (!path) return;
  quarvel::exportCanvas(*state_.CurrentJAM, *path);
  // Only a written file moves the bitmap folder; a failed write has ended the command above.
  state_.LastBMPDir = directoryPart(*path);
}

void BitmapCommands::importCanvas() {
  if (!state_.CurrentJAM) return;
  THWJAM& jam = *state_.CurrentJAM;
  const auto path = chooseFileToOpen(openTitle(kCanvasWidth, jam.CanvasHeight));
  if (!path) return;
  // Before reading: the folder of a refused or unreadable file is still the one to start in.
  state_.LastBMPDir = directoryPart(*path);
  Bitmap picture;
  try {
    picture = loadCanvasImport(jam, *path);
  } catch (const ImportRefused& refused) {
    host_.showError(QString::fromStdString(refused.what()));
    return;
  }
  // Recording the step marks the document modified.
  history_.record(std::make_unique<CanvasStep>(QStringLiteral("Import Canvas"), replaceCanvas(jam, std::move(picture))));
  showNewCanvas(*window_.JAMImage32, *jam.Canvas);
  window_.DrawOverlay(state_.SelectedTexture);
}

void BitmapCommands::exportTexture() {
  if (!state_.CurrentJAM || !selectionNamesTexture(window_, state_)) return;
  const THWJAM_HEADER texture = state_.CurrentJAM->Headers[static_cast<std::size_t>(state_.SelectedTexture)];
  // Refused before a name is asked for: no file could ever be written for such a texture.
  try {
    checkTexturePictureSize(texture);
  } catch (const TextureTooLarge& refused) {
    host_.showError(QString::fromStdString(refused.what()));
    return;
  }
  const auto path = chooseFileToSave(std::to_string(texture.TextureID) + "_" + std::to_string(texture.Width) + "x" +
                                     std::to_string(texture.Height) + ".bmp");
  if (!path) return;
  state_.LastBMPDir = directoryPart(*path);
  quarvel::exportTexture(*state_.CurrentJAM, texture, *path);
}

void BitmapCommands::importTexture() {
  if (!state_.CurrentJAM || !selectionNamesTexture(window_, state_)) return;
  THWJAM& jam = *state_.CurrentJAM;
  const THWJAM_HEADER texture = jam.Headers[static_cast<std::size_t>(state_.SelectedTexture)];
  // Said before any file is chosen: whatever the file held, nothing would change.
  if (textureOffCanvas(jam, texture)) {
    host_.showInformation(QString::fromLatin1(kTextureOffCanvas));
    return;
  }
  const auto path = chooseFileToOpen(openTitle(texture.Width, texture.Height));
  if (!path) return;
  state_.LastBMPDir = directoryPart(*path);
  CanvasPatch patch;
  try {
    patch = loadTextureImport(jam, texture, *path);
  } catch (const ImportRefused& refused) {
    host_.showError(QString::fromStdString(refused.what()));
    return;
  }
  history_.record(std::make_unique<PixelsStep>(QStringLiteral("Import texture"), applyPatch(*jam.Canvas, patch)));
  // The redraw copies the new canvas into the view; no texture is drawn as selected after it.
  window_.DrawOverlay(-1);
}

}  // namespace quarvel
