// The events a repair pass lets the program process after every row, as the
// window does it: cheaply enough to be done after each of hundreds of
// thousands of rows.
//
// The events queued in the program itself (repaints, the status lines) are
// delivered after every row. New events from outside (input the window
// system has for the program, such as a click on Exit, and timers) are asked
// for at most once a millisecond: asking costs a system call, a few
// microseconds on a virtual machine, as much as a third of what a row of the
// claims pass costs, while an answer a millisecond younger changes nothing a
// user can see or feel. Needs only Qt Core, so the benchmark processes
// events exactly as the window does.
#pragma once

#include <chrono>

class PendingEvents {
public:
    void Process();

private:
    std::chrono::steady_clock::time_point FNextAsk{};  // when the system is asked again
};
