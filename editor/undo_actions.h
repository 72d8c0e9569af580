// The Edit menu's Undo and Redo over an undo stack.
#pragma once

class QAction;
class QObject;
class QUndoStack;

namespace quarvel {

// The caption names the step ("Undo Delete texture"), and the action is enabled only while there
// is something to undo (undo true) or redo. Failures go to the default error handler.
QAction* createStepAction(QUndoStack& stack, bool undo, QObject* parent);

}  // namespace quarvel
