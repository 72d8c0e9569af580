// Textures out for editing in the user's paint program. Each one is a PNG file in a private
// temporary folder, watched until its texture goes, another document opens or the editor ends;
// the folder and its files are removed with this object. Every time a file's content changes
// (saved in place, or replaced by a new file of the same name, as many programs save),
// fileSaved() names the texture, once the writing has settled.
//
// Textures are known by their index in the table: inserting and removing textures moves the
// indexes along, and a removed texture's watch ends.
#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace quarvel {

class ExternalLauncher;

class ExternalEdits : public QObject {
  Q_OBJECT
 public:
  // Milliseconds a file must stay unchanged before it is read: programs write a file in
  // several steps.
  static constexpr int kSettleMilliseconds = 250;

  explicit ExternalEdits(ExternalLauncher& launcher, QObject* parent = nullptr);
  ~ExternalEdits() override;

  // Another launcher from now on (tests put a recorder here).
  void setLauncher(ExternalLauncher& launcher) { launcher_ = &launcher; }

  // Puts texture out for editing: write(path) writes its picture to a PNG file named after
  // name (made unique in the folder), which is then watched and opened with command (see
  // ExternalLauncher). A texture already out gets its file written again and opened again.
  // Nothing on success; else why (the folder or the file could not be made, or the program
  // not started) and the texture is not out. write reports failure by throwing.
  std::optional<QString> start(int texture, const QString& name, const std::function<void(const std::string&)>& write,
                               const std::string& command);

  bool isOut(int texture) const;
  // The textures out, ascending.
  std::vector<int> textures() const;
  // The file of a texture out, or empty.
  QString fileOf(int texture) const;
  // The folder holding the files (empty before the first start).
  QString folder() const;

  // Ends one watch, or all of them (the files stay until this object goes).
  void end(int texture);
  void endAll();

  // Follows the table: a texture inserted at index moves those from there up by one; a removed
  // one ends its watch and moves those above it down.
  void textureInserted(int index);
  void textureRemoved(int index);

  // Another settle time, for tests.
  void setSettleTime(int milliseconds) { settle_ = milliseconds; }

 signals:
  // The file of texture holds new content.
  void fileSaved(int texture, const QString& file);

 private:
  struct Watch {
    int texture;
    QString file;
    QByteArray known;  // the content last written or reported
    QTimer* timer;
  };

  Watch* watchOf(int texture);
  const Watch* watchOf(int texture) const;
  QString uniqueFile(const QString& name) const;
  void fileTouched(const QString& file);
  void folderTouched();
  void rewatch(const Watch& watch);
  void settled(QTimer* timer);
  void drop(std::map<int, Watch>::iterator it);

  ExternalLauncher* launcher_;
  std::unique_ptr<QTemporaryDir> folder_;
  QFileSystemWatcher watcher_;
  std::map<int, Watch> watches_;  // by a serial number that stays while indexes move
  int nextSerial_ = 0;
  int settle_ = kSettleMilliseconds;
};

}  // namespace quarvel
