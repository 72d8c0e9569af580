// The application's title: the task-bar text, the main window's caption and the caption of the
// default error handler's box. One per process.
#pragma once

#include <QString>

namespace quarvel {

QString applicationTitle();
void setApplicationTitle(const QString& title);

// The translatable title text of the editor.
QString titleText();

}  // namespace quarvel
