// Every modal interaction of the editor goes through one ModalHost: message boxes, input boxes,
// file dialogs and the modal dialogs. The running program uses the real widgets; tests put a
// scripted host in its place, answer each question and read the exact texts shown.
#pragma once

#include <QString>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace quarvel {

class THWJAMOpenDialogEx;

enum class MessageKind { Error, Warning, Information, Confirmation, Plain };

// The button that closed a message box.
enum class MessageButton { Ok, Cancel, Yes, No };

class ModalHost {
 public:
  virtual ~ModalHost() = default;

  virtual MessageButton messageBox(MessageKind kind, const QString& caption, const QString& text,
                                   const std::vector<MessageButton>& buttons) = 0;

  // An input box with OK and Cancel; the confirmed text, or nothing on Cancel.
  virtual std::optional<QString> inputQuery(const QString& caption, const QString& prompt,
                                            const QString& initial) = 0;

  // Runs a file dialog; true when the user confirmed a file, which is then in its FileName.
  virtual bool runFileDialog(THWJAMOpenDialogEx& dialog) = 0;

  // Shows a modal dialog; returns its result (QDialog::Accepted or Rejected).
  virtual int execDialog(QDialog& dialog) = 0;

  // The conventional boxes.
  void showError(const QString& text) { messageBox(MessageKind::Error, QStringLiteral("Error"), text, {MessageButton::Ok}); }
  void showInformation(const QString& text) {
    messageBox(MessageKind::Information, QStringLiteral("Information"), text, {MessageButton::Ok});
  }
  MessageButton confirm(const QString& text, const std::vector<MessageButton>& buttons) {
    return messageBox(MessageKind::Confirmation, QStringLiteral("Confirm"), text, buttons);
  }
};

}  // namespace quarvel
