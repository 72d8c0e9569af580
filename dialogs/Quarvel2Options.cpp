/*
 * Builds the options dialog over an EditorOptions object that it edits in place, and runs the
 * three shell actions. The constructor lays out two columns of group boxes at their drawn sizes,
 * fixes the tab order, and routes each button click through runGuarded. Each showing copies the
 * options into the controls (showEvent calls FormShow). Only BCloseClick copies the controls back,
 * then accepts; no other method here writes to the options. The register, unregister and clear
 * buttons act at once through ShellServices, are disabled when no shell is given, and Esc is
 * swallowed so that it cannot end the dialog.
 */
#include "dialogs/Quarvel2Options.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "dialogs/color_combo_box.h"
#include "ui/application.h"
#include "ui/error_handler.h"
#include "ui/modal_host.h"
#include "shell/shell_services.h"
#include "shell/editor_options.h"

namespace quarvel {

namespace {

// Sets the object name and returns the same pointer, typed as its own class, so that creating,
// naming and sizing a widget fit in one expression.
template <class W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// No button is the default or the cancel button.
QPushButton* newButton(QWidget* parent, const char* name, const char* caption) {
  auto* b = named(new QPushButton(QString::fromLatin1(caption), parent), name);
  // With both flags off, Enter clicks none of these buttons even when one has the focus, since a
  // push button reacts to Enter only when it is default or auto-default.
  b->setAutoDefault(false);
  b->setDefault(false);
  return b;
}

}  // namespace

TFOptions::TFOptions(EditorOptions& options, ModalHost& host, ShellServices* shell, QWidget* parent)
    : FixedDialog(parent, QStringLiteral("FOptions"), QStringLiteral("Options"), {416, 375}),
      options_(options),
      host_(host),
      shell_(shell) {
  // As drawn: two columns of group boxes 200 wide, "Close" at the bottom right. Inside a box the
  // controls start 12 from its left edge and 20 from its top, title included.
  auto groupBox = [this](const char* name, const char* caption, int height) {
    // Every box shares the width of 200; only the height differs, e.g. 81 for the two extension
    // buttons and 49 for a single check box.
    return container(named(new QGroupBox(QString::fromLatin1(caption), this), name), QSize(200, height));
  };
  auto button = [this](QGroupBox* box, const char* name, const char* caption) {
    return control(newButton(box, name, caption), QSize(173, 21));
  };
  auto checkBox = [this](QGroupBox* box, const char* name, const char* caption, QSize size) {
    return control(named(new QCheckBox(QString::fromLatin1(caption), box), name), size);
  };
  // A box holding a column of controls at its drawn margins; gap between them.
  auto column = [this](QGroupBox* box, int bottom, int right, int gap, std::initializer_list<QWidget*> widgets) {
    auto* layout = new QVBoxLayout(box);
    boxMargins(box, layout, {12, 20, right, bottom});
    layout->setSpacing(scaled(gap));
    for (QWidget* w : widgets) layout->addWidget(w, 0, Qt::AlignLeft);
    // The trailing stretch keeps the controls at the top if a box is taller than its contents.
    layout->addStretch();
  };

  GBFileExtensions = groupBox("GBFileExtensions", " File extension ", 81);
  BRegisterJAM = button(GBFileExtensions, "BRegisterJAM", "Register .JAM");
  BUnregisterJAM = button(GBFileExtensions, "BUnregisterJAM", "Unregister .JAM");
  // Bottom 12, right 15, and a scaled gap of 7 between the two buttons; the single-control boxes
  // below pass a gap of 0, which has no effect with one widget.
  column(GBFileExtensions, 12, 15, 7, {BRegisterJAM, BUnregisterJAM});
  GBMostRecentlyUsedFiles = groupBox("GBMostRecentlyUsedFiles", " Most recently used files ", 53);
  BClearMRUList = button(GBMostRecentlyUsedFiles, "BClearMRUList", "Clear MRU List");
  column(GBMostRecentlyUsedFiles, 12, 15, 0, {BClearMRUList});
  GBStartUp = groupBox("GBStartUp", " Start up ", 49);
  CBRememberLastDirectory = checkBox(GBStartUp, "CBRememberLastDirectory", "Remember last used directory", {173, 17});
  column(GBStartUp, 12, 15, 0, {CBRememberLastDirectory});
  GroupBox1 = groupBox("GroupBox1", " Preview ", 49);
  CBDisableJAMPreview = checkBox(GroupBox1, "CBDisableJAMPreview", "Disable JAM preview", {173, 17});
  column(GroupBox1, 12, 15, 0, {CBDisableJAMPreview});
  GroupBox5 = groupBox("GroupBox5", " File Saving ", 49);
  CBOverwriteWithoutPrompt = checkBox(GroupBox5, "CBOverwriteWithoutPrompt", "Overwrite without prompt", {180, 21});
  // The 180×21 check boxes get the smaller right and bottom margins of 8, so that they still fit
  // inside a box 200 wide and 49 high.
  column(GroupBox5, 8, 8, 0, {CBOverwriteWithoutPrompt});
  GroupBox4 = groupBox("GroupBox4", " Loading/Saving (Windows 2000/ME) ", 49);
  CBShowPlacesBar = checkBox(GroupBox4, "CBShowPlacesBar", "Show places bar", {180, 21});
  column(GroupBox4, 8, 8, 0, {CBShowPlacesBar});

  GBGrid = groupBox("GBGrid", " Overlay grid ", 197);
  LNormalColor = control(named(new QLabel(QStringLiteral("Normal color:"), GBGrid), "LNormalColor"), {100, 13});
  CCBNormal = control(named(new ColorComboBox(GBGrid), "CCBNormal"), {145, 22});
  LSelectedColor = control(named(new QLabel(QStringLiteral("Selected color:"), GBGrid), "LSelectedColor"), {100, 13});
  CCBSelected = control(named(new ColorComboBox(GBGrid), "CCBSelected"), {145, 22});
  CBShowGrid = checkBox(GBGrid, "CBShowGrid", "Show grid over JAM image", {173, 21});
  CBOnlyShowSelection = checkBox(GBGrid, "CBOnlyShowSelection", "Only show selection", {173, 21});
  {
    // Each colour box under its caption, indented 28 further.
    auto* grid = new QVBoxLayout(GBGrid);
    boxMargins(GBGrid, grid, {12, 20, 15, 12});
    grid->setSpacing(0);
    // Each call builds a new row. The stretch after the widget keeps the colour box at its fixed
    // width against the indent instead of spreading it across the row.
    auto indented = [this](QWidget* w) {
      auto* row = new QHBoxLayout;
      row->setSpacing(0);
      row->addSpacing(scaled(28));
      row->addWidget(w);
      row->addStretch();
      return row;
    };
    grid->addWidget(LNormalColor, 0, Qt::AlignLeft);
    grid->addSpacing(scaled(7));
    grid->addLayout(indented(CCBNormal));
    grid->addSpacing(scaled(14));
    grid->addWidget(LSelectedColor, 0, Qt::AlignLeft);
    grid->addSpacing(scaled(7));
    grid->addLayout(indented(CCBSelected));
    grid->addSpacing(scaled(18));
    grid->addWidget(CBShowGrid, 0, Qt::AlignLeft);
    grid->addSpacing(scaled(7));
    grid->addWidget(CBOnlyShowSelection, 0, Qt::AlignLeft);
    grid->addStretch();
  }
  GroupBox2 = groupBox("GroupBox2", " JAM flags ", 49);
  CBDirectlyEditJAMFlags = checkBox(GroupBox2, "CBDirectlyEditJAMFlags", "Directly edit JAM flags", {173, 17});
  column(GroupBox2, 12, 15, 0, {CBDirectlyEditJAMFlags});
  GroupBox3 = groupBox("GroupBox3", " Black transparency problem", 49);
  CBAlwaysApplyBlackFixWhenSaving =
      checkBox(GroupBox3, "CBAlwaysApplyBlackFixWhenSaving", "Always apply fix when saving", {180, 21});
  column(GroupBox3, 8, 8, 0, {CBAlwaysApplyBlackFixWhenSaving});

  BClose = control(newButton(this, "BClose", "Close"), {75, 21});

  auto* left = new QVBoxLayout;
  left->setSpacing(scaled(7));
  // The left column holds the boxes in drawn order from top to bottom; the tab order below differs
  // from it.
  for (QGroupBox* box : {GBFileExtensions, GBMostRecentlyUsedFiles, GBStartUp, GroupBox1, GroupBox5, GroupBox4})
    left->addWidget(box);
  left->addStretch();
  auto* closeRow = new QHBoxLayout;
  closeRow->setSpacing(0);
  closeRow->addStretch();
  closeRow->addWidget(BClose);
  closeRow->addSpacing(scaled(5));
  auto* right = new QVBoxLayout;
  right->setSpacing(scaled(7));
  for (QGroupBox* box : {GBGrid, GroupBox2, GroupBox3}) right->addWidget(box);
  right->addStretch();
  // The stretch above pushes the Close row to the foot of the right column, 2 above the dialog's
  // bottom margin of 6.
  right->addLayout(closeRow);
  right->addSpacing(scaled(2));
  auto* columns = new QHBoxLayout(this);
  columns->setContentsMargins(scaled(QMargins(4, 4, 4, 6)));
  columns->setSpacing(scaled(8));
  columns->addLayout(left);
  columns->addLayout(right);

  // The design values; every showing replaces them.
  CCBNormal->setColorValue(0x00FF00);
  CCBSelected->setColorValue(0x0000FF);

  // "Close" first, then the group boxes top to bottom, the grid box after the start-up box.
  QWidget* const tabOrder[] = {BClose, BUnregisterJAM, BRegisterJAM, BClearMRUList, CBRememberLastDirectory,
                               CCBNormal, CBShowGrid, CCBSelected, CBOnlyShowSelection, CBDisableJAMPreview,
                               CBDirectlyEditJAMFlags, CBAlwaysApplyBlackFixWhenSaving, CBShowPlacesBar,
                               CBOverwriteWithoutPrompt};
  // Starting at 1 gives each widget its predecessor: the 14 widgets make 13 pairwise calls,
  // chaining from Close to the last check box.
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
  BClose->setFocus();

  // Without a settings store there is no association or list to act on.
  for (QPushButton* action : {BRegisterJAM, BUnregisterJAM, BClearMRUList}) action->setEnabled(shell_ != nullptr);

  auto click = [this](QPushButton* b, auto handler) {
    // The handler is captured by copy into the connection and runs inside runGuarded, so an
    // exception it throws reaches the error handler rather than leaving the slot.
    connect(b, &QPushButton::clicked, this, [handler] { runGuarded(handler); });
  };
  click(BClose, [this] { BCloseClick(); });
  click(BRegisterJAM, [this] { BRegisterJAMClick(); });
  click(BUnregisterJAM, [this] { BUnregisterJAMClick(); });
  click(BClearMRUList, [this] { BClearMRUListClick(); });

  finishLayout(columns);
}

void TFOptions::showEvent(QShowEvent* event) {
  FixedDialog::showEvent(event);
  // Runs after the base show handling. It reloads every control from the options, which discards
  // edits left from an earlier showing that ended without Close.
  runGuarded([this] { FormShow(); });
}

void TFOptions::keyPressEvent(QKeyEvent* event) {
  // Esc would reject the dialog, but it has no cancel button: only "Close" and the close box end it.
  if (event->key() == Qt::Key_Escape) {
    // Accepting the event and returning keeps it away from the base class; every other key, Enter
    // included, goes on to FixedDialog below.
    event->accept();
    return;
  }
  FixedDialog::keyPressEvent(event);
}

void TFOptions::FormShow() {
  // Mirrors BCloseClick field by field, so a new option needs a line in both methods.
  CBRememberLastDirectory->setChecked(options_.RememberLastDirectory);
  CCBNormal->setColorValue(options_.GridNormalColor);
  CCBSelected->setColorValue(options_.GridSelectedColor);
  CBShowGrid->setChecked(options_.ShowGrid);
  CBOnlyShowSelection->setChecked(options_.OnlyShowSelection);
  CBDisableJAMPreview->setChecked(options_.DisableJAMPreview);
  CBDirectlyEditJAMFlags->setChecked(options_.DirectlyEditJAMFlags);
  CBAlwaysApplyBlackFixWhenSaving->setChecked(options_.AlwaysFixBlackTransparency);
  CBOverwriteWithoutPrompt->setChecked(options_.OverwriteWithoutPrompt);
  CBShowPlacesBar->setChecked(options_.ShowPlacesBar);
}

void TFOptions::BCloseClick() {
  // Every control is read back before accept, so the options change only on this path.
  options_.RememberLastDirectory = CBRememberLastDirectory->isChecked();
  options_.GridNormalColor = CCBNormal->ColorValue();
  options_.GridSelectedColor = CCBSelected->ColorValue();
  options_.ShowGrid = CBShowGrid->isChecked();
  options_.OnlyShowSelection = CBOnlyShowSelection->isChecked();
  options_.DisableJAMPreview = CBDisableJAMPreview->isChecked();
  options_.DirectlyEditJAMFlags = CBDirectlyEditJAMFlags->isChecked();
  options_.AlwaysFixBlackTransparency = CBAlwaysApplyBlackFixWhenSaving->isChecked();
  options_.OverwriteWithoutPrompt = CBOverwriteWithoutPrompt->isChecked();
  options_.ShowPlacesBar = CBShowPlacesBar->isChecked();
  accept();
}

// A failing association throws: the default error handler shows why, in place of the
// confirmation, and the dialog stays open.
void TFOptions::BRegisterJAMClick() {
  // Reached from the button only when shell_ is set, because the button is disabled otherwise; a
  // direct call with no shell would dereference null.
  shell_->registerExtension();
  // Shown only after registerExtension returns without throwing.
  host_.showInformation(QStringLiteral("The .JAM file extension has been registered to ") + titleText());
}

void TFOptions::BUnregisterJAMClick() {
  shell_->unregisterExtension();
  host_.showInformation(QStringLiteral("The .JAM file extension has been unregistered"));
}

// The menu follows the list at once; the stored copy follows at shutdown.
void TFOptions::BClearMRUListClick() { shell_->clearRecentFiles(); }

}  // namespace quarvel
