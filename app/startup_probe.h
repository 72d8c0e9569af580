// For the cold-start benchmark only: with QUARVEL_EXIT_AFTER_PAINT set, the editor ends itself
// at once (no settings written) after a chosen paint, so that a benchmark can time a whole run
// of the program from its start to that paint. On its way out it writes "painted NANOSECONDS"
// (the monotonic clock when that paint pass was done) to its standard output.
//   QUARVEL_EXIT_AFTER_PAINT=first     right after the window's first paint
//   QUARVEL_EXIT_AFTER_PAINT=document  right after the first paint that shows a loaded document
//                                      (after the first paint when no file was named)
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace quarvel {

class StartupProbe : public QObject {
 public:
  // Installs the probe when the environment asks for it; documentLoaded tells whether a
  // document is loaded, fileNamed whether the command line named a file.
  static void installIfAsked(QWidget& window, std::function<bool()> documentLoaded, bool fileNamed);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  StartupProbe(QWidget& window, bool waitForDocument, std::function<bool()> documentLoaded);

  QWidget& window_;
  bool waitForDocument_;
  std::function<bool()> documentLoaded_;
  bool exitQueued_ = false;
};

}  // namespace quarvel
