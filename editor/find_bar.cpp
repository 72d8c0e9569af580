/*
 * Builds the find bar's widgets in code and turns their input into the bar's signals. The
 * constructor lays out the field and four buttons in a row with a state label beneath, wires them
 * up, and leaves the bar hidden. open and close show and hide the bar; close also unchecks the
 * filter and emits closed. An event filter on the field maps Enter to next, Shift+Enter to
 * previous and Escape to close. query parses the field's text afresh on each call.
 */
#include "editor/find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace quarvel {

namespace {

// The buttons take no focus, so clicking one leaves the focus in the field. The hint serves as
// both tooltip and status tip.
QToolButton* button(QWidget* parent, const char* name, const QString& text, const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(text);
  b->setToolTip(hint);
  b->setStatusTip(hint);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

}  // namespace

FindBar::FindBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FindBar"));
  auto* row = new QHBoxLayout;
  row->setSpacing(2);
  EFind = new QLineEdit(this);
  EFind->setObjectName(QStringLiteral("EFind"));
  EFind->setPlaceholderText(QStringLiteral("ID, range or flag"));
  EFind->setToolTip(QStringLiteral("A texture ID (42, $2A, 0x2A), a range (100-200) or flags (flag 8, 0x1000); "
                                   "several separated by commas"));
  // The bar sees the field's keys first; see eventFilter.
  EFind->installEventFilter(this);
  TBFindPrevious = button(this, "TBFindPrevious", QStringLiteral("<"), QStringLiteral("Previous match (Shift+F3)"));
  TBFindNext = button(this, "TBFindNext", QStringLiteral(">"), QStringLiteral("Next match (F3)"));
  TBFilter = button(this, "TBFilter", QStringLiteral("Filter"), QStringLiteral("Show only the matching textures in the tree"));
  // Only the filter button is checkable; toggled reports both on and off.
  TBFilter->setCheckable(true);
  TBFindClose = button(this, "TBFindClose", QStringLiteral("x"), QStringLiteral("Close the find bar (Esc)"));
  LFindState = new QLabel(this);
  LFindState->setObjectName(QStringLiteral("LFindState"));
  // Plain text, so a state string is never read as markup.
  LFindState->setTextFormat(Qt::PlainText);
  row->addWidget(EFind, 1);
  row->addWidget(TBFindPrevious);
  row->addWidget(TBFindNext);
  row->addWidget(TBFilter);
  row->addWidget(TBFindClose);
  // The state goes on a line of its own, so the narrow tree pane keeps room for the field.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(2, 2, 2, 2);
  column->setSpacing(1);
  column->addLayout(row);
  column->addWidget(LFindState);

  // textEdited fires for the user's typing only, not for setText, so changing the text in code
  // emits no queryEdited.
  connect(EFind, &QLineEdit::textEdited, this, &FindBar::queryEdited);
  connect(TBFindNext, &QToolButton::clicked, this, &FindBar::nextRequested);
  connect(TBFindPrevious, &QToolButton::clicked, this, &FindBar::previousRequested);
  connect(TBFilter, &QToolButton::toggled, this, &FindBar::filterToggled);
  connect(TBFindClose, &QToolButton::clicked, this, &FindBar::close);
  // The bar starts hidden until open is called.
  hide();
}

void FindBar::open() {
  show();
  EFind->setFocus(Qt::ShortcutFocusReason);
  EFind->selectAll();
}

void FindBar::close() {
  // Closing a hidden bar does nothing, so closed is emitted only when the bar was visible.
  if (isHidden()) return;
  hide();
  // If the filter was on, this emits filterToggled(false) before closed.
  TBFilter->setChecked(false);
  emit closed();
}

// The text goes to the parser as UTF-8; no value when the parser rejects it.
std::optional<TextureQuery> FindBar::query() const { return parseTextureQuery(EFind->text().toStdString()); }

bool FindBar::filtering() const { return TBFilter->isChecked(); }

void FindBar::setState(const QString& text) { LFindState->setText(text); }

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == EFind && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        emit shift ? previousRequested() : nextRequested();
        // Consumed, so the field never handles Enter itself.
        return true;
      case Qt::Key_Escape:
        close();
        // Consumed, so Escape goes no further once the bar is closed.
        return true;
      default:
        break;
    }
  }
  // Other keys and other watched objects get the normal handling.
  return QWidget::eventFilter(watched, event);
}

}  // namespace quarvel
