#include "editor/external_edits.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <exception>

#include "editor/external_launcher.h"
#include "ui/file_name_text.h"

namespace quarvel {

namespace {

std::optional<QByteArray> contentOf(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return f.readAll();
}

}  // namespace

ExternalEdits::ExternalEdits(ExternalLauncher& launcher, QObject* parent) : QObject(parent), launcher_(&launcher) {
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &ExternalEdits::fileTouched);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &ExternalEdits::folderTouched);
}

ExternalEdits::~ExternalEdits() { endAll(); }

ExternalEdits::Watch* ExternalEdits::watchOf(int texture) {
  for (auto& [serial, watch] : watches_)
    if (watch.texture == texture) return &watch;
  return nullptr;
}

const ExternalEdits::Watch* ExternalEdits::watchOf(int texture) const {
  for (const auto& [serial, watch] : watches_)
    if (watch.texture == texture) return &watch;
  return nullptr;
}

bool ExternalEdits::isOut(int texture) const { return watchOf(texture) != nullptr; }

std::vector<int> ExternalEdits::textures() const {
  std::vector<int> out;
  for (const auto& [serial, watch] : watches_) out.push_back(watch.texture);
  std::sort(out.begin(), out.end());
  return out;
}

QString ExternalEdits::fileOf(int texture) const {
  const Watch* watch = watchOf(texture);
  return watch ? watch->file : QString();
}

QString ExternalEdits::folder() const { return folder_ ? folder_->path() : QString(); }

QString ExternalEdits::uniqueFile(const QString& name) const {
  // Files of ended watches stay until the end, and their programs may still hold them.
  const QDir dir(folder_->path());
  QString file = dir.filePath(name + QStringLiteral(".png"));
  for (int n = 2; QFileInfo::exists(file); ++n) file = dir.filePath(QStringLiteral("%1-%2.png").arg(name).arg(n));
  return file;
}

std::optional<QString> ExternalEdits::start(int texture, const QString& name,
                                            const std::function<void(const std::string&)>& write,
                                            const std::string& command) {
  if (!folder_) {
    // QTemporaryDir makes the folder readable by its owner alone.
    auto folder = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("quarvel-XXXXXX")));
    if (!folder->isValid())
      return QStringLiteral("The temporary folder could not be made: %1").arg(folder->errorString());
    folder_ = std::move(folder);
    watcher_.addPath(folder_->path());
  }
  Watch* watch = watchOf(texture);
  const QString file = watch ? watch->file : uniqueFile(name);
  try {
    write(toPath(file));
  } catch (const std::exception& e) {
    return displayText(e.what());
  }
  const auto written = contentOf(file);
  if (!written) return QStringLiteral("%1 cannot be read back.").arg(file);
  const bool isNew = watch == nullptr;
  if (isNew) {
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer] { settled(timer); });
    const int serial = nextSerial_++;
    watch = &watches_.emplace(serial, Watch{texture, file, {}, timer}).first->second;
  }
  watch->known = *written;
  rewatch(*watch);
  if (auto failure = launcher_->open(file, command)) {
    if (isNew) end(texture);
    return failure;
  }
  return std::nullopt;
}

void ExternalEdits::rewatch(const Watch& watch) {
  // A program that saves by writing a new file and renaming it over the old one ends the
  // watch on the old file; the new file of that name is watched again.
  if (!watcher_.files().contains(watch.file) && QFileInfo::exists(watch.file)) watcher_.addPath(watch.file);
}

void ExternalEdits::fileTouched(const QString& file) {
  for (auto& [serial, watch] : watches_) {
    if (watch.file != file) continue;
    rewatch(watch);
    watch.timer->start(settle_);
  }
}

void ExternalEdits::folderTouched() {
  // Something in the folder was made, renamed or removed: maybe one of the files came back.
  // Each file is read once it settles, and only new content counts.
  for (auto& [serial, watch] : watches_) {
    rewatch(watch);
    if (!watch.timer->isActive()) watch.timer->start(settle_);
  }
}

void ExternalEdits::settled(QTimer* timer) {
  for (auto& [serial, watch] : watches_) {
    if (watch.timer != timer) continue;
    rewatch(watch);
    const auto content = contentOf(watch.file);
    // A file that is gone may come back: the folder's watch sees it.
    if (!content || *content == watch.known) return;
    watch.known = *content;
    const int texture = watch.texture;
    const QString file = watch.file;
    emit fileSaved(texture, file);  // may end watches: nothing of them is used after it
    return;
  }
}

void ExternalEdits::drop(std::map<int, Watch>::iterator it) {
  Watch& watch = it->second;
  watch.timer->stop();
  watch.timer->deleteLater();
  if (watcher_.files().contains(watch.file)) watcher_.removePath(watch.file);
  watches_.erase(it);
}

void ExternalEdits::end(int texture) {
  for (auto it = watches_.begin(); it != watches_.end(); ++it) {
    if (it->second.texture == texture) {
      drop(it);
      return;
    }
  }
}

void ExternalEdits::endAll() {
  while (!watches_.empty()) drop(watches_.begin());
}

void ExternalEdits::textureInserted(int index) {
  for (auto& [serial, watch] : watches_)
    if (watch.texture >= index) ++watch.texture;
}

void ExternalEdits::textureRemoved(int index) {
  end(index);
  for (auto& [serial, watch] : watches_)
    if (watch.texture > index) --watch.texture;
}

}  // namespace quarvel
