/*
 * Puts the shell's recently-used entries into a menu, right before a given action, and rebuilds
 * them whenever the shell reports that the list changed. Each item's click hands its entry's file
 * to onChoose.
 */
#include "editor/recent_files_menu.h"

#include <QAction>
#include <QMenu>

#include "ui/error_handler.h"
#include "ui/file_name_text.h"
#include "shell/shell_services.h"

namespace quarvel {

RecentFilesMenu::RecentFilesMenu(QMenu& menu, QAction& before, ShellServices& shell,
                                 std::function<void(const std::string&)> onChoose)
    : QObject(&menu), menu_(menu), before_(before), shell_(shell), onChoose_(std::move(onChoose)) {
  // The shell holds this callback; the destructor clears it again, so no change reaches a
  // destroyed menu.
  shell_.setRecentFilesChanged([this] { rebuild(); });
  rebuild();
}

RecentFilesMenu::~RecentFilesMenu() { shell_.setRecentFilesChanged(nullptr); }

void RecentFilesMenu::rebuild() {
  // deleteLater, not delete: the list may change while an item's triggered slot is still running,
  // and that action must outlive its own signal.
  for (QAction* a : actions_) {
    menu_.removeAction(a);
    a->deleteLater();
  }
  actions_.clear();
  const std::vector<std::string> entries = shell_.recentFiles();
  // An empty list leaves no separator behind either.
  if (entries.empty()) return;
  auto* lead = new QAction(this);
  lead->setSeparator(true);
  menu_.insertAction(&before_, lead);
  actions_.push_back(lead);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto* a = new QAction(displayText(shell_.recentFileCaption(i)), this);
    a->setObjectName(QStringLiteral("MRUItem%1").arg(i));
    a->setStatusTip(displayText(entries[i]));
    menu_.insertAction(&before_, a);
    actions_.push_back(a);
    // i is the entry's position when the menu was built; every change rebuilds the items, so the
    // positions stay in step with the list.
    connect(a, &QAction::triggered, this, [this, i] { runGuarded([this, i] { onChoose_(shell_.takeRecentFile(i)); }); });
  }
}

}  // namespace quarvel
