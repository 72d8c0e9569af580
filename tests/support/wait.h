// Lets the event loop run until a condition holds, for tests that drive real modal dialogs.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace quarvel::testing {

// False when the condition still fails after 15 seconds.
inline bool waitUntil(const std::function<bool()>& condition) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > 15000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

}  // namespace quarvel::testing
