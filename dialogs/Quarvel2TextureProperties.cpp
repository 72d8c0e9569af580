#include "dialogs/Quarvel2TextureProperties.h"

#include <QCheckBox>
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
  int left, top;
};

constexpr std::array<FlagBoxSpec, 16> kFlagBoxes{{
    {0x0001, "0x0001", 4, 4},
    {0x0002, "0x0002", 4, 20},
    {0x0004, "0x0004", 4, 36},
    {0x0008, "Transparent", 4, 52},
    {0x0010, "Multipart texture ??", 4, 68},
    {0x0020, "Multipart texture ??", 4, 84},
    {0x0040, "0x0040", 4, 100},
    {0x0080, "0x0080", 4, 116},
    {0x0100, "Non-standard height", 148, 4},
    {0x0200, "Non-standard width", 148, 20},
    {0x0400, "0x0400", 148, 36},
    {0x0800, "0x0800", 148, 52},
    {0x1000, "0x1000", 148, 68},
    {0x2000, "0x2000", 148, 84},
    {0x4000, "0x4000", 148, 100},
    {0x8000, "0x8000", 148, 116},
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

QLabel* addLabel(QWidget* parent, const char* name, const char* caption, int left, int top, int width,
                 Qt::Alignment alignment = Qt::AlignRight) {
  auto* label = new QLabel(QString::fromLatin1(caption), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(left, top, width, 13);
  label->setAlignment(alignment | Qt::AlignVCenter);
  return label;
}

}  // namespace

TFTextureProperties::TFTextureProperties(ModalHost& host, QWidget* parent)
    : FixedDialog(parent, QStringLiteral("FTextureProperties"), QStringLiteral("Texture Properties"), {302, 340}),
      host_(host) {

  JAMIcon = new QLabel(this);
  JAMIcon->setObjectName(QStringLiteral("JAMIcon"));
  JAMIcon->setGeometry(24, 16, 32, 32);
  // The caption may use the room up to its edit, so that the font check sees an overlap.
  LTextureID = addLabel(this, "LTextureID", "Texture ID:", 80, 24, 58, Qt::AlignLeft);
  ETextureID = addEdit(this, "ETextureID", 140, 20, 57);

  BOK = new QPushButton(QStringLiteral("OK"), this);
  BOK->setObjectName(QStringLiteral("BOK"));
  BOK->setGeometry(216, 8, 75, 21);
  BOK->setDefault(true);
  BCancel = new QPushButton(QStringLiteral("Cancel"), this);
  BCancel->setObjectName(QStringLiteral("BCancel"));
  BCancel->setGeometry(216, 36, 75, 21);

  GBSizeLocation = new QGroupBox(QStringLiteral(" Size && Location "), this);
  GBSizeLocation->setObjectName(QStringLiteral("GBSizeLocation"));
  GBSizeLocation->setGeometry(8, 68, 285, 93);
  LTop = addLabel(GBSizeLocation, "LTop", "Top:", 76, 28, 38);
  ETop = addEdit(GBSizeLocation, "ETop", 120, 24, 50);
  LLeft = addLabel(GBSizeLocation, "LLeft", "Left:", 172, 28, 38);
  ELeft = addEdit(GBSizeLocation, "ELeft", 216, 24, 50);
  LHeight = addLabel(GBSizeLocation, "LHeight", "Height:", 76, 60, 38);
  EHeight = addEdit(GBSizeLocation, "EHeight", 120, 56, 50);
  LWidth = addLabel(GBSizeLocation, "LWidth", "Width:", 172, 60, 38);
  EWidth = addEdit(GBSizeLocation, "EWidth", 216, 56, 50);

  GBFlags = new QGroupBox(QStringLiteral(" Flags "), this);
  GBFlags->setObjectName(QStringLiteral("GBFlags"));
  GBFlags->setGeometry(8, 172, 285, 161);
  Panel1 = new QFrame(GBFlags);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(8, 16, 269, 137);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setBackgroundRole(QPalette::Base);
  Panel1->setAutoFillBackground(true);
  for (const FlagBoxSpec& spec : kFlagBoxes) {
    auto* box = new QCheckBox(QString::fromLatin1(spec.caption), Panel1);
    box->setObjectName(flagBoxName(spec.bit));
    box->setGeometry(spec.left, spec.top, 120, 17);
  }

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
  fitFont();
  FormCreate();
}

void TFTextureProperties::placeFlagsPanel() {
  // Some styles (Fusion) draw the frame's top line below the title, where the panel was laid out
  // to start, and lower than their own contents rectangle says. So the line is found where the
  // style draws it, the panel starts a row below it, and the group box grows by as much, within
  // the dialog.
  GBFlags->ensurePolished();
  constexpr int kPanelTop = 16, kBoxHeight = 161;
  const int panelTop = std::max(kPanelTop, frameTopLine(*GBFlags) + 2);
  const int grow = std::min(panelTop - kPanelTop, height() - GBFlags->y() - kBoxHeight);
  GBFlags->resize(GBFlags->width(), kBoxHeight + grow);
  Panel1->move(Panel1->x(), panelTop);
}

QLineEdit* TFTextureProperties::addEdit(QWidget* parent, const char* name, int left, int top, int width) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(left, top, width, 21);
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

void TFTextureProperties::FormCreate() { JAMIcon->setPixmap(appIcon().pixmap(32, 32)); }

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
