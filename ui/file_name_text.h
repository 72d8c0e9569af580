// File names are the system's bytes. Qt's file dialogs take and give them through the file name
// encoding, so a name that is not UTF-8 makes the round trip unchanged.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>

#include "platform/utf8.h"

namespace quarvel {

inline QString fromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
inline std::string toPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// What is shown of file names and the texts that carry them: a name that is not UTF-8 still
// reads sensibly.
inline QString displayText(const std::string& text) { return QString::fromStdString(readableText(text)); }

}  // namespace quarvel
