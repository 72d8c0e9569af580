// File names are the system's bytes. Qt's file dialogs take and give them through the file name
// encoding, so a name that is not UTF-8 makes the round trip unchanged.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "platform/utf8.h"

namespace quarvel {

inline QString fromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
inline std::string toPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// What is shown of file names and the texts that carry them: a name that is not UTF-8 still
// reads sensibly.
inline QString displayText(const std::string& text) { return QString::fromStdString(readableText(text)); }

// The system's bytes for a path chosen in a file dialog. The dialog shows names decoded, bytes
// that are not UTF-8 as U+FFFD, so encoding its text again would name another file. Each
// component that reads as the same component of one of the given folders (at the same place,
// below the same bytes), or as the proposed name (the last component), gets those bytes back.
// Any other component must encode to bytes that decode to it again, and one holding U+FFFD
// only stands for an entry that exists with those bytes. Nothing when a component fails: the
// name cannot be written as shown.
std::optional<std::string> chosenPath(const QString& chosen, const std::vector<std::string>& folders,
                                      const std::string& proposedName);

// The refusal of a chosen name that chosenPath cannot turn into bytes.
QString unwritableNameMessage(const QString& chosen);

}  // namespace quarvel
