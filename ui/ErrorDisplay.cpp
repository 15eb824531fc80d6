#include "ui/ErrorDisplay.h"

#include <exception>

#include <QMessageBox>

namespace bidquill {

QString WithFinalFullStop(const QString& text) {
  if (text.isEmpty() || text.back().unicode() <= u'.') {
    return text;
  }
  return text + u'.';
}

void ShowGeneralError(const QString& text) {
  // No parent: the box is centred on the screen and blocks the whole application.
  QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kApplicationTitle),
                  WithFinalFullStop(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void ShowCurrentException() {
  try {
    throw;
  } catch (const std::exception& error) {
    // Error texts are 8-bit strings in the system code page, like every text of the program.
    ShowGeneralError(QString::fromLocal8Bit(error.what()));
  } catch (...) {
    ShowGeneralError(QStringLiteral("Unknown error"));
  }
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // The handler that raised the error is abandoned; the event loop goes on.
    ShowCurrentException();
    return false;
  }
}

}  // namespace bidquill
