/*
 * Builds the editor's main window around one JamDocument. Menu actions and view events are wired
 * to handlers that run inside runGuarded, and the editing, bitmap, external-edit and file helpers
 * work on the shared document and state. The document's signals drive the title, the enabled
 * commands and the overlap count in the status bar. Start-up reads the settings and opens a
 * command-line file before the first paint, holding back its messages; after that paint, a queued
 * FormShow reports them. Closing asks about unsaved changes, and destruction resets the document
 * and writes the settings.
 */
#include "editor/Quarvel2Main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <utility>

#include "dialogs/HWJAMPreviewEx.h"
#include "dialogs/Quarvel2About.h"
#include "dialogs/Quarvel2Options.h"
#include "dialogs/preview_content.h"
#include "document/jam_document.h"
#include "editor/bitmap_commands.h"
#include "editor/canvas_view.h"
#include "editor/document_files.h"
#include "editor/document_views.h"
#include "editor/drop_target.h"
#include "editor/external_edit_commands.h"
#include "editor/find_bar.h"
#include "editor/main_window_placement.h"
#include "editor/recent_files_menu.h"
#include "editor/status_panels.h"
#include "editor/texture_arrangement.h"
#include "editor/texture_editing.h"
#include "editor/texture_tree.h"
#include "platform/file_io.h"
#include "shell/shell_services.h"
#include "ui/application.h"
#include "ui/error_handler.h"
#include "ui/file_name_text.h"
#include "ui/icons.h"
#include "ui/modal_host.h"
#include "ui/system_colors.h"

namespace quarvel {


// Every action wired through here first ends the status bar's note, and then runs its handler
// inside runGuarded.
template <class F>
void TFQuarvel2::onTriggered(QAction* action, F handler) {
  connect(action, &QAction::triggered, this, [this, handler]() {
    startCommand();
    runGuarded(handler);
  });
}

void TFQuarvel2::startCommand() { StatusBar->endNote(); }

// files_ takes *editing_, so it depends on editing_ being declared, and therefore built, before
// it; every helper takes the document, which is created just before them.
TFQuarvel2::TFQuarvel2(Quarvel2Global& state, ModalHost& host, const std::vector<std::string>& arguments,
                       ShellServices* shell,
                       QWidget* parent)
    : QMainWindow(parent),
      state_(state),
      host_(host),
      shell_(shell),
      document_(new JamDocument(this)),
      editing_(std::make_unique<TextureEditing>(*document_, host, state, context())),
      bitmaps_(std::make_unique<BitmapCommands>(*document_, host, state, context())),
      externalEditing_(std::make_unique<ExternalEditCommands>(*document_, host, state, context())),
      files_(std::make_unique<DocumentFiles>(*document_, host, state, context(), *editing_, *this, shell)) {
  setObjectName(QStringLiteral("FQuarvel2"));
  resize(454, 500);
  setWindowIcon(appIcon());
  // The actions come first because the layout uses them, connectDocument ties the Enter shortcuts
  // to Textureproperties1, and FormCreate disables the zoom actions.
  buildActions();
  buildLayout();
  connectDocument();
  // The sink shows a message in an error box under the application title; because it captures this
  // window, the destructor clears it.
  setUncaughtErrorSink([this](const QString& message) {
    host_.messageBox(MessageKind::Error, applicationTitle(), message, {MessageButton::Ok});
  });
  FormCreate(arguments);
}

TFQuarvel2::~TFQuarvel2() {
  // The sink is cleared only after FormDestroy, because its lambda refers to this window and must
  // not outlive it.
  FormDestroy();
  setUncaughtErrorSink(nullptr);
}

void TFQuarvel2::buildActions() {
  WindowActions::buildActions(*this, document_->stack());
  onTriggered(Open1, [this] { Open1Click(); });
  onTriggered(Save1, [this] { Save1Click(); });
  onTriggered(Exit1, [this] { Exit1Click(); });
  onTriggered(Options1, [this] { Options1Click(); });
  onTriggered(About1, [this] { About1Click(); });
  onTriggered(Fixblacktransparency1, [this] { Fixblacktransparency1Click(Fixblacktransparency1); });
  onTriggered(Addtexture1, [this] { Addtexture1Click(); });
  onTriggered(Deletetexture1, [this] { Deletetexture1Click(); });
  onTriggered(Textureproperties1, [this] { Textureproperties1Click(); });
  onTriggered(ChangeCanvasHeight1, [this] { ChangeCanvasHeight1Click(); });
  onTriggered(ExportCanvas1, [this] { ExportCanvas1Click(); });
  onTriggered(ImportCanvas1, [this] { ImportCanvas1Click(); });
  onTriggered(Exporttexture1, [this] { Exporttexture1Click(); });
  onTriggered(Importtexture1, [this] { Importtexture1Click(); });
  onTriggered(Edittextureexternally1, [this] { Edittextureexternally1Click(); });
  onTriggered(Packtextures1, [this] { Packtextures1Click(); });
  // The dither toggle only updates the shared state, so it skips startCommand and runGuarded.
  connect(Dither24bitpictures1, &QAction::toggled, this, [this](bool on) { state_.DitherPictures = on; });
  onTriggered(ZoomIn1, [this] { TBZoomInClick(); });
  onTriggered(ZoomOut1, [this] { TBZoomOutClick(); });
  onTriggered(ZoomReset1, [this] { TBZoomResetClick(); });
  onTriggered(Grid1, [this] { TBGridClick(); });
  onTriggered(Overlaps1, [this] { TBOverlapsClick(); });
  // arrangement_ is created later, in connectDocument; these lambdas read it only when triggered.
  onTriggered(PlaceInFreeSpace1, [this] { arrangement_->placeInFreeSpace(); });
  onTriggered(Find1, [this] { JAMFindBar->open(); });
  onTriggered(FindNext1, [this] { arrangement_->finder().findNext(); });
  onTriggered(FindPrevious1, [this] { arrangement_->finder().findPrevious(); });
}

void TFQuarvel2::buildLayout() {
  buildPanes(*this, [this](QWidget* central) {
    buildToolBar(central);
    return CoolBar;
  });

  // A click, a mouse-down and a keyboard move all end in JAMTreeNTClick, so several of them
  // reaching the same texture do no harm: select() returns early when the index has not changed.
  connect(JAMTreeNT, &QAbstractItemView::clicked, this, [this] { runGuarded([this] { JAMTreeNTClick(); }); });
  connect(JAMTreeNT, &TextureTreeView::mouseDown, this,
          [this](Qt::MouseButton b) { runGuarded([this, b] { JAMTreeNTMouseDown(b); }); });
  // Moving through the tree with the keyboard selects as a click does (after the tree has opened
  // the new node).
  connect(JAMTreeNT, &TextureTreeView::selectedNodeChanged, this, [this] { runGuarded([this] { JAMTreeNTClick(); }); });
  connect(JAMTreeNT, &TextureTreeView::mouseDoubleClicked, this,
          [this] { runGuarded([this] { JAMTreeNTDblClick(); }); });
  // Right-clicking the tree or the picture opens the same PMImage menu, with the point mapped from
  // viewport to screen coordinates.
  connect(JAMTreeNT, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PMImage->popup(JAMTreeNT->viewport()->mapToGlobal(p)); });

  // The view reports widget coordinates, and the handlers turn them into canvas points through
  // canvasPoint.
  connect(JAMImage32, &CanvasView::mousePressed, this,
          [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
            runGuarded([=, this] { JAMImage32MouseDown(b, m, x, y); });
          });
  connect(JAMImage32, &CanvasView::mouseMoved, this, [this](Qt::KeyboardModifiers m, int x, int y) {
    runGuarded([=, this] { JAMImage32MouseMove(m, x, y); });
  });
  connect(JAMImage32, &CanvasView::doubleClicked, this, [this] { runGuarded([this] { JAMImage32DblClick(); }); });
  connect(JAMImage32, &CanvasView::mouseLeft, this, [this] { runGuarded([this] { JAMImage32MouseLeave(); }); });
  // A turn over the picture passes the picture as sender, so a Ctrl zoom is anchored at the
  // pointer rather than the centre.
  connect(JAMImage32, &CanvasView::wheelTurned, this, [this](Qt::KeyboardModifiers m, int delta, QPoint pos) {
    runGuarded([=, this] {
      bool handled = false;
      FormMouseWheel(JAMImage32, m, delta, pos, handled);
    });
  });
  connect(JAMImage32, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PMImage->popup(JAMImage32->viewport()->mapToGlobal(p)); });
}

void TFQuarvel2::FormCreate(const std::vector<std::string>& arguments) {
  // Dropped files reach DFTDrop inside runGuarded, which raises the window before opening.
  DFT = new DropTarget(*this, [this](const std::vector<std::string>& files) { runGuarded([&] { DFTDrop(files); }); });
  updateTitle();
  // ZoomFactor is 0 until this point, and canvasPoint divides by it, so no mouse position can be
  // converted before this line.
  state_.ZoomFactor = 1;
  // A registry that cannot be read or written is reported, and the editor starts all the same.
  if (shell_) {
    // Each registry call is guarded on its own, so a failure in one still lets the other run.
    runGuarded([this] { shell_->dropMissingRecentFiles(); });
    runGuarded([this] { shell_->writeDocumentType(); });
  }
  // The file to open before the window is first shown.
  document_->setFileName(arguments.empty() ? std::string() : arguments.front());
  // The options' defaults stand wherever the store holds no value.
  static_cast<EditorOptions&>(state_) = EditorOptions{};
  // The command-line name stored just above is passed in, after the options have been put back to
  // their defaults.
  if (shell_) runGuarded([this] { shell_->readSettings(state_, document_->CurrentFileName()); });
  // The restored placement is applied now, but it is checked against the screens only at the first
  // show (see showEvent).
  placementRestored_ = MainWindowPlacement::restore(*this, *Splitter, state_.Window);
  Dither24bitpictures1->setChecked(state_.DitherPictures);
  // From here on, event() sends status tips to the status bar's hint panel.
  hintHandlerInstalled_ = true;
  // The zoom and view actions stay off until a document arrives and EnableDocumentCommands turns
  // them on.
  for (QAction* a : {ZoomIn1, ZoomOut1, ZoomReset1, Grid1, Overlaps1}) a->setEnabled(false);
  for (QAction* s : toolBarSeparators_) s->setEnabled(false);
  overlay_.setFont(OverlayRenderer::defaultFont());
  if (shell_)
    recentFiles_ = new RecentFilesMenu(*FileMenu, *N2, *shell_,
                                       [this](const std::string& file) { dfsMRUMRUItemClick(file); });
  // The command-line file now, so that the window's first paint shows it; what opening it has to
  // say waits until the window has been drawn (FormShow).
  if (!document_->CurrentFileName().empty()) {
    // This is a copy, so that any change to the document's file name while opening cannot alter
    // the name being used.
    const std::string file(document_->CurrentFileName());
    // While holdErrors_ is set, showError queues messages in heldErrors_ instead of showing them;
    // FormShow shows them after the first paint.
    holdErrors_ = true;
    try {
      // The loader is silent about a missing file, which suits a recently-used entry whose file
      // has gone; a name the user typed is worth a word.
      if (fileStatus(file) == FileStatus::Missing) showError("Error: Cannot find file \"" + file + "\".");
      OpenDocument(file);
    } catch (...) {
      // A failure is kept as well, and FormShow rethrows it after the held messages.
      heldFailure_ = std::current_exception();
    }
    holdErrors_ = false;
  }
}

void TFQuarvel2::FormDestroy() {
  // Resetting to no document clears the undo stack, whose steps refer to the document, and emits
  // documentReset, which disables the window's commands.
  document_->reset(nullptr, {});
  // A window never shown has no place of its own to keep; the stored one stays.
  if (shown_) state_.Window = MainWindowPlacement::capture(*this, *Splitter);
  if (shell_) {
    // A failing store must not take the shutdown down with it; the editor is closing anyway.
    runGuarded([this] { shell_->writeSettings(state_); });
  }
  // The menu exists only with a shell, so this pointer may be null, which delete accepts.
  delete recentFiles_;
  recentFiles_ = nullptr;
}

QString TFQuarvel2::statusText(int panel) const { return StatusBar->text(panel); }
void TFQuarvel2::setStatusText(int panel, const QString& text) { StatusBar->setText(panel, text); }

// With unsaved changes the title is titleText, then " - [ ", the name part, then " ]*"; an
// unchanged document with no file name shows titleText alone.
void TFQuarvel2::updateTitle() {
  const QString t = titleText();
  const QString name = displayText(fileNamePart(document_->CurrentFileName()));
  QString title;
  // Without a document the title names no file (not even one about to be opened).
  if (!document_->JAMLoaded())
    title = t;
  else if (document_->Modified())
    title = t + " - [ " + name + " ]*";
  else if (!document_->CurrentFileName().empty())
    title = t + " - [ " + name + " ]";
  else
    title = t;
  // The text is stored as the application title first, so the error sink's boxes carry the same
  // caption as the window.
  setApplicationTitle(title);
  setWindowTitle(applicationTitle());
}

// Turns the document commands on or off as a document comes or goes, and sets the view back to
// zoom 1.
void TFQuarvel2::EnableDocumentCommands(bool enabled) {
  for (QAction* a : {Save1, ExportCanvas1, ImportCanvas1, Fixblacktransparency1, ChangeCanvasHeight1, Addtexture1,
                     Deletetexture1, Importtexture1, Exporttexture1, Textureproperties1, Edittextureexternally1,
                     Packtextures1})
    a->setEnabled(enabled);
  // ZoomOut1 is left out here because, at zoom 1, there is nothing to zoom out of; it is turned
  // off below whatever enabled is.
  for (QAction* a : {ZoomIn1, ZoomReset1, Grid1, Overlaps1, PlaceInFreeSpace1, Find1, FindNext1, FindPrevious1})
    a->setEnabled(enabled);
  // The checks are synced from the options, which may have been read or changed since the actions
  // were built.
  Overlaps1->setChecked(state_.ShowOverlaps);
  if (!enabled) JAMFindBar->close();
  // The zoom starts at its lowest value again.
  ZoomOut1->setEnabled(false);
  Grid1->setChecked(state_.ShowGrid);
  state_.ZoomFactor = 1;
  JAMImage32->setScale(1);
}

void TFQuarvel2::ShowApplicationHint(const QString& hint) { StatusBar->showHint(hint); }

// Until FormCreate sets hintHandlerInstalled_, status tips go to QMainWindow's default handling.
bool TFQuarvel2::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip && hintHandlerInstalled_) {
    ShowApplicationHint(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QMainWindow::event(e);
}

// Messages are routed by holdErrors_: queued during start-up, shown straight away otherwise.
void TFQuarvel2::showError(const std::string& message) {
  if (holdErrors_)
    heldErrors_.push_back(message);
  else
    host_.showError(displayText(message));
}

void TFQuarvel2::showNote(const QString& text) { setStatusText(2, text); }

// A Qt path goes through toPath into the std::string overload, which loads through the file
// helper.
void TFQuarvel2::OpenDocument(const QString& path) { OpenDocument(toPath(path)); }

void TFQuarvel2::OpenDocument(const std::string& path) { files_->load(path); }

void TFQuarvel2::BuildTextureTree() { views_->buildTree(); }

void TFQuarvel2::connectDocument() {
  views_ = new DocumentViews(*document_, *JAMTreeNT, *JAMImage32, overlay_, [this] { return overlaySettings(); },
                             [this] { return displayText(fileNamePart(document_->CurrentFileName())); }, this);
  // The title and the enabled commands follow the document too.
  connect(document_, &JamDocument::documentReset, this, [this] {
    updateTitle();
    EnableDocumentCommands(document_->JAMLoaded());
  });
  connect(document_, &JamDocument::modifiedChanged, this, [this] { updateTitle(); });
  // Panel 3 is rewritten on each draw and left empty when overlaps are hidden or no document is
  // loaded; for example, a count of 3 gives "3 overlapping textures".
  connect(views_, &DocumentViews::pictureDrawn, this, [this](int overlapping) {
    QString text;
    if (state_.ShowOverlaps && document_->JAMLoaded())
      text = overlapping == 0   ? QStringLiteral("No overlapping textures")
             : overlapping == 1 ? QStringLiteral("1 overlapping texture")
                                : QStringLiteral("%1 overlapping textures").arg(overlapping);
    StatusBar->setText(3, text);
  });
  // This second documentReset slot clears the overlap text once no document is left, because no
  // draw would replace it.
  connect(document_, &JamDocument::documentReset, this, [this] {
    if (!document_->JAMLoaded()) StatusBar->setText(3, {});
  });
  // The arrangement takes the views by reference, so it is created after them.
  arrangement_ = new TextureArrangement(*document_, host_, state_, context(), *views_, *JAMImage32, *JAMTreeNT,
                                        *JAMFindBar, *StatusBar, this);
  // Enter on the picture or in the tree opens the selected texture's properties, as F2 does.
  for (QWidget* w : {static_cast<QWidget*>(JAMImage32), static_cast<QWidget*>(JAMTreeNT)})
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
      auto* enter = new QShortcut(QKeySequence(key), w);
      enter->setContext(Qt::WidgetWithChildrenShortcut);
      connect(enter, &QShortcut::activated, Textureproperties1, &QAction::trigger);
    }
}

OverlaySettings TFQuarvel2::overlaySettings() const {
  return {state_.ShowGrid, state_.OnlyShowSelection, state_.GridNormalColor, state_.GridSelectedColor,
          state_.ShowOverlaps};
}

void TFQuarvel2::DrawOverlay(int selected) { views_->drawOverlay(selected); }

void TFQuarvel2::JAMTreeNTClick() {
  const QModelIndex node = JAMTreeNT->selectedNode();
  // With no node selected, nothing happens.
  if (!node.isValid()) return;
  // Nodes of no texture leave the selection as it is.
  if (const int texture = TextureTreeView::textureOf(node); texture >= 0) document_->select(texture);
}

void TFQuarvel2::JAMTreeNTMouseDown(Qt::MouseButton) { JAMTreeNTClick(); }

// A click on empty canvas (hit below 0) or on the texture already selected changes nothing;
// without a document there is nothing to hit.
void TFQuarvel2::JAMImage32MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
  if (!document_->jam()) return;
  const QPoint c = canvasPoint(x, y);
  const int hit = textureAt(*document_->jam(), c.x(), c.y());
  if (hit < 0 || hit == document_->SelectedTexture()) return;
  document_->select(hit);
  // Collapse node 1 with its descendants, select node 2 + 6i and open it, in one batch.
  JAMTreeNT->showTexture(hit);
}

// For example, at zoom 2 with offsets 10 and 0, the widget point (31, 5) gives the canvas point
// (10, 2).
QPoint TFQuarvel2::canvasPoint(int x, int y) const {
  // Truncating toward zero, as the offsets and the division do.
  return {(x - static_cast<int>(JAMImage32->offsetHorz())) / state_.ZoomFactor,
          (y - static_cast<int>(JAMImage32->offsetVert())) / state_.ZoomFactor};
}

// Panels 0 and 1 show the canvas position under the pointer, even when it is off the canvas or no
// document is loaded.
void TFQuarvel2::JAMImage32MouseMove(Qt::KeyboardModifiers, int x, int y) {
  const QPoint c = canvasPoint(x, y);
  StatusBar->setText(0, QStringLiteral("X: ") + QString::number(c.x()));
  StatusBar->setText(1, QStringLiteral("Y: ") + QString::number(c.y()));
}

void TFQuarvel2::JAMImage32MouseLeave() {
  StatusBar->setText(0, QStringLiteral("X: "));
  StatusBar->setText(1, QStringLiteral("Y: "));
}

// For example, at zoom 5 a zoom in asks for 6, which is clamped to 5, so only the buttons are set
// again: ZoomIn off, ZoomOut on.
void TFQuarvel2::setZoom(int zoom, QPointF anchor) {
  // The display image stays at canvas resolution; the view scales it, frames and IDs included.
  state_.ZoomFactor = std::clamp(zoom, 1, 5);
  ZoomIn1->setEnabled(state_.ZoomFactor < 5);
  ZoomOut1->setEnabled(state_.ZoomFactor > 1);
  JAMImage32->setScale(state_.ZoomFactor, anchor);
}

void TFQuarvel2::TBZoomInClick() { setZoom(state_.ZoomFactor + 1, JAMImage32->centre()); }
void TFQuarvel2::TBZoomOutClick() { setZoom(state_.ZoomFactor - 1, JAMImage32->centre()); }
void TFQuarvel2::TBZoomResetClick() { setZoom(1, JAMImage32->centre()); }

// The flag lives in the shared state, which the views read through overlaySettings, so the picture
// is drawn again after the change.
void TFQuarvel2::TBOverlapsClick() {
  state_.ShowOverlaps = !state_.ShowOverlaps;
  Overlaps1->setChecked(state_.ShowOverlaps);
  views_->redrawWithSelection();
}

void TFQuarvel2::TBGridClick() {
  state_.ShowGrid = !state_.ShowGrid;
  Grid1->setChecked(state_.ShowGrid);
  views_->redrawWithSelection();
}

// Ctrl with the wheel zooms, and anything else scrolls vertically; the zoom needs a loaded
// document, but the scroll does not.
void TFQuarvel2::FormMouseWheel(QObject* sender, Qt::KeyboardModifiers shift, int wheelDelta, QPoint mousePos,
                                bool&) {
  if (shift & Qt::ControlModifier) {
    // A step a notch, about the point under the pointer when it is over the picture.
    const int steps = JAMImage32->zoomStepsFor(wheelDelta);
    if (steps != 0 && document_->JAMLoaded())
      setZoom(state_.ZoomFactor + steps, sender == JAMImage32 ? QPointF(mousePos) : JAMImage32->centre());
    return;
  }
  // A turn away from the user scrolls towards the top; a notch (120) moves 120 pixels.
  JAMImage32->scrollBy(0, -wheelDelta);
}

// The event is accepted even if the guarded call failed, so it does not travel on to a parent
// widget.
void TFQuarvel2::wheelEvent(QWheelEvent* event) {
  // Turns that no child took (over the tool bar, the status bar) scroll the picture too.
  runGuarded([&] {
    bool handled = false;
    FormMouseWheel(this, event->modifiers(), event->angleDelta().y(), event->position().toPoint(), handled);
  });
  event->accept();
}

void TFQuarvel2::Fixblacktransparency1Click(QObject*) { editing_->fixBlackTransparency(); }

// ---- Editing ----------------------------------------------------------------------------------

void TFQuarvel2::Addtexture1Click() { editing_->addTexture(); }
void TFQuarvel2::Deletetexture1Click() { editing_->deleteTexture(); }
// The menu, Enter and a double-click on the picture all end in editProperties.
void TFQuarvel2::Textureproperties1Click() { JAMImage32DblClick(); }
void TFQuarvel2::JAMImage32DblClick() { editing_->editProperties(); }
void TFQuarvel2::ChangeCanvasHeight1Click() { editing_->editCanvasHeight(); }
void TFQuarvel2::JAMTreeNTDblClick() { editing_->editFromTree(JAMTreeNT->selectedTarget()); }

// ---- Bitmap import and export -----------------------------------------------------------------

void TFQuarvel2::ExportCanvas1Click() { bitmaps_->exportCanvas(); }
void TFQuarvel2::ImportCanvas1Click() { bitmaps_->importCanvas(); }
void TFQuarvel2::Exporttexture1Click() { bitmaps_->exportTexture(); }
void TFQuarvel2::Importtexture1Click() { bitmaps_->importTexture(); }
void TFQuarvel2::Edittextureexternally1Click() { externalEditing_->editExternally(); }
void TFQuarvel2::Packtextures1Click() { editing_->packTextures(); }

// ---- Opening and saving -----------------------------------------------------------------------

void TFQuarvel2::Open1Click() { files_->open(); }
bool TFQuarvel2::Save1Click() { return files_->saveAs(); }

// Once the user agrees, terminated_ lets closeEvent accept without asking a second time.
void TFQuarvel2::Exit1Click() {
  if (!files_->askToSaveChanges()) return;
  terminated_ = true;
  emit terminateRequested();
}

// Each dialog is made on first use by its maker, which must set the matching member; without a
// maker the member stays null, which the callers here check.
TFQuarvel2About* TFQuarvel2::aboutDialog() {
  if (!FQuarvel2About && dialogMakers_.about) dialogMakers_.about();
  return FQuarvel2About;
}

TFTextureProperties* TFQuarvel2::propertiesDialog() {
  if (!FTextureProperties && dialogMakers_.properties) dialogMakers_.properties();
  return FTextureProperties;
}

TFOptions* TFQuarvel2::optionsDialog() {
  if (!FOptions && dialogMakers_.options) dialogMakers_.options();
  return FOptions;
}

// Only an accepted dialog redraws, and the grid check then follows ShowGrid as the dialog left it.
void TFQuarvel2::Options1Click() {
  TFOptions* options = optionsDialog();
  if (!options || host_.execDialog(*options) != QDialog::Accepted) return;
  // New grid colours and settings show at once.
  views_->redrawWithSelection();
  Grid1->setChecked(state_.ShowGrid);
}

void TFQuarvel2::About1Click() {
  if (TFQuarvel2About* about = aboutDialog()) host_.execDialog(*about);
}

bool TFQuarvel2::FormCloseQuery() { return files_->askToSaveChanges(); }

// A close after Exit passes without asking; otherwise FormCloseQuery decides, and if it does not
// return, canClose stays false and the window stays open.
void TFQuarvel2::closeEvent(QCloseEvent* event) {
  if (terminated_) {
    event->accept();
    return;
  }
  bool canClose = false;
  runGuarded([&] { canClose = FormCloseQuery(); });
  if (canClose) {
    terminated_ = true;
    event->accept();
  } else {
    event->ignore();
  }
}

// Only the first show places the window: a restored placement is kept on screen; otherwise the
// window is centred on its screen's available area.
void TFQuarvel2::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  if (placementRestored_) {
    MainWindowPlacement::keepFrameOnScreen(*this);
    return;
  }
  // For example, an available area centred at (960, 520) and a 454 by 500 window (rect centre
  // (226, 249)) move the window to (734, 271).
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

void TFQuarvel2::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  if (painted_) return;
  painted_ = true;
  // The first show's boxes come right after this paint pass, so that no box ever stands over a
  // window not yet drawn.
  QMetaObject::invokeMethod(
      this,
      [this] {
        runGuarded([this] { FormShow(); });
        // This is set once runGuarded returns, so it is also set when FormShow threw.
        firstShowDone_ = true;
      },
      Qt::QueuedConnection);
}

// holdErrors_ is false by now, so showError shows each held message instead of queuing it again;
// exchange empties the queue first.
void TFQuarvel2::FormShow() {
  // What the settings store had to work around is said once, when the window is there to see.
  if (shell_)
    for (const std::string& warning : shell_->takeWarnings())
      host_.messageBox(MessageKind::Warning, QStringLiteral("Warning"), displayText(warning),
                       {MessageButton::Ok});
  // Then what opening the command-line file had to say, in the order it was said.
  for (const std::string& message : std::exchange(heldErrors_, {})) showError(message);
  // The failure is cleared before it is rethrown, so it reaches the runGuarded around FormShow
  // only once.
  if (heldFailure_) std::rethrow_exception(std::exchange(heldFailure_, nullptr));
}

// Recent-file entries do not go through onTriggered, so they end the note themselves.
void TFQuarvel2::dfsMRUMRUItemClick(const std::string& fileName) {
  startCommand();
  files_->openRecent(fileName);
}

void TFQuarvel2::DFTDrop(const QStringList& files) {
  std::vector<std::string> paths;
  for (const QString& f : files) paths.push_back(toPath(f));
  DFTDrop(paths);
}

// A drop can come while another application is in front, so the window is raised and activated
// before any box from opening appears.
void TFQuarvel2::DFTDrop(const std::vector<std::string>& files) {
  startCommand();
  raise();
  activateWindow();
  files_->openFirst(files);
}

void TFQuarvel2::DialogPreview(THWJAMOpenPreviewDialogEx& sender, const QString& ext) {
  previewFile(sender, ext, state_.DisableJAMPreview);
}

}  // namespace quarvel
