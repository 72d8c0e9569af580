/*
 * Turns an escaped exception into text and hands it to one process-wide sink held in a
 * function-local static. With no sink set, or when the sink throws, the text goes to stderr.
 */
#include "ui/error_handler.h"

#include <cstdio>
#include <utility>

namespace quarvel {

namespace {
std::function<void(const QString&)>& sink() {
  static std::function<void(const QString&)> s;
  return s;
}
}  // namespace

void setUncaughtErrorSink(std::function<void(const QString& message)> s) { sink() = std::move(s); }

QString errorMessage(std::exception_ptr e) {
  try {
    std::rethrow_exception(std::move(e));
  } catch (const std::exception& ex) {
    // The exception's text is read as UTF-8.
    return QString::fromUtf8(ex.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

void handleUncaughtError(std::exception_ptr e) {
  const QString message = errorMessage(std::move(e));
  if (sink()) {
    // The box itself must not let a second error escape.
    try {
      sink()(message);
      return;
    } catch (...) {
    }
  }
  // The message is converted to the locale's 8-bit encoding for the terminal.
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace quarvel
