#include "dialogs/Quarvel2TextureProperties.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <algorithm>
#include <array>
#include <optional>
#include <tuple>

#include "jam/document_edits.h"
#include "ui/application.h"
#include "ui/error_handler.h"
#include "ui/icons.h"
#include "ui/modal_host.h"
#include "platform/integer_text.h"

namespace quarvel {

namespace {

constexpr int kCanvasWidthLimit = 256;

struct FlagBoxSpec {
  int bit;
  const char* caption;
};

// Two columns of eight, the low byte's bits on the left.
constexpr std::array<FlagBoxSpec, 16> kFlagBoxes{{
    {0x0001, "0x0001"},
    {0x0002, "0x0002"},
    {0x0004, "0x0004"},
    {0x0008, "Transparent"},
    {0x0010, "Multipart texture ??"},
    {0x0020, "Multipart texture ??"},
    {0x0040, "0x0040"},
    {0x0080, "0x0080"},
    {0x0100, "Non-standard height"},
    {0x0200, "Non-standard width"},
    {0x0400, "0x0400"},
    {0x0800, "0x0800"},
    {0x1000, "0x1000"},
    {0x2000, "0x2000"},
    {0x4000, "0x4000"},
    {0x8000, "0x8000"},
}};

QString flagBoxName(int bit) { return QStringLiteral("CB") + QString::number(bit); }

std::optional<std::int32_t> valueOf(const QLineEdit* edit) { return textToInteger(edit->text().toStdString()); }

// The row of a group box's frame top line: the first row the style draws of the frame alone, in
// the middle column.
int frameTopLine(const QGroupBox& box) {
  QStyleOptionGroupBox option;
  option.initFrom(&box);
  option.text = box.title();
  option.textAlignment = box.alignment();
  option.lineWidth = 1;
  option.midLineWidth = 0;
  option.subControls = QStyle::SC_GroupBoxFrame;
  option.activeSubControls = QStyle::SC_None;
  QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    box.style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, &box);
  }
  const int column = image.width() / 2;
  for (int y = 0; y < image.height(); ++y)
    if (qAlpha(image.pixel(column, y)) != 0) return y;
  return 0;
}

QLabel* newLabel(QWidget* parent, const char* name, const char* caption, Qt::Alignment alignment) {
  auto* label = new QLabel(QString::fromLatin1(caption), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(alignment | Qt::AlignVCenter);
  return label;
}

}  // namespace

TFTextureProperties::TFTextureProperties(ModalHost& host, QWidget* parent)
    : FixedDialog(parent, QStringLiteral("FTextureProperties"), QStringLiteral("Texture Properties"), {302, 340}),
      host_(host) {

  // As drawn: the icon, the ID and the two buttons at the top, then the size and location box,
  // then the flags in a sunken panel.
  JAMIcon = control(new QLabel(this), {32, 32});
  JAMIcon->setObjectName(QStringLiteral("JAMIcon"));
  // The caption may use the room up to its edit, so that the font check sees an overlap.
  LTextureID = control(newLabel(this, "LTextureID", "Texture ID:", Qt::AlignLeft), {58, 13});
  ETextureID = addEdit(this, "ETextureID", 57);

  BOK = control(new QPushButton(QStringLiteral("OK"), this), {75, 21});
  BOK->setObjectName(QStringLiteral("BOK"));
  BOK->setDefault(true);
  BCancel = control(new QPushButton(QStringLiteral("Cancel"), this), {75, 21});
  BCancel->setObjectName(QStringLiteral("BCancel"));

  GBSizeLocation = container(new QGroupBox(QStringLiteral(" Size && Location "), this), {285, 93});
  GBSizeLocation->setObjectName(QStringLiteral("GBSizeLocation"));
  LTop = control(newLabel(GBSizeLocation, "LTop", "Top:", Qt::AlignRight), {38, 13});
  ETop = addEdit(GBSizeLocation, "ETop", 50);
  LLeft = control(newLabel(GBSizeLocation, "LLeft", "Left:", Qt::AlignRight), {38, 13});
  ELeft = addEdit(GBSizeLocation, "ELeft", 50);
  LHeight = control(newLabel(GBSizeLocation, "LHeight", "Height:", Qt::AlignRight), {38, 13});
  EHeight = addEdit(GBSizeLocation, "EHeight", 50);
  LWidth = control(newLabel(GBSizeLocation, "LWidth", "Width:", Qt::AlignRight), {38, 13});
  EWidth = addEdit(GBSizeLocation, "EWidth", 50);

  GBFlags = container(new QGroupBox(QStringLiteral(" Flags "), this), {285, 161});
  GBFlags->setObjectName(QStringLiteral("GBFlags"));
  Panel1 = container(new QFrame(GBFlags), {269, 137});
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setBackgroundRole(QPalette::Base);
  Panel1->setAutoFillBackground(true);
  auto* flags = new QGridLayout(Panel1);
  {
    const int frame = Panel1->frameWidth();
    flags->setContentsMargins(std::max(0, scaled(4) - frame), std::max(0, scaled(4) - frame), 0,
                              std::max(0, scaled(5) - frame));
    flags->setHorizontalSpacing(scaled(24));
    flags->setVerticalSpacing(0);
    for (std::size_t i = 0; i < kFlagBoxes.size(); ++i) {
      const FlagBoxSpec& spec = kFlagBoxes[i];
      auto* box = control(new QCheckBox(QString::fromLatin1(spec.caption), Panel1), {120, 16});
      box->setObjectName(flagBoxName(spec.bit));
      flags->addWidget(box, static_cast<int>(i % 8), static_cast<int>(i / 8), Qt::AlignLeft | Qt::AlignTop);
    }
    flags->setColumnStretch(2, 1);
    flags->setRowStretch(8, 1);
  }
  flagsLayout_ = new QVBoxLayout(GBFlags);
  boxMargins(GBFlags, flagsLayout_, {8, 16, 8, 8});
  flagsLayout_->addWidget(Panel1);

  // The ID beside the icon, level with its edit; the buttons one above the other on the right.
  auto* idRow = new QHBoxLayout;
  idRow->setSpacing(scaled(2));
  idRow->addWidget(LTextureID);
  idRow->addWidget(ETextureID);
  auto* idColumn = new QVBoxLayout;
  idColumn->setSpacing(0);
  idColumn->addSpacing(scaled(12));
  idColumn->addLayout(idRow);
  idColumn->addStretch();
  auto* iconColumn = new QVBoxLayout;
  iconColumn->setSpacing(0);
  iconColumn->addSpacing(scaled(8));
  iconColumn->addWidget(JAMIcon);
  iconColumn->addStretch();
  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(scaled(7));
  buttons->addWidget(BOK);
  buttons->addWidget(BCancel);
  buttons->addStretch();
  auto* head = new QHBoxLayout;
  head->setSpacing(0);
  head->addSpacing(scaled(16));
  head->addLayout(iconColumn);
  head->addSpacing(scaled(24));
  head->addLayout(idColumn);
  head->addStretch();
  head->addLayout(buttons);
  head->addSpacing(scaled(2));

  // Two rows of two fields, each caption right-aligned before its edit.
  auto* fields = new QVBoxLayout(GBSizeLocation);
  boxMargins(GBSizeLocation, fields, {76, 24, 19, 16});
  fields->setSpacing(scaled(11));
  for (const auto& [label1, edit1, label2, edit2] :
       {std::tuple{LTop, ETop, LLeft, ELeft}, std::tuple{LHeight, EHeight, LWidth, EWidth}}) {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(label1);
    row->addSpacing(scaled(6));
    row->addWidget(edit1);
    row->addSpacing(scaled(2));
    row->addWidget(label2);
    row->addSpacing(scaled(6));
    row->addWidget(edit2);
    row->addStretch();
    fields->addLayout(row);
  }
  fields->addStretch();

  top_ = new QVBoxLayout(this);
  top_->setContentsMargins(scaled(QMargins(8, 8, 9, 7)));
  top_->setSpacing(scaled(11));
  top_->addLayout(head);
  top_->addWidget(GBSizeLocation);
  top_->addWidget(GBFlags);

  QWidget* order[] = {BOK, BCancel, ETextureID, ETop, ELeft, EHeight, EWidth};
  QWidget* previous = nullptr;
  for (QWidget* w : order) {
    if (previous) setTabOrder(previous, w);
    previous = w;
  }
  for (const FlagBoxSpec& spec : kFlagBoxes) {
    QWidget* box = flagBox(spec.bit);
    setTabOrder(previous, box);
    previous = box;
  }

  connect(BOK, &QPushButton::clicked, this, [this] { runGuarded([this] { BOKClick(); }); });
  connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);
  for (QLineEdit* e : {ETop, EHeight})
    connect(e, &QLineEdit::textChanged, this, [this, e] { runGuarded([this, e] { EHeightChange(e); }); });
  for (QLineEdit* e : {ELeft, EWidth})
    connect(e, &QLineEdit::textChanged, this, [this, e] { runGuarded([this, e] { EWidthChange(e); }); });
  FormCreate();
  finishLayout(top_);
}

void TFTextureProperties::placeFlagsPanel() {
  // Some styles (Fusion) draw the frame's top line below the title, where the panel was laid out
  // to start, and lower than their own contents rectangle says. So the line is found where the
  // style draws it, the panel starts a row below it, and the dialog's bottom margin gives up as
  // much, as far as it has room.
  GBFlags->ensurePolished();
  QMargins inBox = flagsLayout_->contentsMargins();
  const int panelTop = GBFlags->contentsMargins().top() + inBox.top();
  const int lower = std::max(0, frameTopLine(*GBFlags) + 2 - panelTop);
  if (lower == 0) return;
  inBox.setTop(inBox.top() + lower);
  flagsLayout_->setContentsMargins(inBox);
  QMargins outer = top_->contentsMargins();
  outer.setBottom(std::max(0, outer.bottom() - lower));
  top_->setContentsMargins(outer);
  top_->activate();
}

QLineEdit* TFTextureProperties::addEdit(QWidget* parent, const char* name, int width) {
  auto* edit = control(new QLineEdit(parent), QSize(width, 21));
  edit->setObjectName(QString::fromLatin1(name));
  edit->installEventFilter(this);
  return edit;
}

QCheckBox* TFTextureProperties::flagBox(int bitValue) const {
  return Panel1->findChild<QCheckBox*>(flagBoxName(bitValue));
}

void TFTextureProperties::setHeader(const THWJAM_HEADER& header, std::optional<int> canvasHeight) {
  EditHeader = header;
  canvasHeight_ = canvasHeight;
}

void TFTextureProperties::FormCreate() { JAMIcon->setPixmap(appIcon().pixmap(scaled(32), scaled(32))); }

void TFTextureProperties::showEvent(QShowEvent* event) {
  placeFlagsPanel();
  FixedDialog::showEvent(event);
  runGuarded([this] { FormShow(); });
}

void TFTextureProperties::FormShow() {
  BOK->setFocus();
  const THWJAM_HEADER& h = EditHeader;
  // Each edit is emptied first, so that its change check runs on every opening, also when it
  // shows the same text as last time (a height that fitted the canvas then may not now).
  auto fill = [](QLineEdit* edit, long long value) {
    edit->clear();
    edit->setText(QString::number(value));
  };
  {
    const QScopedValueRollback<bool> waiting(filling_, true);
    fill(ETextureID, h.TextureID);
    fill(ELeft, h.left());
    fill(ETop, h.top());
    fill(EHeight, h.Height);
    fill(EWidth, h.Width);
  }
  openingChecksDue_ = true;
  for (const FlagBoxSpec& spec : kFlagBoxes) {
    flagBox(spec.bit)->setChecked((h.Flags & spec.bit) != 0);
  }
}

void TFTextureProperties::paintEvent(QPaintEvent* event) {
  FixedDialog::paintEvent(event);
  if (!openingChecksDue_) return;
  openingChecksDue_ = false;
  // After this paint has reached the screen, not inside it.
  QMetaObject::invokeMethod(this, [this] { runGuarded([this] { runOpeningChecks(); }); }, Qt::QueuedConnection);
}

void TFTextureProperties::runOpeningChecks() {
  // Closed before it was drawn: nothing to say.
  if (!isVisible()) return;
  // In the order the edits were filled, as their change checks ran.
  EWidthChange(ELeft);
  EHeightChange(ETop);
  EHeightChange(EHeight);
  EWidthChange(EWidth);
}

void TFTextureProperties::showConversionError(QLineEdit* edit) {
  host_.showError(QStringLiteral("Error: ") + QString::fromStdString(notAnIntegerMessage(edit->text().toStdString())));
  edit->setFocus();
}

void TFTextureProperties::BOKClick() {
  // Every field is read before any is stored: the header is stored whole or not at all, and a
  // refused field keeps the dialog open with the focus in that field.
  QLineEdit* const fields[] = {ETextureID, EHeight, EWidth, ELeft, ETop};
  std::int32_t values[5] = {};
  const QScopedValueRollback<bool> quiet(checking_, true);
  for (int i = 0; i < 5; ++i) {
    const auto value = valueOf(fields[i]);
    if (!value) {
      showConversionError(fields[i]);
      return;
    }
    values[i] = *value;
    if (fields[i] == ETextureID && static_cast<std::uint16_t>(*value) > kHighestTextureID) {
      host_.messageBox(MessageKind::Plain, applicationTitle(),
                       QStringLiteral("Error: The texture ID must be under 1791"), {MessageButton::Ok});
      ETextureID->setFocus();
      return;
    }
  }
  THWJAM_HEADER& h = EditHeader;
  h.TextureID = static_cast<std::uint16_t>(values[0]);
  h.Height = static_cast<std::uint16_t>(values[1]);
  h.Width = static_cast<std::uint16_t>(values[2]);
  h.Offset = THWJAM_HEADER::offsetOf(values[3], values[4]);
  std::uint16_t flags = 0;
  for (const FlagBoxSpec& spec : kFlagBoxes)
    if (flagBox(spec.bit)->isChecked()) flags = static_cast<std::uint16_t>(flags | spec.bit);
  h.Flags = flags;
  accept();
}

void TFTextureProperties::ETextureIDExit(QLineEdit* sender) {
  if (sender->text().isEmpty()) return;  // an empty field is allowed while editing
  const auto value = valueOf(sender);
  if (!value) {
    showConversionError(sender);
    return;
  }
  if (*value >= kHighestTextureID + 1) {
    host_.showError(QStringLiteral("Error: The texture ID must be under 1792"));
    sender->setFocus();
  }
}

void TFTextureProperties::checkLimit(QLineEdit* sender, int limit) {
  if (sender->text().isEmpty()) return;
  const QScopedValueRollback<bool> quiet(checking_, true);
  const auto value = valueOf(sender);
  if (!value) {
    showConversionError(sender);
    return;
  }
  if (*value > limit) {
    host_.showError(QStringLiteral("Error: Value has to be smaller than ") + QString::number(limit));
    sender->setText(QString::number(limit));
    sender->setFocus();
  }
}

void TFTextureProperties::EHeightChange(QLineEdit* sender) {
  if (filling_) return;
  // Without a document there is no canvas to measure against.
  if (!canvasHeight_) return;
  checkLimit(sender, *canvasHeight_);
}

void TFTextureProperties::EWidthChange(QLineEdit* sender) {
  if (filling_) return;
  checkLimit(sender, kCanvasWidthLimit);
}

bool TFTextureProperties::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && isVisible() && !checking_) {
    // Only a move to another control of this dialog leaves an edit; the dialog losing the
    // active window (a message box, another window) or a pop-up menu does not.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      auto* edit = static_cast<QLineEdit*>(watched);
      const QScopedValueRollback<bool> quiet(checking_, true);
      runGuarded([this, edit] { ETextureIDExit(edit); });
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace quarvel
