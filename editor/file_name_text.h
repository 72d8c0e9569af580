// File names are the system's bytes. Qt's file dialogs take and give them through the file name
// encoding, so a name that is not UTF-8 makes the round trip unchanged.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>

namespace quarvel {

inline QString fromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
inline std::string toPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace quarvel
