#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace bidquill::testing {

// Runs every test of the program under one application object of the given type for the whole
// run, in a UTF-8 locale whatever the caller's, and headless unless QT_QPA_PLATFORM names another
// platform.
template <typename Application>
int RunWidgetTests(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // Before the application object, which takes its locale from these.
  qputenv("LANG", "C.UTF-8");
  qputenv("LC_ALL", "C.UTF-8");
  ::testing::InitGoogleTest(&argc, argv);
  Application application(argc, argv);
  return RUN_ALL_TESTS();
}

}  // namespace bidquill::testing
