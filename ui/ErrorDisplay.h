#pragma once

#include <QApplication>
#include <QString>

namespace bidquill {

// The application title: the caption of the general error message box.
inline constexpr const char* kApplicationTitle = "Bidquill";

// The text of an error as the seller sees it: a full stop is appended unless the text is empty or
// its last character is a full stop or a character that sorts before it (code point <= '.').
QString WithFinalFullStop(const QString& text);

// The general error message box: caption "Bidquill", error icon, one "OK" button and the error's
// text with its final full stop. Modal; returns when the seller closes it.
void ShowGeneralError(const QString& text);

// Shows the exception being handled with ShowGeneralError: what() for a std::exception, a fixed
// text for anything else. Call it only inside a catch block.
void ShowCurrentException();

// Wraps an event handler for connecting to a signal: an error the handler raises is shown in the
// general error message box right there, so that it never travels through the toolkit's own event
// code, which is not built to pass exceptions on. The handler is abandoned; the program carries on.
template <class Receiver>
auto ShowingErrors(Receiver* receiver, void (Receiver::*handler)()) {
  return [receiver, handler] {
    try {
      (receiver->*handler)();
    } catch (...) {
      ShowCurrentException();
    }
  };
}

// The application object: the last line of defence for an error that escapes an event handler
// not wrapped with ShowingErrors; it is shown in the general error message box and the program
// carries on.
class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace bidquill
