// The about box: the application's picture, title, author, version and two columns of thanks.
// Created once at start-up and shown modally by Help > About.
#pragma once

#include "dialogs/fixed_dialog.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace quarvel {

class TFQuarvel2About : public FixedDialog {
  Q_OBJECT
 public:
  explicit TFQuarvel2About(QWidget* parent = nullptr);

  QLabel* FAppIcon;
  QLabel *LTitle, *LAuthor, *LVersion;
  QGroupBox* GBThanks;
  QFrame* PThanks;
  QLabel *LThanks1, *LThanks2;
  QPushButton* BOK;

  void BOKClick();

 private:
  void FormCreate();
};

}  // namespace quarvel
