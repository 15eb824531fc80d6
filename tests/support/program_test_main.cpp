// Entry point of the tests of the program's windows: they run under the program's own application
// object, so that errors reach the same general error display as in the program.
#include "app/ErrorDisplay.h"
#include "support/run_widget_tests.h"

int main(int argc, char** argv) {
  return bidquill::testing::RunWidgetTests<bidquill::TApplication>(argc, argv);
}
