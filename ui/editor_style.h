// The editor's widget style: the platform's own, except for the pictures of the bars' extension
// buttons (shown when a menu bar or tool bar has more entries than room), which come from our
// own pictures. The base style reads its pictures from image files, and reading the first one
// loads Qt's picture-format and icon-engine plugins; the menu bar makes its extension button
// with the window, so every start-up would pay for that.
#pragma once

#include <QProxyStyle>

namespace quarvel {

class EditorStyle : public QProxyStyle {
 public:
  EditorStyle();

  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace quarvel
