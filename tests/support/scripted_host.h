// A ModalHost for tests: every question is answered from a script, every text shown is kept.
// A question without a scripted answer fails the test.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/HWJAMPreviewEx.h"
#include "ui/modal_host.h"

namespace quarvel::testing {

struct ShownMessage {
  MessageKind kind;
  QString caption;
  QString text;
  std::vector<MessageButton> buttons;
};

struct ShownInput {
  QString caption;
  QString prompt;
  QString initial;
};

// What a file dialog was set up with when it ran.
struct ShownFileDialog {
  bool save = false;
  bool preview = false;
  QString title;
  QString filter;
  QString initialDir;
  QString fileName;
  DialogOptions options = 0;
  bool showPlacesBar = false;
  bool previewHandlerSet = false;
  int filterIndex = 0;
  bool addFilterExtension = false;
};

class ScriptedHost : public ModalHost {
 public:
  MessageButton messageBox(MessageKind kind, const QString& caption, const QString& text,
                           const std::vector<MessageButton>& buttons) override;
  std::optional<QString> inputQuery(const QString& caption, const QString& prompt, const QString& initial) override;
  bool runFileDialog(THWJAMOpenDialogEx& dialog) override;
  int execDialog(QDialog& dialog) override;

  // Answers, taken in order.
  std::deque<MessageButton> messageAnswers;
  std::deque<std::optional<QString>> inputAnswers;
  std::deque<std::optional<QString>> fileAnswers;  // a full path, or nothing for Cancel
  // The filter chosen (from 1) with the next confirmed file; without one the dialog's stays.
  std::deque<int> filterAnswers;
  // A modal dialog is answered by this function (it may change the dialog before answering).
  std::deque<std::function<int(QDialog&)>> dialogAnswers;

  // Called as each message box shows, before it is answered.
  std::function<void(const ShownMessage&)> whenMessageShown;

  std::vector<ShownMessage> messages;
  std::vector<ShownInput> inputs;
  std::vector<ShownFileDialog> fileDialogs;
  std::vector<QString> dialogs;  // object names of the modal dialogs shown

  // The texts of all message boxes so far, in order.
  std::vector<QString> texts() const;

  // What of the script was never asked for, one line for each kind of answer left over; empty
  // when every answer was used. A fixture checks it after each test: an answer left over means
  // a box or dialog the test meant to answer never came.
  std::string unusedAnswers() const;
};

}  // namespace quarvel::testing
