#include "app/ErrorDisplay.h"

#include <new>

#include <QMessageBox>

#include "app/TextConversion.h"
#include "engine/errors.h"
#include "ui/controls/WindowPlacing.h"

namespace bidquill {
namespace {

const char* const kNotEnoughMemory = "There is not enough memory to finish this action";
const char* const kUnexpectedError = "An unexpected error stopped this action";

}  // namespace

void ShowErrorBox(const QString& caption, const QString& text) {
  // No parent: the box belongs to no window and blocks the whole application.
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  CentreOnScreen(&box);
  box.exec();
}

QString WithFinalFullStop(const QString& text) {
  if (text.isEmpty() || text.back().unicode() <= u'.') {
    return text;
  }
  return text + u'.';
}

void ShowGeneralError(const QString& text) {
  ShowErrorBox(QString::fromLatin1(kApplicationTitle), WithFinalFullStop(text));
}

QString SellerTextOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const SellerError& written) {
    return SystemText(written.what());
  } catch (const std::bad_alloc&) {
    return QString::fromLatin1(kNotEnoughMemory);
  } catch (const std::length_error&) {
    // A text longer than any string can hold.
    return QString::fromLatin1(kNotEnoughMemory);
  } catch (...) {
    return QString::fromLatin1(kUnexpectedError);
  }
}

void ShowCurrentException() {
  ShowGeneralError(SellerTextOf(std::current_exception()));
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
