// Entry point of the widget tests: one application object for the whole run, in a UTF-8 locale,
// headless by default.
// Tests of the main window run under the program's own application object, so that errors reach
// the same general error display as in the program.
#include <QApplication>

#include <gtest/gtest.h>

#ifdef BIDQUILL_TEST_WITH_PROGRAM_APPLICATION
#include "ui/ErrorDisplay.h"
using TestApplication = bidquill::TApplication;
#else
using TestApplication = QApplication;
#endif

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // A UTF-8 locale whatever the caller's, set before the application object takes it up.
  qputenv("LANG", "C.UTF-8");
  qputenv("LC_ALL", "C.UTF-8");
  ::testing::InitGoogleTest(&argc, argv);
  TestApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
