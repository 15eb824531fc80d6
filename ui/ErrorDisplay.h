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

// The application object: an error that escapes any event handler is shown in the general error
// message box and the program carries on.
class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace bidquill
