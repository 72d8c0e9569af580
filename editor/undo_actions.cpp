/*
 * Builds an Undo or Redo action tied to one QUndoStack: its caption and enabled state follow the
 * stack's signals, and triggering it steps the stack through runGuarded.
 */
#include "editor/undo_actions.h"

#include <QAction>
#include <QUndoStack>

#include "ui/error_handler.h"

namespace quarvel {

QAction* createStepAction(QUndoStack& stack, bool undo, QObject* parent) {
  auto* action = new QAction(parent);
  const QString verb = undo ? QStringLiteral("Undo") : QStringLiteral("Redo");
  auto caption = [action, verb](const QString& name) { action->setText(name.isEmpty() ? verb : verb + u' ' + name); };
  caption(undo ? stack.undoText() : stack.redoText());
  action->setEnabled(undo ? stack.canUndo() : stack.canRedo());
  QObject::connect(&stack, undo ? &QUndoStack::canUndoChanged : &QUndoStack::canRedoChanged, action,
                   &QAction::setEnabled);
  QObject::connect(&stack, undo ? &QUndoStack::undoTextChanged : &QUndoStack::redoTextChanged, action, caption);
  // The stack is captured by reference, so it must outlive the action.
  QObject::connect(action, &QAction::triggered, action, [&stack, undo] {
    runGuarded([&stack, undo] { undo ? stack.undo() : stack.redo(); });
  });
  return action;
}

}  // namespace quarvel
