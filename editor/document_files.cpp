#include "editor/document_files.h"

#include "dialogs/HWJAMPreviewEx.h"
#include <QWidget>

#include "document/jam_document.h"
#include "editor/Quarvel2Global.h"
#include "editor/texture_editing.h"
#include "shell/shell_services.h"
#include "ui/file_name_text.h"
#include "ui/hourglass_cursor.h"
#include "ui/modal_host.h"
#include "platform/file_io.h"

namespace quarvel {

namespace {

const QString kJamFilter = QStringLiteral("JAM files|*.JAM|All files|*.*");
const QString kUnsavedChanges = QStringLiteral("This JAM has been changed. Do you want to save it now?");

}  // namespace

bool DocumentFiles::askToSaveChanges() {
  if (!document_.Modified()) return true;
  switch (host_.confirm(kUnsavedChanges, {MessageButton::Yes, MessageButton::No, MessageButton::Cancel})) {
    case MessageButton::Yes:
      // Unsaved work is never dropped behind the user's back: a save that did not happen stops
      // the command that asked.
      return saveAs();
    case MessageButton::No:
      return true;
    default:
      return false;
  }
}

void DocumentFiles::load(const std::string& path) {
  if (path.empty()) return;
  HourglassCursor cursor;
  std::exception_ptr failure;
  std::unique_ptr<THWJAM> loaded;
  try {
    // The old document and its steps go first.
    if (document_.JAMLoaded()) document_.reset(nullptr, {});
    // The emptied window shows while the next file loads (not before the window's first show).
    if (context_.dialogParent()->isVisible()) context_.dialogParent()->repaint();
    auto jam = std::make_unique<THWJAM>(reporter_);
    if (jam->LoadFromFile(path)) loaded = std::move(jam);
  } catch (...) {
    // A load that raises leaves no half-loaded document behind.
    failure = std::current_exception();
    loaded.reset();
  }
  try {
    if (loaded && shell_) shell_->addRecentFile(path);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  const bool opened = loaded != nullptr;
  try {
    document_.reset(std::move(loaded), opened ? path : std::string());
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  cursor.restore();
  QWidget* window = context_.dialogParent();
  if (window->isVisible()) {
    window->raise();
    window->activateWindow();
  }
  if (failure) std::rethrow_exception(failure);
}

void DocumentFiles::openRecent(const std::string& fileName) {
  if (!askToSaveChanges()) {
    // The list took the entry out before the click arrived: put it back on top.
    if (shell_) shell_->addRecentFile(fileName);
    return;
  }
  options_.LastJAMDir = directoryPart(fileName);
  load(fileName);
}

void DocumentFiles::openFirst(const std::vector<std::string>& files) {
  if (!askToSaveChanges()) return;
  if (files.empty()) return;
  options_.LastJAMDir = directoryPart(files.front());
  load(files.front());
}

void DocumentFiles::open() {
  if (!askToSaveChanges()) return;
  THWJAMOpenPreviewDialogEx dialog(context_.dialogParent(), host_);
  dialog.InitialDir = fromPath(options_.LastJAMDir);
  dialog.Options = kDefaultDialogOptions & ~(ofShowHelp | ofEnableSizing);
  dialog.OnPreview = [this](THWJAMOpenPreviewDialogEx& sender, const QString& ext) {
    context_.showPreview(sender, ext);
  };
  dialog.Filter = kJamFilter;
  dialog.Title = QStringLiteral("Open a JAM file");
  dialog.ShowPlacesBar = options_.ShowPlacesBar;
  if (dialog.Execute()) {
    const std::string file = toPath(dialog.FileName);
    options_.LastJAMDir = directoryPart(file);
    context_.dialogParent()->repaint();
    load(file);
  }
}

bool DocumentFiles::saveAs() {
  if (!document_.jam()) return false;
  THWJAMSaveDialogEx dialog(context_.dialogParent(), host_);
  dialog.FileName = fromPath(fileNamePart(document_.CurrentFileName()));
  dialog.InitialDir = fromPath(options_.LastJAMDir);
  dialog.Options = kDefaultDialogOptions & ~(ofShowHelp | ofEnableSizing);
  if (options_.OverwriteWithoutPrompt)
    dialog.Options &= ~ofOverwritePrompt;
  else
    dialog.Options |= ofOverwritePrompt;
  dialog.Filter = kJamFilter;
  dialog.Title = QStringLiteral("Save a JAM file");
  dialog.ShowPlacesBar = options_.ShowPlacesBar;
  if (!dialog.Execute()) return false;

  // The document's own name keeps its bytes, also where they are not text; a typed name that
  // cannot be written as shown is refused rather than written under another name.
  const auto chosen = chosenPath(dialog.FileName, {options_.LastJAMDir, directoryPart(document_.CurrentFileName())},
                                 fileNamePart(document_.CurrentFileName()));
  if (!chosen) {
    host_.showError(unwritableNameMessage(dialog.FileName));
    return false;
  }
  const std::string& path = *chosen;
  HourglassCursor cursor;
  // Whatever happens below, the folder is remembered and the cursor comes back.
  struct Finally {
    Quarvel2Global& state;
    const std::string& path;
    ~Finally() { state.LastJAMDir = directoryPart(path); }
  } finally{options_, path};
  context_.dialogParent()->repaint();
  if (options_.AlwaysFixBlackTransparency) editing_.fixBlackTransparency();
  // A failed write is reported by the document and leaves the document marked modified.
  if (!document_.jam()->SaveToFile(path)) return false;
  document_.markSaved();
  return true;
}

}  // namespace quarvel
