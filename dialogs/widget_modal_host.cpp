/*
 * Implements the modal host with real Qt dialogs, each built on the stack, run with exec and read
 * back before it is destroyed. Message boxes map the host's kind and button enums to Qt's icons
 * and standard buttons and map the pressed button back; input queries use a text-mode
 * QInputDialog.
 */
#include "dialogs/widget_modal_host.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

#include "dialogs/HWJAMPreviewEx.h"

namespace quarvel {

namespace {

QMessageBox::StandardButton standardButton(MessageButton b) {
  switch (b) {
    case MessageButton::Ok: return QMessageBox::Ok;
    case MessageButton::Cancel: return QMessageBox::Cancel;
    case MessageButton::Yes: return QMessageBox::Yes;
    case MessageButton::No: return QMessageBox::No;
  }
  // Reached only for a value outside the listed enumerators.
  return QMessageBox::Ok;
}

QMessageBox::Icon icon(MessageKind kind) {
  switch (kind) {
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Confirmation: return QMessageBox::Question;
    case MessageKind::Plain: return QMessageBox::NoIcon;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

MessageButton WidgetModalHost::messageBox(MessageKind kind, const QString& caption, const QString& text,
                                          const std::vector<MessageButton>& buttons) {
  // Over the dialog that is open, if any, so that the box stands beside what it speaks of.
  QWidget* over = QApplication::activeModalWidget();
  QMessageBox box(icon(kind), caption, text, QMessageBox::NoButton, over ? over : parent_);
  // Texts carry file names and system messages; "<b>x.jam" must show as typed.
  box.setTextFormat(Qt::PlainText);
  for (MessageButton b : buttons) box.addButton(standardButton(b));
  // The first listed button is the one Enter presses.
  if (!buttons.empty()) box.setDefaultButton(standardButton(buttons.front()));
  // Only standard buttons were added, so exec returns the pressed one's StandardButton value.
  const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  for (MessageButton b : buttons)
    if (standardButton(b) == pressed) return b;
  // Closed without a button (Esc or the close box on a box without Cancel).
  for (MessageButton b : buttons)
    if (b == MessageButton::Cancel) return b;
  // Example: a Yes and No box closed with Esc gives No, the last listed; an empty list gives Ok.
  return buttons.empty() ? MessageButton::Ok : buttons.back();
}

std::optional<QString> WidgetModalHost::inputQuery(const QString& caption, const QString& prompt,
                                                   const QString& initial) {
  QInputDialog dialog(parent_);
  dialog.setWindowTitle(caption);
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setLabelText(prompt);
  dialog.setTextValue(initial);
  // The prompt label, like the message box text, shows its text as plain text.
  if (auto* label = dialog.findChild<QLabel*>()) label->setTextFormat(Qt::PlainText);
  // A cancelled query gives nullopt, which callers can tell apart from an accepted empty text.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue();
}

bool WidgetModalHost::runFileDialog(THWJAMOpenDialogEx& dialog) { return dialog.runModal(); }

// Returns exec's result code, QDialog::Accepted or Rejected unless the dialog sets another.
int WidgetModalHost::execDialog(QDialog& dialog) { return dialog.exec(); }

}  // namespace quarvel
