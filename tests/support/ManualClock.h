#pragma once

#include "platform/Scheduler.h"

namespace ludo::test {

// A manual scheduler that is the process's clock from its construction to its end (the scheduler
// uninstalls itself when it goes). Tests make one per test function, in init() and cleanup() or
// on the stack, so that no pending work or time leaks from one test into the next.
class ManualClock : public Scheduler
{
public:
    explicit ManualClock(QObject *parent = nullptr) : Scheduler(Driver::Manual, parent) { setInstance(this); }
};

} // namespace ludo::test
