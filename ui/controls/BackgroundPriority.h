#pragma once

namespace bidquill {

// Gives the calling thread less of the processor than the GUI thread when both want it, so that
// work done beside the windows (reading a large page) never keeps them waiting on a busy machine.
// The thread still gets the processor whenever nothing else wants it.
void RunBelowTheWindows();

}  // namespace bidquill
