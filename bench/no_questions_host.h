// A modal host for benchmarks of the editor window: nothing there should ask anything, so any
// box or dialog is a failure.
#pragma once

#include <stdexcept>

#include "ui/modal_host.h"

namespace quarvel {

class NoQuestionsHost : public ModalHost {
 public:
  MessageButton messageBox(MessageKind, const QString&, const QString&, const std::vector<MessageButton>&) override {
    throw std::logic_error("unexpected message");
  }
  std::optional<QString> inputQuery(const QString&, const QString&, const QString&) override {
    throw std::logic_error("unexpected input box");
  }
  bool runFileDialog(THWJAMOpenDialogEx&) override { throw std::logic_error("unexpected file dialog"); }
  int execDialog(QDialog&) override { throw std::logic_error("unexpected dialog"); }
};

}  // namespace quarvel
