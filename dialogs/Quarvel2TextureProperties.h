// The texture properties dialog: edits the texture ID, position, size and sixteen flag bits of
// the shared header buffer EditHeader. Created once at start-up and shown modally through the
// editor's ModalHost; on OK the buffer holds the edited header, on Cancel it is left as it was.
#pragma once

#include "dialogs/fixed_dialog.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quarvel {

class ModalHost;
struct Quarvel2Global;

class TFTextureProperties : public FixedDialog {
  Q_OBJECT
 public:
  TFTextureProperties(Quarvel2Global& state, ModalHost& host, QWidget* parent = nullptr);

  // Controls, named as their Qt object names.
  QLabel* JAMIcon;
  QLabel* LTextureID;
  QLineEdit* ETextureID;
  QPushButton *BOK, *BCancel;
  QGroupBox* GBSizeLocation;
  QLabel *LTop, *LLeft, *LHeight, *LWidth;
  QLineEdit *ETop, *ELeft, *EHeight, *EWidth;
  QGroupBox* GBFlags;
  QFrame* Panel1;

  // The flag box of one bit value (1, 2, 4 ... 32768), found by its name "CB" + value.
  QCheckBox* flagBox(int bitValue) const;

  // Handlers.
  void FormCreate();
  void FormShow();
  void BOKClick();
  void ETextureIDExit(QLineEdit* sender);
  void EHeightChange(QLineEdit* sender);
  void EWidthChange(QLineEdit* sender);

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* addEdit(QWidget* parent, const char* name, int width);
  // The change check of ETop/EHeight and ELeft/EWidth: values above limit are refused.
  void checkLimit(QLineEdit* sender, int limit);
  void showConversionError(QLineEdit* edit);
  // Puts the flags panel below the top line of its group box's frame.
  void placeFlagsPanel();

  Quarvel2Global& state_;
  ModalHost& host_;
  QVBoxLayout* top_ = nullptr;          // the dialog's own layout
  QVBoxLayout* flagsLayout_ = nullptr;  // the flags box's, holding the panel
  // While a check shows its message or moves the focus back, the focus changes it causes run no
  // further checks.
  bool checking_ = false;
  // While FormShow fills the edits their change checks wait: a message must not stand before a
  // dialog not yet on screen. They run once the dialog has been drawn.
  bool filling_ = false;
  bool openingChecksDue_ = false;
  void runOpeningChecks();
};

}  // namespace quarvel
