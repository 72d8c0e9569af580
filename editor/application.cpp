/*
 * Holds one title string per process, set and read through two functions, and supplies the
 * translatable editor title text.
 */
#include "editor/application.h"

#include <QCoreApplication>

namespace quarvel {

namespace {
QString& title() {
  // A function-local static is built on the first call, so the title exists even when read from
  // another static's initializer.
  static QString t;
  return t;
}
}  // namespace

QString applicationTitle() { return title(); }
void setApplicationTitle(const QString& t) { title() = t; }

QString titleText() { return QCoreApplication::translate("Quarvel", "Quarvel2000"); }

}  // namespace quarvel
