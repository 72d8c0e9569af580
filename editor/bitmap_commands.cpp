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
// chosen name ends in ".png" (image/bitmap_file.h); a name typed without an extension gets
// the chosen filter's first.
const QString kBitmapFilter = QStringLiteral("Bitmap Files|*.BMP|PNG images|*.png|All files|*.*");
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

// How 24-bit pictures reach the canvas's colours: the Edit menu's choice.
ColorReduction reductionOf(const EditorOptions& options) {
  return options.DitherPictures ? ColorReduction::Dither : ColorReduction::Plain;
}

}  // namespace

std::optional<std::string> BitmapCommands::chooseFileToSave(const std::string& proposal) {
  THWJAMSaveDialogEx dialog(context_.dialogParent(), host_);
  setUp(dialog, options_, QStringLiteral("Save a bitmap file"));
  if (options_.OverwriteWithoutPrompt)
    dialog.Options &= ~ofOverwritePrompt;
  else
    dialog.Options |= ofOverwritePrompt;
  dialog.FileName = fromPath(proposal);
  // A bare name takes the chosen filter's extension, which then decides the kind of file.
  dialog.AddFilterExtension = true;
  if (!dialog.Execute()) return std::nullopt;
  // The proposed name keeps its bytes; a typed one that cannot be written as shown is refused.
  auto path = chosenPath(dialog.FileName, {options_.LastBMPDir}, proposal);
  if (!path) host_.showError(unwritableNameMessage(dialog.FileName));
  return path;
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
    picture = loadCanvasImport(jam, *path, reductionOf(options_));
  } catch (const ImportRefused& refused) {
    host_.showError(QString::fromStdString(refused.what()));
    return;
  }
  document_.push(std::make_unique<CanvasCommand>(QStringLiteral("Import Canvas"), std::move(picture)));
}

void BitmapCommands::exportTexture() {
  if (!document_.jam() || !selectionNamesTexture()) return;
  const THWJAM_HEADER texture = document_.jam()->Headers[static_cast<std::size_t>(document_.SelectedTexture())];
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
  options_.LastBMPDir = directoryPart(*path);
  quarvel::exportTexture(*document_.jam(), texture, *path);
}

void BitmapCommands::importTexture() {
  if (!document_.jam() || !selectionNamesTexture()) return;
  const THWJAM& jam = *document_.jam();
  const THWJAM_HEADER texture = jam.Headers[static_cast<std::size_t>(document_.SelectedTexture())];
  // Said before any file is chosen: whatever the file held, nothing would change.
  if (textureOffCanvas(jam, texture)) {
    host_.showInformation(QString::fromLatin1(kTextureOffCanvas));
    return;
  }
  const auto path = chooseFileToOpen(openTitle(texture.Width, texture.Height));
  if (!path) return;
  options_.LastBMPDir = directoryPart(*path);
  CanvasPatch patch;
  try {
    patch = loadTextureImport(jam, texture, *path, reductionOf(options_));
  } catch (const ImportRefused& refused) {
    host_.showError(QString::fromStdString(refused.what()));
    return;
  }
  document_.push(std::make_unique<PixelsCommand>(QStringLiteral("Import texture"), std::move(patch)));
}

}  // namespace quarvel
