// A dialog with a fixed frame whose controls are laid out by Qt layouts in the arrangement of a
// form drawn in pixels for an 8-point font. At the desktop's usual 9-point font it looks as drawn;
// with a larger application font, every designed size, margin and gap grows in proportion, and a
// control whose caption still needs more room gets it from its layout. The dialog is centred on
// the screen whenever it is shown.
#pragma once

#include <QDialog>
#include <QMargins>
#include <vector>

class QGroupBox;
class QLayout;

namespace quarvel {

class FixedDialog : public QDialog {
  Q_OBJECT
 public:
  // clientSize: the designed size of the client area.
  FixedDialog(QWidget* parent, const QString& objectName, const QString& caption, QSize clientSize);

  // True when every caption of the dialog's buttons, check boxes, group boxes and labels fits the
  // control that shows it.
  bool captionsFit() const;

  // How much larger than drawn the dialogs are made for the application's font: 1 up to the
  // usual 9 points, in proportion above.
  static double designScale();

 protected:
  // A length of the drawing, at the design scale.
  int scaled(int designPixels) const;
  QMargins scaled(QMargins designMargins) const;

  // A control drawn at size: it keeps that size (scaled), or takes what its caption needs when
  // that is more.
  template <class W>
  W* control(W* widget, QSize size) {
    controls_.push_back({widget, size});
    return widget;
  }
  // A group box or panel drawn at size: at least that size (scaled), larger when its contents
  // need it.
  template <class W>
  W* container(W* widget, QSize size) {
    containers_.push_back({widget, size});
    return widget;
  }
  // The margins of a layout inside a group box, counted as drawn: from the box's edges, its
  // title included. The box's own frame and title take their part, the layout the rest. Where
  // the frame takes more than drawn, the surplus comes off innerMargins, the drawn margins of
  // inner, the layout of a panel filling the box, so the panel's contents stay where drawn.
  void boxMargins(QGroupBox* box, QLayout* layout, QMargins designMargins, QLayout* inner = nullptr,
                  QMargins innerMargins = {});

  // Call once the controls are in their layouts, under top. The dialog takes 8 points at the
  // design scale; where a caption would not fit its drawn control, the font steps down in half
  // points (scaled) to 6.5, as the sans-serif faces here are wider than the drawing's. Then the
  // dialog takes the size its layout gives.
  void finishLayout(QLayout* top);

  void showEvent(QShowEvent* event) override;

  // The room a control's caption needs in the current font (nothing for other controls).
  static QSize captionNeeds(const QWidget& widget);

 private:
  struct Drawn {
    QWidget* widget;
    QSize size;
  };
  struct BoxMargins {
    QGroupBox* box;
    QLayout* layout;
    QMargins margins;
    QLayout* inner;
    QMargins innerMargins;
  };

  // Sizes and margins for the present font; true when every caption fits its drawn size.
  bool applySizes();

  std::vector<Drawn> controls_;
  std::vector<Drawn> containers_;
  std::vector<BoxMargins> boxMargins_;
};

}  // namespace quarvel
