// The options dialog: every option of the editor, and the buttons that associate ".JAM" with the
// editor, remove that association and empty the recently-used list. Created once at start-up
// and shown modally by Edit > Options; "Close" applies the controls to the options, the close
// box discards them.
#pragma once

#include "dialogs/fixed_dialog.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace quarvel {

class ColorComboBox;
class ModalHost;
class ShellServices;
struct EditorOptions;

class TFOptions : public FixedDialog {
  Q_OBJECT
 public:
  // options: the editor's options, edited in place. shell may be null (no settings store): the
  // three action buttons are then disabled.
  TFOptions(EditorOptions& options, ModalHost& host, ShellServices* shell, QWidget* parent = nullptr);

  QGroupBox *GBFileExtensions, *GBMostRecentlyUsedFiles, *GBStartUp, *GroupBox1, *GroupBox5, *GroupBox4, *GBGrid,
      *GroupBox2, *GroupBox3;
  QPushButton *BRegisterJAM, *BUnregisterJAM, *BClearMRUList, *BClose;
  QCheckBox *CBRememberLastDirectory, *CBDisableJAMPreview, *CBOverwriteWithoutPrompt, *CBShowPlacesBar,
      *CBShowGrid, *CBOnlyShowSelection, *CBDirectlyEditJAMFlags, *CBAlwaysApplyBlackFixWhenSaving;
  QLabel *LNormalColor, *LSelectedColor;
  ColorComboBox *CCBNormal, *CCBSelected;

  void FormShow();
  void BCloseClick();
  void BRegisterJAMClick();
  void BUnregisterJAMClick();
  void BClearMRUListClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  EditorOptions& options_;
  ModalHost& host_;
  ShellServices* shell_;
};

}  // namespace quarvel
