#include "dialogs/Quarvel2Options.h"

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

template <class W>
W* place(W* widget, const char* name, QRect geometry) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(geometry);
  return widget;
}

QGroupBox* groupBox(QWidget* parent, const char* name, const char* caption, QRect geometry) {
  return place(new QGroupBox(QString::fromLatin1(caption), parent), name, geometry);
}

QCheckBox* checkBox(QGroupBox* parent, const char* name, const char* caption, QRect geometry) {
  return place(new QCheckBox(QString::fromLatin1(caption), parent), name, geometry);
}

// No button is the default or the cancel button.
QPushButton* button(QWidget* parent, const char* name, const char* caption, QRect geometry) {
  auto* b = place(new QPushButton(QString::fromLatin1(caption), parent), name, geometry);
  b->setAutoDefault(false);
  b->setDefault(false);
  return b;
}

QLabel* label(QGroupBox* parent, const char* name, const char* caption, QPoint at) {
  auto* l = new QLabel(QString::fromLatin1(caption), parent);
  l->setObjectName(QString::fromLatin1(name));
  l->move(at);
  l->adjustSize();
  return l;
}

}  // namespace

TFOptions::TFOptions(EditorOptions& options, ModalHost& host, ShellServices* shell, QWidget* parent)
    : FixedDialog(parent, QStringLiteral("FOptions"), QStringLiteral("Options"), {416, 375}),
      options_(options),
      host_(host),
      shell_(shell) {
  GBFileExtensions = groupBox(this, "GBFileExtensions", " File extension ", {4, 4, 200, 81});
  BRegisterJAM = button(GBFileExtensions, "BRegisterJAM", "Register .JAM", {12, 20, 173, 21});
  BUnregisterJAM = button(GBFileExtensions, "BUnregisterJAM", "Unregister .JAM", {12, 48, 173, 21});
  GBMostRecentlyUsedFiles = groupBox(this, "GBMostRecentlyUsedFiles", " Most recently used files ", {4, 92, 200, 53});
  BClearMRUList = button(GBMostRecentlyUsedFiles, "BClearMRUList", "Clear MRU List", {12, 20, 173, 21});
  GBStartUp = groupBox(this, "GBStartUp", " Start up ", {4, 152, 200, 49});
  CBRememberLastDirectory =
      checkBox(GBStartUp, "CBRememberLastDirectory", "Remember last used directory", {12, 20, 173, 17});
  GroupBox1 = groupBox(this, "GroupBox1", " Preview ", {4, 208, 200, 49});
  CBDisableJAMPreview = checkBox(GroupBox1, "CBDisableJAMPreview", "Disable JAM preview", {12, 20, 173, 17});
  GroupBox5 = groupBox(this, "GroupBox5", " File Saving ", {4, 264, 200, 49});
  CBOverwriteWithoutPrompt =
      checkBox(GroupBox5, "CBOverwriteWithoutPrompt", "Overwrite without prompt", {12, 20, 180, 21});
  GroupBox4 = groupBox(this, "GroupBox4", " Loading/Saving (Windows 2000/ME) ", {4, 320, 200, 49});
  CBShowPlacesBar = checkBox(GroupBox4, "CBShowPlacesBar", "Show places bar", {12, 20, 180, 21});

  GBGrid = groupBox(this, "GBGrid", " Overlay grid ", {212, 4, 200, 197});
  LNormalColor = label(GBGrid, "LNormalColor", "Normal color:", {12, 20});
  CCBNormal = place(new ColorComboBox(GBGrid), "CCBNormal", {40, 40, 145, 22});
  LSelectedColor = label(GBGrid, "LSelectedColor", "Selected color:", {12, 76});
  CCBSelected = place(new ColorComboBox(GBGrid), "CCBSelected", {40, 96, 145, 22});
  CBShowGrid = checkBox(GBGrid, "CBShowGrid", "Show grid over JAM image", {12, 136, 173, 21});
  CBOnlyShowSelection = checkBox(GBGrid, "CBOnlyShowSelection", "Only show selection", {12, 164, 173, 21});
  GroupBox2 = groupBox(this, "GroupBox2", " JAM flags ", {212, 208, 200, 49});
  CBDirectlyEditJAMFlags = checkBox(GroupBox2, "CBDirectlyEditJAMFlags", "Directly edit JAM flags", {12, 20, 173, 17});
  GroupBox3 = groupBox(this, "GroupBox3", " Black transparency problem", {212, 264, 200, 49});
  CBAlwaysApplyBlackFixWhenSaving =
      checkBox(GroupBox3, "CBAlwaysApplyBlackFixWhenSaving", "Always apply fix when saving", {12, 20, 180, 21});

  BClose = button(this, "BClose", "Close", {332, 346, 75, 21});

  // The design values; every showing replaces them.
  CCBNormal->setColorValue(0x00FF00);
  CCBSelected->setColorValue(0x0000FF);

  // "Close" first, then the group boxes top to bottom, the grid box after the start-up box.
  QWidget* const tabOrder[] = {BClose, BUnregisterJAM, BRegisterJAM, BClearMRUList, CBRememberLastDirectory,
                               CCBNormal, CBShowGrid, CCBSelected, CBOnlyShowSelection, CBDisableJAMPreview,
                               CBDirectlyEditJAMFlags, CBAlwaysApplyBlackFixWhenSaving, CBShowPlacesBar,
                               CBOverwriteWithoutPrompt};
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
  BClose->setFocus();

  // Without a settings store there is no association or list to act on.
  for (QPushButton* action : {BRegisterJAM, BUnregisterJAM, BClearMRUList}) action->setEnabled(shell_ != nullptr);

  auto click = [this](QPushButton* b, auto handler) {
    connect(b, &QPushButton::clicked, this, [handler] { runGuarded(handler); });
  };
  click(BClose, [this] { BCloseClick(); });
  click(BRegisterJAM, [this] { BRegisterJAMClick(); });
  click(BUnregisterJAM, [this] { BUnregisterJAMClick(); });
  click(BClearMRUList, [this] { BClearMRUListClick(); });

  fitFont();
}

void TFOptions::showEvent(QShowEvent* event) {
  FixedDialog::showEvent(event);
  runGuarded([this] { FormShow(); });
}

void TFOptions::keyPressEvent(QKeyEvent* event) {
  // Esc would reject the dialog, but it has no cancel button: only "Close" and the close box end it.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  FixedDialog::keyPressEvent(event);
}

void TFOptions::FormShow() {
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
  shell_->registerExtension();
  host_.showInformation(QStringLiteral("The .JAM file extension has been registered to ") + titleText());
}

void TFOptions::BUnregisterJAMClick() {
  shell_->unregisterExtension();
  host_.showInformation(QStringLiteral("The .JAM file extension has been unregistered"));
}

// The menu follows the list at once; the stored copy follows at shutdown.
void TFOptions::BClearMRUListClick() { shell_->clearRecentFiles(); }

}  // namespace quarvel
