// The modal seam over the real widgets, for the running program: message boxes, input boxes,
// the file dialogs and the modal dialogs, shown and waited for.
#pragma once

#include "ui/modal_host.h"

namespace quarvel {

// The real widgets, for the running program.
class WidgetModalHost : public ModalHost {
 public:
  explicit WidgetModalHost(QWidget* parent = nullptr) : parent_(parent) {}
  void setParent(QWidget* parent) { parent_ = parent; }

  MessageButton messageBox(MessageKind kind, const QString& caption, const QString& text,
                           const std::vector<MessageButton>& buttons) override;
  std::optional<QString> inputQuery(const QString& caption, const QString& prompt, const QString& initial) override;
  bool runFileDialog(THWJAMOpenDialogEx& dialog) override;
  int execDialog(QDialog& dialog) override;

 private:
  QWidget* parent_;
};

}  // namespace quarvel
