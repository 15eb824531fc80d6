#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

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

  QCommandLineParser files;
  files.parse(QCoreApplication::arguments());
  const QStringList named = files.positionalArguments();

  form1.show();
  // `bidquill LISTING.json` starts with that listing filled in.
  form1.OpenStartArguments(named);
  // Any other file named on the command line (as a file manager's "Open With" passes it) is the
  // template, put into "Path to Template:" as "Browse" puts a chosen one. Nothing is built until
  // asked.
  for (const QString& file : named) {
    if (!TForm1::IsListingFileName(file)) {
      form1.Edit5->setText(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
      break;
    }
  }
  return application.exec();
}
