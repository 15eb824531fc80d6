#include <QCoreApplication>

#include "app/CommandLine.h"
#include "app/ErrorDisplay.h"
#include "ui/windows/Unit1.h"
#include "ui/windows/Unit2.h"

int main(int argc, char** argv) {
  // --help, --version and --check run without a window, and need no display.
  if (const std::optional<int> status = bidquill::RunCommandLine(argc, argv)) {
    return *status;
  }

  bidquill::TApplication application(argc, argv);
  // Only the application name: a display name would be appended to every window title.
  QCoreApplication::setApplicationName(QString::fromLatin1(bidquill::kApplicationTitle));

  TForm1 form1;
  // Created hidden; closing the main window ends the program even while this one is open.
  TForm2 form2;
  form1.Form2 = &form2;

  form1.show();
  return application.exec();
}
