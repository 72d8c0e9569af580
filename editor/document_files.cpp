#include "editor/document_files.h"

#include "dialogs/HWJAMPreviewEx.h"
#include "editor/Quarvel2Global.h"
#include "editor/Quarvel2Main.h"
#include "editor/document_history.h"
#include "editor/file_name_text.h"
#include "editor/hourglass_cursor.h"
#include "editor/modal_host.h"
#include "platform/file_io.h"

namespace quarvel {

namespace {

const QString kJamFilter = QStringLiteral("JAM files|*.JAM|All files|*.*");
const QString kUnsavedChanges = QStringLiteral("This JAM has been changed. Do you want to save it now?");

}  // namespace

bool DocumentFiles::askToSaveChanges() {
  if (!state_.Modified) return true;
  switch (host_.confirm(kUnsavedChanges, {MessageButton::Yes, MessageButton::No, MessageButton::Cancel})) {
    case MessageButton::Yes:
      // Unsaved work is never dropped behind the user's back: a save that did not happen stops
      // the command that asked.
      return window_.Save1Click();
    case MessageButton::No:
      return true;
    default:
      return false;
  }
}

void DocumentFiles::open() {
  if (!askToSaveChanges()) return;
  THWJAMOpenPreviewDialogEx dialog(&window_, host_);
  dialog.InitialDir = fromPath(state_.LastJAMDir);
  dialog.Options = kDefaultDialogOptions & ~(ofShowHelp | ofEnableSizing);
  dialog.OnPreview = [this](THWJAMOpenPreviewDialogEx& sender, const QString& ext) {
    window_.DialogPreview(sender, ext);
  };
  dialog.Filter = kJamFilter;
  dialog.Title = QStringLiteral("Open a JAM file");
  dialog.ShowPlacesBar = state_.ShowPlacesBar;
  if (dialog.Execute()) {
    const std::string file = toPath(dialog.FileName);
    state_.LastJAMDir = directoryPart(file);
    window_.repaint();
    window_.OpenDocument(file);
  }
}

bool DocumentFiles::saveAs() {
  if (!state_.CurrentJAM) return false;
  THWJAMSaveDialogEx dialog(&window_, host_);
  dialog.FileName = fromPath(fileNamePart(state_.CurrentFileName));
  dialog.InitialDir = fromPath(state_.LastJAMDir);
  dialog.Options = kDefaultDialogOptions & ~(ofShowHelp | ofEnableSizing);
  if (state_.OverwriteWithoutPrompt)
    dialog.Options &= ~ofOverwritePrompt;
  else
    dialog.Options |= ofOverwritePrompt;
  dialog.Filter = kJamFilter;
  dialog.Title = QStringLiteral("Save a JAM file");
  dialog.ShowPlacesBar = state_.ShowPlacesBar;
  if (!dialog.Execute()) return false;

  // The document's own name keeps its bytes, also where they are not text; a typed name that
  // cannot be written as shown is refused rather than written under another name.
  const auto chosen = chosenPath(dialog.FileName, {state_.LastJAMDir, directoryPart(state_.CurrentFileName)},
                                 fileNamePart(state_.CurrentFileName));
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
  } finally{state_, path};
  window_.repaint();
  if (state_.AlwaysFixBlackTransparency) window_.Fixblacktransparency1Click(&window_);
  // A failed write is reported by the document and leaves the document marked modified.
  if (!state_.CurrentJAM->SaveToFile(path)) return false;
  history_.markSaved();
  window_.SetModified(false);
  return true;
}

}  // namespace quarvel
