#include "app/startup_probe.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace quarvel {

void StartupProbe::installIfAsked(QWidget& window, std::function<bool()> documentLoaded, bool fileNamed) {
  const char* when = std::getenv("QUARVEL_EXIT_AFTER_PAINT");
  if (!when) return;
  const bool waitForDocument = fileNamed && std::strcmp(when, "document") == 0;
  // Owned by the application: it watches the paints of every widget of the window.
  auto* probe = new StartupProbe(window, waitForDocument, std::move(documentLoaded));
  probe->setParent(qApp);
  qApp->installEventFilter(probe);
}

StartupProbe::StartupProbe(QWidget& window, bool waitForDocument, std::function<bool()> documentLoaded)
    : window_(window), waitForDocument_(waitForDocument), documentLoaded_(std::move(documentLoaded)) {}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Paint || exitQueued_) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != &window_) return false;
  if (waitForDocument_ && !documentLoaded_()) return false;
  // The rest of this paint pass (the other widgets, the flush to the screen) comes first.
  exitQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [] {
        // The paint pass is done: its time on the monotonic clock, for the benchmark that
        // started the program.
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("painted %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::fflush(nullptr);
        ::_exit(0);
      },
      Qt::QueuedConnection);
  return false;
}

}  // namespace quarvel
