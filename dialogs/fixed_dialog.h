// A dialog with a fixed frame and the pixel layout of a form drawn for an 8-point font, centred on
// the screen whenever it is shown.
#pragma once

#include <QDialog>

namespace quarvel {

class FixedDialog : public QDialog {
  Q_OBJECT
 public:
  // clientSize: the fixed size of the client area.
  FixedDialog(QWidget* parent, const QString& objectName, const QString& caption, QSize clientSize);

  // True when every caption of the dialog's buttons, check boxes, group boxes and labels fits the
  // control that shows it.
  bool captionsFit() const;

 protected:
  // Call once the controls are built. The sans-serif faces found here are wider than the font the
  // layout was drawn for: the dialog takes 8 points, and where a caption would still not fit its
  // control, the font steps down in half points until every caption fits.
  void fitFont();

  void showEvent(QShowEvent* event) override;
};

}  // namespace quarvel
