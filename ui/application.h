// The application's title: the task-bar text, the main window's caption and the caption of the
// default error handler's box. One per process. Beside it, the about box's texts, which share
// the product title with it.
#pragma once

#include <QString>

namespace quarvel {

QString applicationTitle();
void setApplicationTitle(const QString& title);

// The translatable title text of the editor, the product title.
QString titleText();

// The about box's texts.
QString aboutTitleSuffix();  // ": A GP3 HW JAM Editor"
QString aboutAuthor();       // "Author : " and the author's name
QString aboutVersion();      // "Version : " and the version, a comma, a blank and the release date
// Four names each, separated by a line feed and a carriage return, in this order.
QString aboutThanks1();
QString aboutThanks2();
// What separates the names of a thanks list.
inline const QString kThanksSeparator = QStringLiteral("\n\r");

}  // namespace quarvel
