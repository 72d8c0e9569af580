// What the main window's command units work with: the window they act in, the editor state, the
// modal seam for their dialogs and boxes, and the undo history their changes go to.
#pragma once

namespace quarvel {

class DocumentHistory;
class ModalHost;
class TFQuarvel2;
struct Quarvel2Global;

class WindowCommands {
 public:
  WindowCommands(TFQuarvel2& window, Quarvel2Global& state, ModalHost& host, DocumentHistory& history)
      : window_(window), state_(state), host_(host), history_(history) {}

 protected:
  TFQuarvel2& window_;
  Quarvel2Global& state_;
  ModalHost& host_;
  DocumentHistory& history_;
};

}  // namespace quarvel
