// The main window's drop target: takes local files offered for copying or linking (a move is
// never taken) and hands them on as the system's bytes.
#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace quarvel {

class DropTarget : public QObject {
  Q_OBJECT
 public:
  using DropHandler = std::function<void(const std::vector<std::string>& files)>;

  // Registers window as the target; the files of each accepted drop go to onDrop.
  DropTarget(QWidget& window, DropHandler onDrop);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  DropHandler onDrop_;
};

}  // namespace quarvel
