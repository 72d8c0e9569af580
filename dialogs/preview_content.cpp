#include "dialogs/preview_content.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>

#include "dialogs/HWJAMPreviewEx.h"
#include "ui/bitmap_image.h"
#include "jam/hwjam.h"
#include "image/bitmap_file.h"

namespace quarvel {

namespace {

bool previewJam(THWJAMOpenPreviewDialogEx& sender, ErrorReporter& reporter) {
  // A temporary document, released on every way out, also when the loader raises.
  THWJAM jam(reporter);
  if (!jam.LoadFromFile(QFile::encodeName(sender.FileName).toStdString())) return false;

  sender.InfoMemo->clear();
  if (jam.Canvas) sender.setPreviewPicture(toQImage(*jam.Canvas));
  sender.InfoPanel->setText(QStringLiteral("Number of textures : ") + QString::number(jam.TextureCount));
  sender.InfoMemo->appendPlainText(QStringLiteral("Canvas height : ") + QString::number(jam.CanvasHeight));
  QStringList ids;
  for (const THWJAM_HEADER& h : jam.Headers) ids << QString::number(h.TextureID);
  sender.InfoMemo->appendPlainText(QStringLiteral("Texture IDs : ") + ids.join(QStringLiteral(", ")));
  return true;
}

// A bitmap or PNG file, captioned after its name's kind.
bool previewBitmap(THWJAMOpenPreviewDialogEx& sender, const QString& caption) {
  // A file that is no readable picture simply gets no preview.
  try {
    const LoadedBitmap loaded = loadBitmapFile(QFile::encodeName(sender.FileName).toStdString());
    sender.setPreviewPicture(toQImage(loaded.bitmap));
    sender.InfoPanel->setText(caption);
    sender.InfoMemo->clear();
    sender.InfoMemo->appendPlainText(QStringLiteral("Width  : ") + QString::number(loaded.info.width));
    sender.InfoMemo->appendPlainText(QStringLiteral("Height : ") + QString::number(loaded.info.height));
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

void previewFile(THWJAMOpenPreviewDialogEx& sender, const QString& ext, bool disableJamPreview,
                 ErrorReporter& reporter) {
  if (disableJamPreview) return;

  bool made = false;
  if (ext == QLatin1String(".jam"))
    made = previewJam(sender, reporter);
  else if (ext == QLatin1String(".bmp"))
    made = previewBitmap(sender, QStringLiteral("Bitmap file"));
  else if (ext == QLatin1String(".png"))
    made = previewBitmap(sender, QStringLiteral("PNG image"));

  if (!made) {
    sender.InfoPanel->setText(QStringLiteral("Number of textures : "));
    sender.InfoMemo->clear();
  }
}

}  // namespace quarvel
