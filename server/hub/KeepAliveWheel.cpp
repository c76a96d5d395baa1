#include "hub/KeepAliveWheel.h"

#include <cmath>

namespace ludo::server {

KeepAliveWheel::KeepAliveWheel(Scheduler &scheduler, Due due) : m_scheduler(scheduler), m_due(std::move(due))
{
}

KeepAliveWheel::~KeepAliveWheel()
{
    m_scheduler.cancel(m_timer);
}

void KeepAliveWheel::add(const QString &id, double time)
{
    // A hair under the slot's time counts as in it: the clock reads a due time back exactly.
    const qint64 slot = qint64(std::ceil(time * SlotsPerSecond - 1e-6));
    m_slots[slot].push_back(id);
    ++m_size;
    if (m_armedSlot < 0 || slot < m_armedSlot)
        arm();
}

void KeepAliveWheel::arm()
{
    m_scheduler.cancel(m_timer);
    m_timer = 0;
    m_armedSlot = -1;
    if (m_slots.empty())
        return;
    m_armedSlot = m_slots.begin()->first;
    const double at = double(m_armedSlot) / SlotsPerSecond;
    m_timer = m_scheduler.after(std::max(0.0, at - m_scheduler.now()), [this] { fire(); });
}

void KeepAliveWheel::fire()
{
    m_timer = 0;
    m_armedSlot = -1;
    const double now = m_scheduler.now();
    std::vector<QString> due;
    while (!m_slots.empty() && double(m_slots.begin()->first) / SlotsPerSecond <= now + 1e-9) {
        std::vector<QString> &ids = m_slots.begin()->second;
        m_size -= int(ids.size());
        if (due.empty())
            due.swap(ids);
        else
            due.insert(due.end(), ids.begin(), ids.end());
        m_slots.erase(m_slots.begin());
    }
    // The owner adds back the connections still open; adding arms the timer again.
    m_due(due);
    if (m_armedSlot < 0)
        arm();
}

} // namespace ludo::server
