#pragma once

#include "platform/Scheduler.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace ludo::server {

// When the hub's connections are next due for a keep-alive, in slots of 1/32 s, behind one timer
// of the scheduler: ten thousand idle connections cost a few wake-ups a second, not one timer
// each, and traffic on a connection only moves its time (the wheel looks again when the slot
// comes). A connection is in the wheel at most once; its owner says when it is due at each look.
class KeepAliveWheel
{
public:
    static constexpr double SlotsPerSecond = 32.0;
    using Due = std::function<void(const std::vector<QString> &ids)>;

    KeepAliveWheel(Scheduler &scheduler, Due due);
    ~KeepAliveWheel();
    KeepAliveWheel(const KeepAliveWheel &) = delete;
    KeepAliveWheel &operator=(const KeepAliveWheel &) = delete;

    // The connection is looked at once its slot (the first one at or after time) comes.
    void add(const QString &id, double time);
    int size() const { return m_size; }

private:
    void arm();
    void fire();

    Scheduler &m_scheduler;
    Due m_due;
    std::map<qint64, std::vector<QString>> m_slots;
    Scheduler::Handle m_timer = 0;
    qint64 m_armedSlot = -1;
    int m_size = 0;
};

} // namespace ludo::server
