#include "document/jam_document.h"

#include <QSignalBlocker>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "jam/black_fix.h"

namespace quarvel {

namespace {

QRect wholeCanvas(const Bitmap& canvas) { return {0, 0, canvas.width(), canvas.height()}; }

QRect areaOf(const CanvasPatch& patch) {
  return {patch.left, patch.top, patch.pixels.width(), patch.pixels.height()};
}

// What the stack holds: one pushed command, owned so that the oldest ones can be let go while
// the others are kept (QUndoStack only drops steps by count, and only by a limit set while it
// is empty). Undo, redo, merging and the caption are the command's own.
class HistoryEntry : public QUndoCommand {
 public:
  HistoryEntry(JamDocument& document, std::unique_ptr<DocumentCommand> command, const bool& replaying,
               bool applied)
      : document_(document), command_(std::move(command)), replaying_(replaying), applied_(applied) {
    setText(command_->text());
  }

  void redo() override {
    if (replaying_) return;
    JamDocument::ChangeBatch batch(document_);
    command_->redo();
    // The first time, the command says what to mark; after an undo, the selection is marked.
    const int mark = applied_ ? document_.SelectedTexture() : command_->markedAfterFirstRedo(document_);
    applied_ = true;
    document_.setMarkedTexture(mark);
  }
  void undo() override {
    if (replaying_) return;
    JamDocument::ChangeBatch batch(document_);
    command_->undo();
    document_.setMarkedTexture(document_.SelectedTexture());
  }
  int id() const override { return command_->id(); }
  bool mergeWith(const QUndoCommand* other) override {
    if (replaying_) return false;
    const auto* entry = dynamic_cast<const HistoryEntry*>(other);
    if (!entry || !command_->mergeWith(entry->command_.get())) return false;
    setText(command_->text());
    return true;
  }

  const DocumentCommand& command() const { return *command_; }
  std::unique_ptr<DocumentCommand> take() { return std::move(command_); }
  bool applied() const { return applied_; }

 private:
  JamDocument& document_;
  std::unique_ptr<DocumentCommand> command_;
  const bool& replaying_;
  bool applied_;
};

}  // namespace

int DocumentCommand::markedAfterFirstRedo(const JamDocument& document) const { return document.SelectedTexture(); }

JamDocument::ChangeBatch::ChangeBatch(JamDocument& document) : document_(document) { document_.beginChanges(); }
JamDocument::ChangeBatch::~ChangeBatch() { document_.endChanges(); }

JamDocument::JamDocument(QObject* parent) : QObject(parent) {
  connect(&stack_, &QUndoStack::cleanChanged, this, [this] {
    const bool now = Modified();
    if (now == modified_) return;
    modified_ = now;
    emit modifiedChanged(now);
  });
}

JamDocument::~JamDocument() {
  // The steps refer to this document; they go first.
  stack_.clear();
}

void JamDocument::beginChanges() {
  if (batchDepth_++ == 0) emit changesStarted();
}

void JamDocument::endChanges() {
  if (--batchDepth_ == 0) emit changesFinished();
}

THWJAM& JamDocument::checkedJam() {
  // The stack is cleared whenever another document comes, so a step always meets its own.
  if (!jam_ || !jam_->Canvas) throw std::logic_error("No document to change");
  return *jam_;
}

Bitmap& JamDocument::canvas() { return *checkedJam().Canvas; }

void JamDocument::reset(std::unique_ptr<THWJAM> jam, std::string fileName) {
  ChangeBatch batch(*this);
  stack_.clear();
  jam_ = std::move(jam);
  selected_ = 0;
  marked_ = 0;
  setFileName(std::move(fileName));
  stack_.setClean();
  emit documentReset();
  if (modified_) {
    modified_ = false;
    emit modifiedChanged(false);
  }
}

void JamDocument::setFileName(std::string fileName) {
  if (fileName == fileName_) return;
  fileName_ = std::move(fileName);
  emit fileNameChanged(fileName_);
}

void JamDocument::markSaved() { stack_.setClean(); }

void JamDocument::select(int index) {
  if (index == selected_) return;
  ChangeBatch batch(*this);
  selected_ = index;
  emit selectionChanged(index);
  setMarkedTexture(index);
}

void JamDocument::setMarkedTexture(int index) {
  if (index == marked_) return;
  ChangeBatch batch(*this);
  marked_ = index;
  emit markedTextureChanged(index);
}

void JamDocument::keepSelectionInTable() {
  const int count = jam_ ? jam_->TextureCount : 0;
  const int kept = count > 0 ? std::clamp(selected_, 0, count - 1) : 0;
  if (kept == selected_) return;
  selected_ = kept;
  emit selectionChanged(kept);
}

void JamDocument::push(std::unique_ptr<DocumentCommand> command) {
  command->attach(*this);
  stack_.push(new HistoryEntry(*this, std::move(command), replaying_, false));
  trimHistory();
}

std::size_t JamDocument::storedBytes() const {
  std::size_t total = 0;
  for (int i = 0; i < stack_.count(); ++i)
    total += static_cast<const HistoryEntry*>(stack_.command(i))->command().storedBytes();
  return total;
}

void JamDocument::trimHistory() {
  const int count = stack_.count();
  std::size_t bytes = storedBytes();
  int drop = 0;
  // The newest step stays whatever it holds, so the change just made can always be undone.
  while (drop < count - 1 && (bytes > byteLimit_ || count - drop > kStepLimit)) {
    bytes -= static_cast<const HistoryEntry*>(stack_.command(drop))->command().storedBytes();
    ++drop;
  }
  if (drop == 0) return;

  // The stack is built again from the steps that stay, without running them: the document is
  // already in the state they lead to.
  const int index = stack_.index();
  const int clean = stack_.cleanIndex();
  std::vector<std::pair<std::unique_ptr<DocumentCommand>, bool>> kept;
  for (int i = drop; i < count; ++i) {
    auto* entry = static_cast<HistoryEntry*>(const_cast<QUndoCommand*>(stack_.command(i)));
    kept.emplace_back(entry->take(), entry->applied());
  }
  // Nothing a view shows changes: the same steps can be undone and redone, under the same names.
  const QSignalBlocker quiet(stack_);
  replaying_ = true;
  stack_.clear();
  for (auto& [command, applied] : kept) stack_.push(new HistoryEntry(*this, std::move(command), replaying_, applied));
  if (clean >= drop) {
    stack_.setIndex(clean - drop);
    stack_.setClean();
  } else {
    // The saved state was among the dropped steps: no undo leads back to it.
    stack_.resetClean();
  }
  stack_.setIndex(index - drop);
  replaying_ = false;
}

// ---- Changes ----

void JamDocument::appendTexture(const THWJAM_HEADER& header) {
  ChangeBatch batch(*this);
  quarvel::appendTexture(checkedJam(), header);
  emit textureInserted(jam_->TextureCount - 1);
}

THWJAM_HEADER JamDocument::removeLastTexture() {
  ChangeBatch batch(*this);
  const THWJAM_HEADER header = quarvel::removeLastTexture(checkedJam());
  emit textureRemoved(jam_->TextureCount);
  keepSelectionInTable();
  return header;
}

DeletedTexture JamDocument::deleteTexture(int index) {
  ChangeBatch batch(*this);
  DeletedTexture deleted = quarvel::deleteTexture(checkedJam(), index);
  emit textureRemoved(index);
  emit canvasPixelsChanged(areaOf(deleted.pixels));
  keepSelectionInTable();
  return deleted;
}

void JamDocument::restoreTexture(const DeletedTexture& deleted) {
  ChangeBatch batch(*this);
  quarvel::restoreTexture(checkedJam(), deleted);
  emit textureInserted(deleted.index);
  emit canvasPixelsChanged(areaOf(deleted.pixels));
}

THWJAM_HEADER JamDocument::replaceHeader(int index, const THWJAM_HEADER& header, std::optional<HeaderField> field,
                                         std::int64_t entered) {
  ChangeBatch batch(*this);
  const THWJAM_HEADER before = quarvel::replaceHeader(checkedJam(), index, header);
  emit textureChanged(index, field, entered);
  return before;
}

CanvasResize JamDocument::resizeCanvas(int height) {
  ChangeBatch batch(*this);
  CanvasResize resize = quarvel::resizeCanvas(checkedJam(), height);
  emit canvasHeightChanged(jam_->CanvasHeight);
  return resize;
}

void JamDocument::restoreCanvasSize(const CanvasResize& resize) {
  ChangeBatch batch(*this);
  quarvel::restoreCanvasSize(checkedJam(), resize);
  emit canvasHeightChanged(jam_->CanvasHeight);
}

void JamDocument::reapplyBlackFix(std::span<const std::int32_t> changes) {
  ChangeBatch batch(*this);
  quarvel::reapplyBlackFix(canvas(), changes);
  blackFixChanged(changes);
}

void JamDocument::revertBlackFix(std::span<const std::int32_t> changes) {
  ChangeBatch batch(*this);
  quarvel::revertBlackFix(canvas(), changes);
  blackFixChanged(changes);
}

void JamDocument::blackFixChanged(std::span<const std::int32_t> changes) {
  if (changes.empty()) return;
  // The changes are in row order: the rows from the first to the last one changed.
  const int width = jam_->Canvas->width();
  const int first = blackFixPosition(changes.front()) / width;
  const int last = blackFixPosition(changes.back()) / width;
  emit canvasPixelsChanged(QRect(0, first, width, last - first + 1));
}

CanvasPatch JamDocument::applyPatch(const CanvasPatch& patch) {
  ChangeBatch batch(*this);
  CanvasPatch before = quarvel::applyPatch(canvas(), patch);
  emit canvasPixelsChanged(areaOf(before));
  return before;
}

Bitmap JamDocument::replaceCanvas(Bitmap picture) {
  ChangeBatch batch(*this);
  const int oldHeight = checkedJam().CanvasHeight;
  Bitmap before = quarvel::replaceCanvas(*jam_, std::move(picture));
  emit canvasPixelsChanged(wholeCanvas(*jam_->Canvas));
  if (jam_->CanvasHeight != oldHeight) emit canvasHeightChanged(jam_->CanvasHeight);
  return before;
}

}  // namespace quarvel
