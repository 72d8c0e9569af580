// The application's default error handler: an error that escapes a command is shown in a
// message box with the application's title as caption, and the program keeps running.
#pragma once

#include <QString>
#include <exception>
#include <functional>

namespace quarvel {

// Where escaped errors go. The main window installs itself; without one the message goes
// to stderr.
void setUncaughtErrorSink(std::function<void(const QString& message)> sink);

// Shows the error held by e (call from a catch block with std::current_exception()).
void handleUncaughtError(std::exception_ptr e);

// Runs f and hands anything it throws to the default error handler.
template <class F>
void runGuarded(F&& f) {
  try {
    f();
  } catch (...) {
    handleUncaughtError(std::current_exception());
  }
}

// The text shown for an error.
QString errorMessage(std::exception_ptr e);

}  // namespace quarvel
