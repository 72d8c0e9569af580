// The texture properties dialog: edits the texture ID, position, size and sixteen flag bits of
// the header it is given. Created once at start-up and shown modally through the editor's
// ModalHost; on OK its EditHeader holds the edited header, on Cancel it is left as it was.
#pragma once

#include <optional>

#include "dialogs/fixed_dialog.h"
#include "jam/hwjam.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quarvel {

class ModalHost;

class TFTextureProperties : public FixedDialog {
  Q_OBJECT
 public:
  explicit TFTextureProperties(ModalHost& host, QWidget* parent = nullptr);

  // The header the next showing edits. Tops and heights are kept within canvasHeight rows while
  // typing; without a canvas (nothing) they are not checked.
  void setHeader(const THWJAM_HEADER& header, std::optional<int> canvasHeight);
  // The header being edited: on OK, the edited one.
  THWJAM_HEADER EditHeader{};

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

  ModalHost& host_;
  std::optional<int> canvasHeight_;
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
