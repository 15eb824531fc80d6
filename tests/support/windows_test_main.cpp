// The main of the Windows file tests: the program either runs its tests or, started again by a
// test, plays the other process that holds a file open.

#include <gtest/gtest.h>

#include "support/open_in_other_process.h"

int main(int argc, char** argv) {
  if (const auto exitCode = bidquill::testing::RunAsOtherProcess()) {
    return *exitCode;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
