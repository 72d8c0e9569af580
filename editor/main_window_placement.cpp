#include "editor/main_window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QWidget>
#include <algorithm>

namespace quarvel {

namespace {

ScreenRect toScreenRect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

FrameMargins frameOf(const QWidget& window) {
  const QRect outer = window.frameGeometry(), inner = window.geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

}  // namespace

std::vector<ScreenRect> MainWindowPlacement::availableScreens() {
  std::vector<ScreenRect> screens;
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary) screens.push_back(toScreenRect(primary->availableGeometry()));
  for (QScreen* screen : QGuiApplication::screens())
    if (screen != primary) screens.push_back(toScreenRect(screen->availableGeometry()));
  return screens;
}

WindowPlacement MainWindowPlacement::capture(const QWidget& window, const QSplitter& splitter) {
  WindowPlacement placement;
  // The rectangle the window has when it is not maximised, also while it is.
  const QRect normal = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
  placement.normal = toScreenRect(normal);
  placement.maximized = window.isMaximized();
  const QList<int> sizes = splitter.sizes();
  if (!sizes.isEmpty()) placement.treeWidth = sizes.front();
  return placement;
}

bool MainWindowPlacement::restore(QWidget& window, QSplitter& splitter, const WindowPlacement& placement) {
  if (placement.treeWidth) {
    // The picture takes the rest; the splitter keeps each pane within its bounds.
    const int total = std::max(splitter.width(), *placement.treeWidth + splitter.handleWidth() + 1);
    splitter.setSizes({*placement.treeWidth, total - *placement.treeWidth - splitter.handleWidth()});
  }
  if (!placement.normal) return false;
  // The frame as far as the window system has told it yet (nothing before the first show, on
  // most): keepFrameOnScreen finishes the work.
  const ScreenRect r = fitOnScreens(*placement.normal, availableScreens(), frameOf(window));
  window.setGeometry(r.left, r.top, r.width, r.height);
  if (placement.maximized) window.setWindowState(window.windowState() | Qt::WindowMaximized);
  return true;
}

void MainWindowPlacement::keepFrameOnScreen(QWidget& window) {
  if (window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  const ScreenRect now = toScreenRect(window.geometry());
  const ScreenRect fitted = fitOnScreens(now, availableScreens(), frameOf(window));
  if (!(fitted == now)) window.setGeometry(fitted.left, fitted.top, fitted.width, fitted.height);
}

}  // namespace quarvel
