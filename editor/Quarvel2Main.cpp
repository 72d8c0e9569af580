#include "editor/Quarvel2Main.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <utility>

#include "dialogs/HWJAMPreviewEx.h"
#include "dialogs/Quarvel2About.h"
#include "dialogs/Quarvel2Options.h"
#include "dialogs/preview_content.h"
#include "editor/application.h"
#include "editor/bitmap_commands.h"
#include "editor/canvas_view.h"
#include "editor/document_files.h"
#include "editor/document_history.h"
#include "editor/drop_target.h"
#include "editor/error_handler.h"
#include "editor/file_name_text.h"
#include "editor/hourglass_cursor.h"
#include "editor/icons.h"
#include "editor/modal_host.h"
#include "editor/recent_files_menu.h"
#include "editor/shell_services.h"
#include "editor/system_colors.h"
#include "editor/texture_editing.h"
#include "editor/texture_tree.h"
#include "platform/file_io.h"

namespace quarvel {

const char* const AppKeyName = "Quarvel - Beta";

const char* const FieldLabels[8] = {"Texture ID", "Left", "Top", "Width", "Height", "Flags", "Canvas height", "JAM flags"};

const THWJAM_HEADER NewTextureTemplate = kNewTextureTemplate;

namespace {

QAction* separator(QObject* parent) {
  auto* a = new QAction(parent);
  a->setSeparator(true);
  return a;
}

}  // namespace

template <class F>
void TFQuarvel2::onTriggered(QAction* action, F handler) {
  connect(action, &QAction::triggered, this, [this, handler]() {
    startCommand();
    runGuarded(handler);
  });
}

void TFQuarvel2::startCommand() {
  // The note of the previous command goes; a hint shown now stays until the pointer moves on.
  if (panels_[2]->text() == note_) panels_[2]->clear();
  note_.clear();
}

TFQuarvel2::TFQuarvel2(Quarvel2Global& state, ModalHost& host, const std::vector<std::string>& arguments,
                       ShellServices* shell,
                       QWidget* parent)
    : QMainWindow(parent),
      state_(state),
      host_(host),
      shell_(shell),
      history_(new DocumentHistory(state, this)),
      editing_(std::make_unique<TextureEditing>(*this, state, host, *history_)),
      bitmaps_(std::make_unique<BitmapCommands>(*this, state, host, *history_)),
      files_(std::make_unique<DocumentFiles>(*this, state, host, *history_)) {
  setObjectName(QStringLiteral("FQuarvel2"));
  resize(454, 500);
  setWindowIcon(appIcon());
  buildActions();
  buildLayout();
  setUncaughtErrorSink([this](const QString& message) {
    host_.messageBox(MessageKind::Error, applicationTitle(), message, {MessageButton::Ok});
  });
  FormCreate(arguments);
}

TFQuarvel2::~TFQuarvel2() {
  FormDestroy();
  setUncaughtErrorSink(nullptr);
}

QToolButton* TFQuarvel2::addToolButton(const char* name, const char* icon, const char* hint) {
  auto* b = new QToolButton(ToolBar1);
  b->setObjectName(QString::fromLatin1(name));
  b->setIcon(toolbarIcon(icon));
  b->setAutoRaise(true);
  b->setToolTip(QString::fromLatin1(hint));
  b->setStatusTip(QString::fromLatin1(hint));
  ToolBar1->addWidget(b);
  return b;
}

void TFQuarvel2::buildActions() {
  auto action = [this](const char* name, const char* caption, const char* hint) {
    auto* a = new QAction(QString::fromLatin1(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    if (hint) a->setStatusTip(QString::fromLatin1(hint));
    return a;
  };
  Open1 = action("Open1", "Open", "Open JAM");
  Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  Save1 = action("Save1", "Save as ...", "Save JAM");
  Save1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  Save1->setEnabled(false);
  N2 = separator(this);
  N2->setObjectName(QStringLiteral("N2"));
  Exit1 = action("Exit1", "Exit", "Quit Quarvel");
  ImportCanvas1 = action("ImportCanvas1", "Import Canvas", "Import canvas from file");
  ExportCanvas1 = action("ExportCanvas1", "Export Canvas", "Export canvas to file");
  Fixblacktransparency1 = action("Fixblacktransparency1", "Fix black transparency", nullptr);
  ChangeCanvasHeight1 = action("ChangeCanvasHeight1", "Change Canvas Height", "Change the height of the canvas ");
  Options1 = action("Options1", "Options", "Configure Quarvel");
  About1 = action("About1", "About", "About Quarvel");
  Undo1 = history_->createUndoAction(this);
  Undo1->setObjectName(QStringLiteral("Undo1"));
  Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  Redo1 = history_->createRedoAction(this);
  Redo1->setObjectName(QStringLiteral("Redo1"));
  Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  for (QAction* a : {ImportCanvas1, ExportCanvas1, Fixblacktransparency1, ChangeCanvasHeight1}) a->setEnabled(false);

  Textureproperties1 = action("Textureproperties1", "Texture properties", "Edit texture properties");
  Addtexture1 = action("Addtexture1", "Add texture", "Add a texture");
  Deletetexture1 = action("Deletetexture1", "Delete texture", "Delete a texture");
  Importtexture1 = action("Importtexture1", "Import texture", "Import a texture from a file");
  Exporttexture1 = action("Exporttexture1", "Export texture", "Export a texture to a file");
  for (QAction* a : {Textureproperties1, Addtexture1, Deletetexture1, Importtexture1, Exporttexture1})
    a->setEnabled(false);

  // Menu captions carry no accelerator letters.
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  FileMenu = bar->addMenu(QStringLiteral("File"));
  FileMenu->setObjectName(QStringLiteral("File1"));
  FileMenu->addActions({Open1, Save1, N2, Exit1});
  QMenu* edit = bar->addMenu(QStringLiteral("Edit"));
  edit->setObjectName(QStringLiteral("Edit1"));
  edit->addActions({Undo1, Redo1, separator(this), ImportCanvas1, ExportCanvas1, separator(this),
                    Fixblacktransparency1, separator(this), ChangeCanvasHeight1, separator(this), Options1});
  QMenu* help = bar->addMenu(QStringLiteral("Help"));
  help->setObjectName(QStringLiteral("Help1"));
  help->addAction(About1);

  PMImage = new QMenu(this);
  PMImage->setObjectName(QStringLiteral("PMImage"));
  PMImage->addActions({Textureproperties1, separator(this), Addtexture1, Deletetexture1, separator(this),
                       Importtexture1, Exporttexture1});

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

  // The modified mark follows the history: back at the state last loaded or saved, it goes.
  connect(&history_->stack(), &QUndoStack::indexChanged, this, [this] { SetModified(!history_->atSavedState()); });
  history_->setReplayHandler([this](const StepEffect& effect) { editing_->showReplayedStep(effect); });
}

void TFQuarvel2::buildLayout() {
  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  CoolBar = new QFrame(central);
  CoolBar->setObjectName(QStringLiteral("CoolBar"));
  CoolBar->setFixedHeight(32);
  auto* band = new QHBoxLayout(CoolBar);
  band->setContentsMargins(2, 2, 2, 2);
  ToolBar1 = new QToolBar(CoolBar);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setIconSize(QSize(16, 16));
  ToolBar1->setMinimumHeight(22);
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  band->addWidget(ToolBar1);
  band->addStretch();

  TBOpen = addToolButton("TBOpen", "open", "Open JAM file");
  TBSave = addToolButton("TBSave", "save", "Save JAM file as ...");
  toolBarSeparators_.push_back(ToolBar1->addSeparator());
  TBNewTexture = addToolButton("TBNewTexture", "texture_new", "New a texture");
  TBDeleteTexture = addToolButton("TBDeleteTexture", "texture_delete", "Delete a texture");
  toolBarSeparators_.push_back(ToolBar1->addSeparator());
  TBImportTexture = addToolButton("TBImportTexture", "texture_import", "Import a texture from a file");
  TBExportTexture = addToolButton("TBExportTexture", "texture_export", "Export a texture to a file");
  toolBarSeparators_.push_back(ToolBar1->addSeparator());
  TBFixBlackTransparency = addToolButton("TBFixBlackTransparency", "fix_black", "Fix black transparency");
  toolBarSeparators_.push_back(ToolBar1->addSeparator());
  TBZoomIn = addToolButton("TBZoomIn", "zoom_in", "Zoom in");
  TBZoomOut = addToolButton("TBZoomOut", "zoom_out", "Zoom out");
  TBZoomReset = addToolButton("TBZoomReset", "zoom_reset", "Reset zoom");
  toolBarSeparators_.push_back(ToolBar1->addSeparator());
  TBGrid = addToolButton("TBGrid", "grid", "Toggle grid visibility");
  TBGrid->setCheckable(true);

  auto click = [this](QToolButton* b, auto handler) {
    connect(b, &QToolButton::clicked, this, [this, handler] {
      startCommand();
      runGuarded(handler);
    });
  };
  click(TBOpen, [this] { Open1Click(); });
  click(TBSave, [this] { Save1Click(); });
  click(TBNewTexture, [this] { Addtexture1Click(); });
  click(TBDeleteTexture, [this] { Deletetexture1Click(); });
  click(TBImportTexture, [this] { Importtexture1Click(); });
  click(TBExportTexture, [this] { Exporttexture1Click(); });
  click(TBFixBlackTransparency, [this] { Fixblacktransparency1Click(TBFixBlackTransparency); });
  click(TBZoomIn, [this] { TBZoomInClick(); });
  click(TBZoomOut, [this] { TBZoomOutClick(); });
  click(TBZoomReset, [this] { TBZoomResetClick(); });
  click(TBGrid, [this] { TBGridClick(); });

  Splitter = new QSplitter(Qt::Horizontal, central);
  Splitter->setObjectName(QStringLiteral("Splitter"));
  Splitter->setHandleWidth(3);
  Splitter->setChildrenCollapsible(false);

  PLeft = new QFrame(Splitter);
  PLeft->setObjectName(QStringLiteral("PLeft"));
  PLeft->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* leftLayout = new QVBoxLayout(PLeft);
  leftLayout->setContentsMargins(1, 1, 1, 1);
  JAMTreeNT = new TextureTreeView(PLeft);
  JAMTreeNT->setObjectName(QStringLiteral("JAMTreeNT"));
  JAMTreeNT->setImages(treeImages());
  JAMTreeNT->setContextMenuPolicy(Qt::CustomContextMenu);
  leftLayout->addWidget(JAMTreeNT);

  PImage = new QFrame(Splitter);
  PImage->setObjectName(QStringLiteral("PImage"));
  PImage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PImage->setAutoFillBackground(true);
  QPalette grey = PImage->palette();
  grey.setColor(QPalette::Window, QColor::fromRgb(colorToPixel(clGray)));
  PImage->setPalette(grey);
  auto* imageLayout = new QVBoxLayout(PImage);
  imageLayout->setContentsMargins(1, 1, 1, 1);
  JAMImage32 = new CanvasView(PImage);
  JAMImage32->setObjectName(QStringLiteral("JAMImage32"));
  JAMImage32->setContextMenuPolicy(Qt::CustomContextMenu);
  imageLayout->addWidget(JAMImage32);

  Splitter->addWidget(PLeft);
  Splitter->addWidget(PImage);
  Splitter->setStretchFactor(0, 0);
  Splitter->setStretchFactor(1, 1);
  Splitter->setSizes({169, 454 - 169 - 3});

  column->addWidget(CoolBar);
  column->addWidget(Splitter, 1);
  setCentralWidget(central);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setFixedHeight(19);
  StatusBar->setSizeGripEnabled(true);
  const int widths[3] = {60, 60, 256};
  const char* texts[3] = {"X:", "Y:", ""};
  for (int i = 0; i < 3; ++i) {
    panels_[i] = new QLabel(QString::fromLatin1(texts[i]), StatusBar);
    panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Hints carry file names (the recently-used entries'), shown as they are.
    panels_[i]->setTextFormat(Qt::PlainText);
    if (i < 2)
      panels_[i]->setFixedWidth(widths[i]);
    else
      panels_[i]->setMinimumWidth(widths[i]);
    StatusBar->addWidget(panels_[i], i == 2 ? 1 : 0);
  }
  setStatusBar(StatusBar);

  connect(JAMTreeNT, &QTreeWidget::itemClicked, this, [this] { runGuarded([this] { JAMTreeNTClick(); }); });
  connect(JAMTreeNT, &TextureTreeView::mouseDown, this,
          [this](Qt::MouseButton b) { runGuarded([this, b] { JAMTreeNTMouseDown(b); }); });
  // Moving through the tree with the keyboard selects as a click does (after the tree has opened
  // the new node).
  connect(JAMTreeNT, &QTreeWidget::currentItemChanged, this, [this] { runGuarded([this] { JAMTreeNTClick(); }); });
  // Value nodes are made from the open document's headers when first needed.
  JAMTreeNT->setHeaderSource([this](int texture) -> const THWJAM_HEADER* {
    const THWJAM* jam = state_.CurrentJAM.get();
    return jam && texture >= 0 && texture < jam->TextureCount ? &jam->Headers[static_cast<std::size_t>(texture)]
                                                               : nullptr;
  });
  connect(JAMTreeNT, &TextureTreeView::mouseDoubleClicked, this,
          [this] { runGuarded([this] { JAMTreeNTDblClick(); }); });
  connect(JAMTreeNT, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PMImage->popup(JAMTreeNT->viewport()->mapToGlobal(p)); });

  connect(JAMImage32, &CanvasView::mousePressed, this,
          [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
            runGuarded([=, this] { JAMImage32MouseDown(b, m, x, y); });
          });
  connect(JAMImage32, &CanvasView::mouseMoved, this, [this](Qt::KeyboardModifiers m, int x, int y) {
    runGuarded([=, this] { JAMImage32MouseMove(m, x, y); });
  });
  connect(JAMImage32, &CanvasView::doubleClicked, this, [this] { runGuarded([this] { JAMImage32DblClick(); }); });
  connect(JAMImage32, &CanvasView::mouseLeft, this, [this] { runGuarded([this] { JAMImage32MouseLeave(); }); });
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
  DFT = new DropTarget(*this, [this](const std::vector<std::string>& files) { runGuarded([&] { DFTDrop(files); }); });
  state_.JAMLoaded = false;
  SetModified(false);
  state_.ZoomFactor = 1;
  // A registry that cannot be read or written is reported, and the editor starts all the same.
  if (shell_) {
    runGuarded([this] { shell_->dropMissingRecentFiles(); });
    runGuarded([this] { shell_->writeDocumentType(); });
  }
  state_.CurrentFileName = arguments.empty() ? std::string() : arguments.front();
  // The options' defaults stand wherever the store holds no value.
  static_cast<EditorOptions&>(state_) = EditorOptions{};
  if (shell_) runGuarded([this] { shell_->readSettings(state_, state_.CurrentFileName); });
  hintHandlerInstalled_ = true;
  for (QToolButton* b : {TBOpen, TBSave, TBNewTexture, TBDeleteTexture, TBImportTexture, TBExportTexture,
                         TBFixBlackTransparency, TBZoomIn, TBZoomOut, TBZoomReset, TBGrid})
    b->setEnabled(false);
  for (QAction* s : toolBarSeparators_) s->setEnabled(false);
  TBOpen->setEnabled(true);
  overlay_.setFont(OverlayRenderer::defaultFont());
  if (shell_)
    recentFiles_ = new RecentFilesMenu(*FileMenu, *N2, *shell_,
                                       [this](const std::string& file) { dfsMRUMRUItemClick(file); });
  // The command-line file now, so that the window's first paint shows it; its boxes wait until
  // the window has been drawn (FormShow).
  if (!state_.CurrentFileName.empty()) {
    holdErrors_ = true;
    try {
      OpenDocument(std::string(state_.CurrentFileName));
    } catch (...) {
      heldFailure_ = std::current_exception();
    }
    holdErrors_ = false;
  }
}

void TFQuarvel2::FormDestroy() {
  state_.CurrentJAM.reset();
  if (shell_) {
    // A failing store must not take the shutdown down with it; the editor is closing anyway.
    runGuarded([this] { shell_->writeSettings(state_); });
  }
  delete recentFiles_;
  recentFiles_ = nullptr;
}

QString TFQuarvel2::statusText(int panel) const { return panels_[panel]->text(); }
void TFQuarvel2::setStatusText(int panel, const QString& text) {
  // What a command writes into the third panel is its note, which hints give back the panel to.
  if (panel == 2) note_ = text;
  panels_[panel]->setText(text);
}

void TFQuarvel2::SetModified(bool value) {
  state_.Modified = value;
  const QString t = titleText();
  const QString name = displayText(fileNamePart(state_.CurrentFileName));
  QString title;
  if (value)
    title = t + " - [ " + name + " ]*";
  else if (!state_.CurrentFileName.empty())
    title = t + " - [ " + name + " ]";
  else
    title = t;
  setApplicationTitle(title);
  setWindowTitle(applicationTitle());
}

void TFQuarvel2::EnableDocumentCommands(bool enabled) {
  for (QAction* a : {Save1, ExportCanvas1, ImportCanvas1, Fixblacktransparency1, ChangeCanvasHeight1, Addtexture1,
                     Deletetexture1, Importtexture1, Exporttexture1, Textureproperties1})
    a->setEnabled(enabled);
  for (QToolButton* b : {TBSave, TBNewTexture, TBDeleteTexture, TBImportTexture, TBExportTexture, TBZoomIn})
    b->setEnabled(enabled);
  // The zoom starts at its lowest value again.
  TBZoomOut->setEnabled(false);
  for (QToolButton* b : {TBZoomReset, TBFixBlackTransparency, TBGrid}) b->setEnabled(enabled);
  TBGrid->setChecked(state_.ShowGrid);
  state_.ZoomFactor = 1;
  JAMImage32->setScale(1);
}

void TFQuarvel2::ShowApplicationHint(const QString& hint) {
  // Qt sends an empty hint when the pointer leaves a control or a menu closes: the note returns.
  panels_[2]->setText(hint.isEmpty() ? note_ : hint);
}

bool TFQuarvel2::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip && hintHandlerInstalled_) {
    ShowApplicationHint(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QMainWindow::event(e);
}

void TFQuarvel2::showError(const std::string& message) {
  if (holdErrors_)
    heldErrors_.push_back(message);
  else
    host_.showError(displayText(message));
}

void TFQuarvel2::clearView() {
  QImage& bitmap = JAMImage32->bitmap();
  if (!bitmap.isNull()) bitmap.fill(colorToPixel(clAppWorkSpace));
  JAMImage32->bitmapChanged();
}

void TFQuarvel2::OpenDocument(const QString& path) { OpenDocument(toPath(path)); }

void TFQuarvel2::OpenDocument(const std::string& path) {
  if (path.empty()) return;
  HourglassCursor cursor;
  std::exception_ptr failure;
  bool loaded = false;
  // The steps belong to the document that goes.
  history_->clear();
  try {
    if (state_.JAMLoaded) {
      state_.CurrentJAM.reset();
      JAMTreeNT->clear();
      clearView();
      state_.JAMLoaded = false;
      // The emptied window shows while the next file loads.
      repaint();
    }
    state_.CurrentJAM = std::make_unique<THWJAM>(*this);
    loaded = state_.CurrentJAM->LoadFromFile(path);
  } catch (...) {
    // A load that raises leaves no half-loaded document behind.
    failure = std::current_exception();
    loaded = false;
  }
  try {
    if (loaded) {
      if (shell_) shell_->addRecentFile(path);
      state_.CurrentFileName = path;
      state_.JAMLoaded = true;
      state_.SelectedTexture = 0;
      SetModified(false);
      BuildTextureTree();
      DrawOverlay(0);
    } else {
      state_.CurrentJAM.reset();
      state_.CurrentFileName.clear();
      clearView();
      state_.JAMLoaded = false;
      SetModified(false);
    }
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  cursor.restore();
  EnableDocumentCommands(state_.JAMLoaded);
  if (isVisible()) {
    raise();
    activateWindow();
  }
  if (failure) std::rethrow_exception(failure);
}

void TFQuarvel2::BuildTextureTree() {
  JAMTreeNT->showDocument(displayText(fileNamePart(state_.CurrentFileName)), *state_.CurrentJAM);
}

OverlaySettings TFQuarvel2::overlaySettings() const {
  return {state_.ShowGrid, state_.OnlyShowSelection, state_.GridNormalColor, state_.GridSelectedColor};
}

void TFQuarvel2::DrawOverlay(int selected) {
  if (!state_.CurrentJAM) return;
  overlay_.render(*state_.CurrentJAM, overlaySettings(), selected, JAMImage32->bitmap());
  JAMImage32->bitmapChanged();
}

void TFQuarvel2::JAMTreeNTClick() {
  QTreeWidgetItem* node = JAMTreeNT->selectedNode();
  if (!node) return;
  const int old = state_.SelectedTexture;
  const int level = TextureTreeView::level(node);
  if (level == 3)
    state_.SelectedTexture = TextureTreeView::indexAmongSiblings(node->parent());
  else if (level == 2)
    state_.SelectedTexture = TextureTreeView::indexAmongSiblings(node);
  if (state_.SelectedTexture != old) DrawOverlay(state_.SelectedTexture);
}

void TFQuarvel2::JAMTreeNTMouseDown(Qt::MouseButton) { JAMTreeNTClick(); }

void TFQuarvel2::JAMImage32MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
  if (!state_.CurrentJAM) return;
  const QPoint c = canvasPoint(x, y);
  const int hit = textureAt(*state_.CurrentJAM, c.x(), c.y());
  if (hit < 0) return;
  const int old = std::exchange(state_.SelectedTexture, hit);
  if (hit == old) return;
  // Collapse node 1 with its descendants, select node 2 + 6i and open it, in one batch.
  JAMTreeNT->showTexture(hit);
  DrawOverlay(hit);
}

QPoint TFQuarvel2::canvasPoint(int x, int y) const {
  // Truncating toward zero, as the offsets and the division do.
  return {(x - static_cast<int>(JAMImage32->offsetHorz())) / state_.ZoomFactor,
          (y - static_cast<int>(JAMImage32->offsetVert())) / state_.ZoomFactor};
}

void TFQuarvel2::JAMImage32MouseMove(Qt::KeyboardModifiers, int x, int y) {
  const QPoint c = canvasPoint(x, y);
  panels_[0]->setText(QStringLiteral("X: ") + QString::number(c.x()));
  panels_[1]->setText(QStringLiteral("Y: ") + QString::number(c.y()));
}

void TFQuarvel2::JAMImage32MouseLeave() {
  panels_[0]->setText(QStringLiteral("X: "));
  panels_[1]->setText(QStringLiteral("Y: "));
}

void TFQuarvel2::setZoom(int zoom, QPointF anchor) {
  // The display image stays at canvas resolution; the view scales it, frames and IDs included.
  state_.ZoomFactor = std::clamp(zoom, 1, 5);
  TBZoomIn->setEnabled(state_.ZoomFactor < 5);
  TBZoomOut->setEnabled(state_.ZoomFactor > 1);
  JAMImage32->setScale(state_.ZoomFactor, anchor);
}

void TFQuarvel2::TBZoomInClick() { setZoom(state_.ZoomFactor + 1, JAMImage32->centre()); }
void TFQuarvel2::TBZoomOutClick() { setZoom(state_.ZoomFactor - 1, JAMImage32->centre()); }
void TFQuarvel2::TBZoomResetClick() { setZoom(1, JAMImage32->centre()); }

void TFQuarvel2::TBGridClick() {
  state_.ShowGrid = !state_.ShowGrid;
  TBGrid->setChecked(state_.ShowGrid);
  DrawOverlay(state_.SelectedTexture);
}

void TFQuarvel2::FormMouseWheel(QObject* sender, Qt::KeyboardModifiers shift, int wheelDelta, QPoint mousePos,
                                bool&) {
  if (shift & Qt::ControlModifier) {
    // A step a notch, about the point under the pointer when it is over the picture.
    const int steps = JAMImage32->zoomStepsFor(wheelDelta);
    if (steps != 0 && state_.JAMLoaded)
      setZoom(state_.ZoomFactor + steps, sender == JAMImage32 ? QPointF(mousePos) : JAMImage32->centre());
    return;
  }
  // A turn away from the user scrolls towards the top; a notch (120) moves 120 pixels.
  JAMImage32->scrollBy(0, -wheelDelta);
}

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
void TFQuarvel2::Textureproperties1Click() { JAMImage32DblClick(); }
void TFQuarvel2::JAMImage32DblClick() { editing_->editProperties(); }
void TFQuarvel2::ChangeCanvasHeight1Click() { EditCanvasHeight(JAMTreeNT->canvasHeightNodeIndex()); }
void TFQuarvel2::EditCanvasHeight(int nodeIndex) { editing_->editCanvasHeight(nodeIndex); }
void TFQuarvel2::JAMTreeNTDblClick() { editing_->editFromTree(); }

// ---- Bitmap import and export -----------------------------------------------------------------

void TFQuarvel2::ExportCanvas1Click() { bitmaps_->exportCanvas(); }
void TFQuarvel2::ImportCanvas1Click() { bitmaps_->importCanvas(); }
void TFQuarvel2::Exporttexture1Click() { bitmaps_->exportTexture(); }
void TFQuarvel2::Importtexture1Click() { bitmaps_->importTexture(); }

// ---- Opening and saving -----------------------------------------------------------------------

void TFQuarvel2::Open1Click() { files_->open(); }
bool TFQuarvel2::Save1Click() { return files_->saveAs(); }

void TFQuarvel2::Exit1Click() {
  if (!files_->askToSaveChanges()) return;
  terminated_ = true;
  emit terminateRequested();
}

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

void TFQuarvel2::Options1Click() {
  TFOptions* options = optionsDialog();
  if (!options || host_.execDialog(*options) != QDialog::Accepted) return;
  // New grid colours and settings show at once.
  DrawOverlay(state_.SelectedTexture);
  TBGrid->setChecked(state_.ShowGrid);
}

void TFQuarvel2::About1Click() {
  if (TFQuarvel2About* about = aboutDialog()) host_.execDialog(*about);
}

bool TFQuarvel2::FormCloseQuery() { return files_->askToSaveChanges(); }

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

void TFQuarvel2::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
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
        firstShowDone_ = true;
      },
      Qt::QueuedConnection);
}

void TFQuarvel2::FormShow() {
  // What the settings store had to work around is said once, when the window is there to see.
  if (shell_)
    for (const std::string& warning : shell_->takeWarnings())
      host_.messageBox(MessageKind::Warning, QStringLiteral("Warning"), displayText(warning),
                       {MessageButton::Ok});
  // Then what opening the command-line file had to say, in the order it was said.
  for (const std::string& message : std::exchange(heldErrors_, {})) showError(message);
  if (heldFailure_) std::rethrow_exception(std::exchange(heldFailure_, nullptr));
}

void TFQuarvel2::dfsMRUMRUItemClick(const std::string& fileName) {
  startCommand();
  if (!files_->askToSaveChanges()) {
    // The list took the entry out before the click arrived: put it back on top.
    if (shell_) shell_->addRecentFile(fileName);
    return;
  }
  state_.LastJAMDir = directoryPart(fileName);
  OpenDocument(fileName);
}

void TFQuarvel2::DFTDrop(const QStringList& files) {
  std::vector<std::string> paths;
  for (const QString& f : files) paths.push_back(toPath(f));
  DFTDrop(paths);
}

void TFQuarvel2::DFTDrop(const std::vector<std::string>& files) {
  startCommand();
  raise();
  activateWindow();
  if (!files_->askToSaveChanges()) return;
  if (files.empty()) return;
  state_.LastJAMDir = directoryPart(files.front());
  OpenDocument(files.front());
}

void TFQuarvel2::DialogPreview(THWJAMOpenPreviewDialogEx& sender, const QString& ext) {
  previewFile(sender, ext, state_.DisableJAMPreview);
}

}  // namespace quarvel
