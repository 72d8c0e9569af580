/*
 * Opens file with the desktop's handler for it when command is empty. Otherwise it splits command
 * into words, takes the first as the program, appends file as the last argument and starts it
 * detached. It returns no value on success and a message otherwise.
 */
#include "editor/external_launcher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace quarvel {

std::optional<QString> ExternalLauncher::open(const QString& file, const std::string& command) {
  if (command.empty()) {
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(file))) return std::nullopt;
    return QStringLiteral("The desktop has no program for PNG images.");
  }
  QStringList words = QProcess::splitCommand(QString::fromStdString(command));
  // A command of only blanks splits into no words.
  if (words.isEmpty()) return QStringLiteral("The picture program's command is empty.");
  QProcess process;
  process.setProgram(words.takeFirst());
  words.append(file);
  process.setArguments(words);
  // Detached: the program outlives the editor and is never waited for.
  if (process.startDetached()) return std::nullopt;
  return process.errorString();
}

}  // namespace quarvel
