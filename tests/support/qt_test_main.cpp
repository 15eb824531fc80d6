// Entry point of the widget tests that run under Qt's plain application object, which shows no
// error of its own: whatever a control shows, the control showed itself.
#include <QApplication>

#include "support/run_widget_tests.h"

int main(int argc, char** argv) {
  return bidquill::testing::RunWidgetTests<QApplication>(argc, argv);
}
