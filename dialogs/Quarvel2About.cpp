#include "dialogs/Quarvel2About.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "ui/application.h"
#include "ui/icons.h"

namespace quarvel {

namespace {

QLabel* fixedLabel(QWidget* parent, const char* name, QRect geometry) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setGeometry(geometry);
  return label;
}

// A list's names, one per line. Qt's labels break lines at the line feed alone and would show the
// carriage return as a blank at the start of every following line.
QString linesOf(const QString& list) { return list.split(kThanksSeparator).join(QLatin1Char('\n')); }

}  // namespace

TFQuarvel2About::TFQuarvel2About(QWidget* parent)
    : FixedDialog(parent, QStringLiteral("FQuarvel2About"), QStringLiteral("About"), {290, 194}) {

  FAppIcon = new QLabel(this);
  FAppIcon->setObjectName(QStringLiteral("FAppIcon"));
  FAppIcon->setGeometry(8, 6, 64, 64);
  FAppIcon->setScaledContents(true);
  LTitle = fixedLabel(this, "LTitle", {84, 8, 200, 13});
  LAuthor = fixedLabel(this, "LAuthor", {84, 32, 200, 13});
  LVersion = fixedLabel(this, "LVersion", {84, 56, 200, 13});

  GBThanks = new QGroupBox(QStringLiteral(" Thanks to: "), this);
  GBThanks->setObjectName(QStringLiteral("GBThanks"));
  GBThanks->setGeometry(4, 80, 281, 81);
  PThanks = new QFrame(GBThanks);
  PThanks->setObjectName(QStringLiteral("PThanks"));
  PThanks->setFrameStyle(QFrame::NoFrame);
  PThanks->setGeometry(2, 15, 277, 64);
  // Disabled so its labels take no input; the names still read in the normal text colour.
  PThanks->setEnabled(false);
  QPalette palette = PThanks->palette();
  palette.setColor(QPalette::Disabled, QPalette::WindowText, palette.color(QPalette::Active, QPalette::WindowText));
  PThanks->setPalette(palette);
  LThanks1 = fixedLabel(PThanks, "LThanks1", {12, 4, 128, 53});
  LThanks2 = fixedLabel(PThanks, "LThanks2", {140, 4, 128, 53});

  BOK = new QPushButton(QStringLiteral("OK"), this);
  BOK->setObjectName(QStringLiteral("BOK"));
  BOK->setGeometry(208, 168, 75, 21);
  BOK->setDefault(true);
  BOK->setFocus();
  connect(BOK, &QPushButton::clicked, this, [this] { BOKClick(); });

  FormCreate();
  fitFont();
}

void TFQuarvel2About::FormCreate() {
  // Magenta pixels of the picture show the dialog's background.
  QPixmap picture = QPixmap::fromImage(applicationPicture());
  picture.setMask(picture.createMaskFromColor(QColor::fromRgb(kPictureTransparent), Qt::MaskInColor));
  FAppIcon->setPixmap(picture);
  LTitle->setText(titleText() + aboutTitleSuffix());
  LAuthor->setText(aboutAuthor());
  LVersion->setText(aboutVersion());
  LThanks1->setText(linesOf(aboutThanks1()));
  LThanks2->setText(linesOf(aboutThanks2()));
}

void TFQuarvel2About::BOKClick() { accept(); }

}  // namespace quarvel
