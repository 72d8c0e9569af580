#include "editor/bitmap_commands.h"

#include <QImage>
#include <memory>
#include <utility>

#include "dialogs/HWJAMPreviewEx.h"
#include "document/document_commands.h"
#include "editor/Quarvel2Global.h"
#include "ui/file_name_text.h"
#include "ui/modal_host.h"
#include "jam/bitmap_exchange.h"
#include "platform/file_io.h"

namespace quarvel {

namespace {

// Bitmaps stay the first kind and the default. An export is written as a PNG exactly when the
// chosen name ends in ".png" (image/bitmap_file.h), whichever filter is chosen.
const QString kBitmapFilter = QStringLiteral("Bitmap Files|*.BMP|PNG images|*.png|All files|*.*");
QString openTitle(int width, int height) {
  return QStringLiteral("Open a bitmap file (%1 x %2)").arg(width).arg(height);
}

// The file name without its folder, its extension (from the last dot) made ".bmp" or added.
QString withBitmapExtension(const std::string& path) {
  std::string name = fileNamePart(path);
  if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  return fromPath(name + ".bmp");
}

void setUp(THWJAMOpenDialogEx& dialog, const Quarvel2Global& state, const QString& title) {
  dialog.InitialDir = fromPath(state.LastBMPDir);
  dialog.Options = kDefaultDialogOptions & ~(ofShowHelp | ofEnableSizing);
  dialog.Filter = kBitmapFilter;
  dialog.Title = title;
  dialog.ShowPlacesBar = state.ShowPlacesBar;
}

}  // namespace

std::optional<std::string> BitmapCommands::chooseFileToSave(const QString& proposal) {
  THWJAMSaveDialogEx dialog(context_.dialogParent(), host_);
  setUp(dialog, options_, QStringLiteral("Save a bitmap file"));
  if (options_.OverwriteWithoutPrompt)
    dialog.Options &= ~ofOverwritePrompt;
  else
    dialog.Options |= ofOverwritePrompt;
  dialog.FileName = proposal;
  if (!dialog.Execute()) return std::nullopt;
  return toPath(dialog.FileName);
}

std::optional<std::string> BitmapCommands::chooseFileToOpen(const QString& title) {
  THWJAMOpenPreviewDialogEx dialog(context_.dialogParent(), host_);
  setUp(dialog, options_, title);
  dialog.OnPreview = [this](THWJAMOpenPreviewDialogEx& sender, const QString& ext) {
    context_.showPreview(sender, ext);
  };
  if (!dialog.Execute()) return std::nullopt;
  return toPath(dialog.FileName);
}

void BitmapCommands::exportCanvas() {
  if (!document_.jam()) return;
  const auto path = chooseFileToSave(withBitmapExtension(document_.CurrentFileName()));
  if (!path) return;
  quarvel::exportCanvas(*document_.jam(), *path);
  // Only a written file moves the bitmap folder; a failed write has ended the command above.
  options_.LastBMPDir = directoryPart(*path);
}

void BitmapCommands::importCanvas() {
  if (!document_.jam()) return;
  const THWJAM& jam = *document_.jam();
  const auto path = chooseFileToOpen(openTitle(kCanvasWidth, jam.CanvasHeight));
  if (!path) return;
  // Before reading: the folder of a refused or unreadable file is still the one to start in.
  options_.LastBMPDir = directoryPart(*path);
  Bitmap picture;
  try {
    picture = loadCanvasImport(jam, *path);
  } catch (const ImportRefused& refused) {
    host_.showError(QString::fromStdString(refused.what()));
    return;
  }
  document_.push(std::make_unique<CanvasCommand>(QStringLiteral("Import Canvas"), std::move(picture)));
}

void BitmapCommands::exportTexture() {
  if (!document_.jam() || !selectionNamesTexture()) return;
  const THWJAM_HEADER texture = document_.jam()->Headers[static_cast<std::size_t>(document_.SelectedTexture())];
  const auto path = chooseFileToSave(
      QStringLiteral("%1_%2x%3.bmp").arg(texture.TextureID).arg(texture.Width).arg(texture.Height));
  if (!path) return;
  options_.LastBMPDir = directoryPart(*path);
  quarvel::exportTexture(*document_.jam(), texture, *path);
}

void BitmapCommands::importTexture() {
  if (!document_.jam() || !selectionNamesTexture()) return;
  const THWJAM& jam = *document_.jam();
  const THWJAM_HEADER texture = jam.Headers[static_cast<std::size_t>(document_.SelectedTexture())];
  const auto path = chooseFileToOpen(openTitle(texture.Width, texture.Height));
  if (!path) return;
  options_.LastBMPDir = directoryPart(*path);
  CanvasPatch patch;
  try {
    patch = loadTextureImport(jam, texture, *path);
  } catch (const ImportRefused& refused) {
    host_.showError(QString::fromStdString(refused.what()));
    return;
  }
  document_.push(std::make_unique<PixelsCommand>(QStringLiteral("Import texture"), std::move(patch)));
}

}  // namespace quarvel
