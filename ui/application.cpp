/*
 * Keeps the process-wide application title in a function-local static behind a getter and setter,
 * and builds the about box's texts, each passed through Qt translation.
 */
#include "ui/application.h"

#include <QCoreApplication>

namespace quarvel {

namespace {
QString& title() {
  static QString t;
  return t;
}

// Every text shares the "Quarvel" translation context, so translations must be filed under it.
QString tr(const char* text) { return QCoreApplication::translate("Quarvel", text); }
}  // namespace

QString applicationTitle() { return title(); }
void setApplicationTitle(const QString& t) { title() = t; }

QString titleText() { return tr("Quarvel2000"); }

QString aboutTitleSuffix() { return tr(": A GP3 HW JAM Editor"); }

QString aboutAuthor() { return tr("Author : The Quarvel developers"); }

QString aboutVersion() {
  // The build-time macros fill the placeholders after translation, so a translated text must keep
  // %1 and %2.
  return tr("Version : %1, %2").arg(QStringLiteral(QUARVEL_VERSION), QStringLiteral(QUARVEL_RELEASE_DATE));
}

// Free projects the editor is built with.
QString aboutThanks1() { return tr("Qt\n\rCMake\n\rNinja\n\rGCC"); }
QString aboutThanks2() { return tr("GoogleTest\n\rGoogle Benchmark\n\rLLVM libFuzzer\n\rccache"); }

}  // namespace quarvel
