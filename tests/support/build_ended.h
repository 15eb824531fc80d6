#pragma once

#include <QObject>
#include <QTest>

#include "app/BackgroundBuild.h"
#include "support/control.h"

namespace bidquill::testing {

// Lets the event loop run until the page build of the main window has ended and its outcome has
// been shown; false when it is still running after ten seconds.
inline bool BuildEnded(const QObject& form1) {
  const auto* build = Control<TBackgroundBuild>(form1, "PageBuild");
  return QTest::qWaitFor([build] { return !build->IsRunning(); }, 10000);
}

}  // namespace bidquill::testing
