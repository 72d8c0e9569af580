// The recently-used entries of the File menu: a separator and one item per entry, from the top of
// the list, right before a given item; rebuilt whenever the list changes.
#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace quarvel {

class ShellServices;

class RecentFilesMenu : public QObject {
  Q_OBJECT
 public:
  // onChoose gets the chosen entry's file, which the list has already taken out.
  RecentFilesMenu(QMenu& menu, QAction& before, ShellServices& shell, std::function<void(const std::string&)> onChoose);
  ~RecentFilesMenu() override;

 private:
  void rebuild();

  QMenu& menu_;
  QAction& before_;
  ShellServices& shell_;
  std::function<void(const std::string&)> onChoose_;
  std::vector<QAction*> actions_;
};

}  // namespace quarvel
