#pragma once

#include <exception>

#include <QApplication>
#include <QObject>
#include <QString>

#include "engine/errors.h"

namespace bidquill {

// The application title: the caption of the general error message box.
inline constexpr const char* kApplicationTitle = "Bidquill";

// The modal message box of both kinds of error: the caption, the system's error icon, the text
// as it stands and one "OK" button, centred on the screen frame and all. Returns when the seller
// closes it.
void ShowErrorBox(const QString& caption, const QString& text);

// The text of an error as the seller sees it: a full stop is appended unless the text is empty or
// its last character is a full stop or a character that sorts before it (code point <= '.').
QString WithFinalFullStop(const QString& text);

// The general error message box: caption "Bidquill" and the error's text with its final full stop.
void ShowGeneralError(const QString& text);

// What the seller is told of an error: its own text for the errors written for the seller (a file
// that cannot be opened, created or written, a page that would grow too large, a list that refuses
// an entry); a plain sentence for anything else, whose text is meant for no one outside the
// program (std::bad_alloc and the like).
QString SellerTextOf(const std::exception_ptr& error);

// Shows the exception being handled with ShowGeneralError. Call it only inside a catch block.
void ShowCurrentException();

// Connects an event handler of a window to a signal so that an error the handler raises is shown in
// the general error message box right there: it never travels through the toolkit's own event
// code, which is not built to pass exceptions on. The handler is abandoned; the program carries on.
template <class Sender, class Signal, class Receiver>
QMetaObject::Connection ConnectHandler(Sender* sender, Signal signal, Receiver* receiver,
                                       void (Receiver::*handler)()) {
  return QObject::connect(sender, signal, receiver, [receiver, handler] {
    try {
      (receiver->*handler)();
    } catch (...) {
      ShowCurrentException();
    }
  });
}

// The application object: the last line of defence for an error that escapes an event handler
// not connected with ConnectHandler; it is shown in the general error message box and the program
// carries on.
class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace bidquill
