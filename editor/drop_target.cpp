/*
 * Accepts drops of local files onto a window. The constructor installs this object as an event
 * filter on the window. The filter accepts each drag enter, move and drop event only when the data
 * holds at least one local file URL and the source offers a copy or link action. On an accepted
 * drop, the paths go to the handler as raw bytes.
 */
#include "editor/drop_target.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace quarvel {

namespace {

// A file's path is taken from the URL's percent-encoded bytes, so a name that is not UTF-8
// arrives unchanged.
std::vector<std::string> droppedFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile())
      files.push_back(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
  return files;
}

bool acceptDrop(QDropEvent* event) {
  if (droppedFiles(event->mimeData()).empty()) return false;
  const Qt::DropActions offered = event->possibleActions();
  // Copy wins when both are offered; a drop offering only a move is refused.
  if (offered & Qt::CopyAction)
    event->setDropAction(Qt::CopyAction);
  else if (offered & Qt::LinkAction)
    event->setDropAction(Qt::LinkAction);
  else
    return false;
  event->accept();
  return true;
}

}  // namespace

// The window becomes the parent, so Qt deletes this object with it.
DropTarget::DropTarget(QWidget& window, DropHandler onDrop) : QObject(&window), onDrop_(std::move(onDrop)) {
  window.setAcceptDrops(true);
  window.installEventFilter(this);
}

bool DropTarget::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!acceptDrop(drop)) {
        drop->ignore();
        // A refused event is still consumed, so the window's own handling never sees it.
        return true;
      }
      // Enter and move only set the action; the files are read again and handed over on the drop
      // alone.
      if (event->type() == QEvent::Drop) onDrop_(droppedFiles(drop->mimeData()));
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace quarvel
