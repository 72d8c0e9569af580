#include "dialogs/preview_content.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>
#include <exception>
#include <string>
#include <vector>

#include "dialogs/HWJAMPreviewEx.h"
#include "ui/bitmap_image.h"
#include "jam/hwjam.h"
#include "image/bitmap_file.h"
#include "platform/utf8.h"

namespace quarvel {

namespace {

// Keeps what the loader would have shown in boxes.
class KeptMessages : public ErrorReporter {
 public:
  void showError(const std::string& message) override { messages.push_back(message); }
  std::vector<std::string> messages;
};

QString shown(const std::string& text) { return QString::fromStdString(readableText(text)); }

// Why a file has no preview, from what the loader said or raised.
QString reasonText(const std::vector<std::string>& messages) {
  QStringList lines;
  for (const std::string& m : messages) lines << shown(m);
  return lines.isEmpty() ? QStringLiteral("The file cannot be read.") : lines.join(QLatin1Char('\n'));
}

QString raisedText(std::exception_ptr e) {
  try {
    std::rethrow_exception(std::move(e));
  } catch (const std::exception& ex) {
    return shown(ex.what());
  } catch (...) {
    return QStringLiteral("The file cannot be read.");
  }
}

// The no-preview state with the reason where the texture count would be.
void showReason(THWJAMOpenPreviewDialogEx& sender, const QString& reason) {
  sender.setPreviewPicture(QImage());
  sender.InfoPanel->setText(reason);
  sender.InfoPanel->setToolTip(reason);
  sender.InfoMemo->clear();
}

void previewJam(THWJAMOpenPreviewDialogEx& sender) {
  KeptMessages kept;
  // A temporary document, released on every way out, also when the loader raises.
  THWJAM jam(kept);
  bool loaded = false;
  try {
    loaded = jam.LoadFromFile(QFile::encodeName(sender.FileName).toStdString());
  } catch (...) {
    kept.messages.push_back(raisedText(std::current_exception()).toStdString());
  }
  if (!loaded) {
    showReason(sender, reasonText(kept.messages));
    return;
  }

  sender.InfoMemo->clear();
  if (jam.Canvas) sender.setPreviewPicture(toQImage(*jam.Canvas));
  sender.InfoPanel->setText(QStringLiteral("Number of textures : ") + QString::number(jam.TextureCount));
  sender.InfoMemo->appendPlainText(QStringLiteral("Canvas height : ") + QString::number(jam.CanvasHeight));
  QStringList ids;
  for (const THWJAM_HEADER& h : jam.Headers) ids << QString::number(h.TextureID);
  sender.InfoMemo->appendPlainText(QStringLiteral("Texture IDs : ") + ids.join(QStringLiteral(", ")));
  for (const std::string& m : kept.messages) sender.InfoMemo->appendPlainText(shown(m));
}

// A bitmap or PNG file, captioned after its name's kind.
void previewBitmap(THWJAMOpenPreviewDialogEx& sender, const QString& caption) {
  try {
    const LoadedBitmap loaded = loadBitmapFile(QFile::encodeName(sender.FileName).toStdString());
    sender.setPreviewPicture(toQImage(loaded.bitmap));
    sender.InfoPanel->setText(caption);
    sender.InfoMemo->clear();
    sender.InfoMemo->appendPlainText(QStringLiteral("Width  : ") + QString::number(loaded.info.width));
    sender.InfoMemo->appendPlainText(QStringLiteral("Height : ") + QString::number(loaded.info.height));
  } catch (...) {
    showReason(sender, raisedText(std::current_exception()));
  }
}

}  // namespace

void previewFile(THWJAMOpenPreviewDialogEx& sender, const QString& ext, bool disableJamPreview) {
  if (disableJamPreview) return;
  try {
    if (ext == QLatin1String(".jam")) {
      previewJam(sender);
    } else if (ext == QLatin1String(".bmp")) {
      previewBitmap(sender, QStringLiteral("Bitmap file"));
    } else if (ext == QLatin1String(".png")) {
      previewBitmap(sender, QStringLiteral("PNG image"));
    } else {
      sender.InfoPanel->setText(QStringLiteral("Number of textures : "));
      sender.InfoMemo->clear();
    }
  } catch (...) {
    // Even drawing the pane (a picture too large for memory) only ends this preview.
    showReason(sender, raisedText(std::current_exception()));
  }
}

}  // namespace quarvel
