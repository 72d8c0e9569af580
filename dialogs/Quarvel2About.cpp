#include "dialogs/Quarvel2About.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "ui/application.h"
#include "ui/icons.h"

namespace quarvel {

namespace {

QLabel* textLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// A list's names, one per line. Qt's labels break lines at the line feed alone and would show the
// carriage return as a blank at the start of every following line.
QString linesOf(const QString& list) { return list.split(kThanksSeparator).join(QLatin1Char('\n')); }

}  // namespace

TFQuarvel2About::TFQuarvel2About(QWidget* parent)
    : FixedDialog(parent, QStringLiteral("FQuarvel2About"), QStringLiteral("About"), {290, 194}) {
  // As drawn: the picture and three lines of text, the thanks box below, OK at the bottom right.
  FAppIcon = control(new QLabel(this), {64, 64});
  FAppIcon->setObjectName(QStringLiteral("FAppIcon"));
  FAppIcon->setScaledContents(true);
  LTitle = control(textLabel(this, "LTitle"), {200, 13});
  LAuthor = control(textLabel(this, "LAuthor"), {200, 13});
  LVersion = control(textLabel(this, "LVersion"), {200, 13});

  GBThanks = container(new QGroupBox(QStringLiteral(" Thanks to: "), this), {281, 81});
  GBThanks->setObjectName(QStringLiteral("GBThanks"));
  // Filling the box inside its frame; the thanks keep their drawn place in it.
  PThanks = new QFrame(GBThanks);
  PThanks->setObjectName(QStringLiteral("PThanks"));
  PThanks->setFrameStyle(QFrame::NoFrame);
  // Disabled so its labels take no input; the names still read in the normal text colour.
  PThanks->setEnabled(false);
  QPalette palette = PThanks->palette();
  palette.setColor(QPalette::Disabled, QPalette::WindowText, palette.color(QPalette::Active, QPalette::WindowText));
  PThanks->setPalette(palette);
  LThanks1 = control(textLabel(PThanks, "LThanks1"), {128, 53});
  LThanks2 = control(textLabel(PThanks, "LThanks2"), {128, 53});

  BOK = control(new QPushButton(QStringLiteral("OK"), this), {75, 21});
  BOK->setObjectName(QStringLiteral("BOK"));
  BOK->setDefault(true);
  BOK->setFocus();
  connect(BOK, &QPushButton::clicked, this, [this] { BOKClick(); });

  auto* texts = new QVBoxLayout;
  texts->setSpacing(scaled(11));
  texts->addSpacing(scaled(2));
  for (QLabel* label : {LTitle, LAuthor, LVersion}) texts->addWidget(label);
  texts->addStretch();
  auto* head = new QHBoxLayout;
  head->setSpacing(0);
  head->addSpacing(scaled(4));
  head->addWidget(FAppIcon, 0, Qt::AlignTop);
  head->addSpacing(scaled(12));
  head->addLayout(texts);
  head->addStretch();

  auto* columns = new QHBoxLayout(PThanks);
  columns->setSpacing(0);
  columns->addWidget(LThanks1, 0, Qt::AlignTop);
  columns->addWidget(LThanks2, 0, Qt::AlignTop);
  columns->addStretch();
  auto* thanks = new QVBoxLayout(GBThanks);
  boxMargins(GBThanks, thanks, {2, 15, 2, 2}, columns, {12, 4, 9, 7});
  thanks->addWidget(PThanks);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(0);
  buttons->addStretch();
  buttons->addWidget(BOK);
  buttons->addSpacing(scaled(2));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(scaled(QMargins(4, 6, 5, 5)));
  column->setSpacing(0);
  column->addLayout(head);
  column->addSpacing(scaled(10));
  column->addWidget(GBThanks);
  column->addSpacing(scaled(7));
  column->addLayout(buttons);

  FormCreate();
  finishLayout(column);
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
