/*
 * ScriptedHost stands in for the user. Each message box, input box, file dialog and modal dialog
 * is recorded and then answered from a queue the test fills beforehand, front first. An empty
 * queue when a question comes adds a gtest failure and returns a refusal: Cancel, nothing, false
 * or Rejected. A message box with one button is the exception and returns that button.
 * unusedAnswers reports answers left over, which MainWindowTest expects to be none after the
 * window is gone.
 */
#include "support/scripted_host.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace quarvel::testing {

MessageButton ScriptedHost::messageBox(MessageKind kind, const QString& caption, const QString& text,
                                       const std::vector<MessageButton>& buttons) {
  messages.push_back({kind, caption, text, buttons});
  // Runs after the box is recorded and before it is answered, so the test can act while it is
  // open.
  if (whenMessageShown) whenMessageShown(messages.back());
  if (messageAnswers.empty()) {
    if (buttons.size() == 1) return buttons.front();  // a box with one button needs no script
    ADD_FAILURE() << "unexpected question: " << text.toStdString();
    return MessageButton::Cancel;
  }
  const MessageButton answer = messageAnswers.front();
  messageAnswers.pop_front();
  return answer;
}

std::optional<QString> ScriptedHost::inputQuery(const QString& caption, const QString& prompt,
                                                const QString& initial) {
  inputs.push_back({caption, prompt, initial});
  if (inputAnswers.empty()) {
    ADD_FAILURE() << "unexpected input box: " << caption.toStdString();
    return std::nullopt;
  }
  auto answer = inputAnswers.front();
  inputAnswers.pop_front();
  return answer;
}

bool ScriptedHost::runFileDialog(THWJAMOpenDialogEx& dialog) {
  ShownFileDialog shown;
  shown.save = dialog.isSaveDialog();
  shown.preview = dialog.hasPreview();
  shown.title = dialog.Title;
  shown.filter = dialog.Filter;
  shown.initialDir = dialog.InitialDir;
  shown.fileName = dialog.FileName;
  shown.options = dialog.Options;
  shown.showPlacesBar = dialog.ShowPlacesBar;
  shown.filterIndex = dialog.FilterIndex;
  shown.addFilterExtension = dialog.AddFilterExtension;
  // Records whether a preview handler is set; this is only checked for the preview dialog.
  if (auto* preview = dynamic_cast<THWJAMOpenPreviewDialogEx*>(&dialog))
    shown.previewHandlerSet = static_cast<bool>(preview->OnPreview);
  fileDialogs.push_back(shown);
  if (fileAnswers.empty()) {
    ADD_FAILURE() << "unexpected file dialog: " << dialog.Title.toStdString();
    return false;
  }
  const auto answer = fileAnswers.front();
  fileAnswers.pop_front();
  // An empty answer stands for a cancelled dialog. A filter choice is used only when a file is
  // chosen, so cancelling does not consume one.
  if (!answer) return false;
  dialog.FileName = *answer;
  if (!filterAnswers.empty()) {
    dialog.FilterIndex = filterAnswers.front();
    filterAnswers.pop_front();
  }
  return true;
}

int ScriptedHost::execDialog(QDialog& dialog) {
  dialogs.push_back(dialog.objectName());
  if (dialogAnswers.empty()) {
    ADD_FAILURE() << "unexpected dialog: " << dialog.objectName().toStdString();
    return QDialog::Rejected;
  }
  auto answer = std::move(dialogAnswers.front());
  dialogAnswers.pop_front();
  // The answer is a callable that gets the dialog, can fill it in and returns the result code.
  return answer(dialog);
}

std::vector<QString> ScriptedHost::texts() const {
  std::vector<QString> out;
  for (const auto& m : messages) out.push_back(m.text);
  return out;
}

std::string ScriptedHost::unusedAnswers() const {
  std::string out;
  auto note = [&out](std::size_t count, const char* what) {
    if (count != 0) out += std::to_string(count) + " unused " + what + "\n";
  };
  note(messageAnswers.size(), "message box answers");
  note(inputAnswers.size(), "input box answers");
  note(fileAnswers.size(), "file dialog answers");
  note(filterAnswers.size(), "file dialog filter choices");
  note(dialogAnswers.size(), "dialog answers");
  return out;
}

}  // namespace quarvel::testing
