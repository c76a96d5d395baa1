/*
 * Gathers work from several threads under a lock and runs it in posting order on this object's
 * thread, with one queued wake-up covering whatever is posted before drain() takes the batch.
 */
#include "hub/http/MainQueue.h"

#include <QMetaObject>

namespace ludo::server::http {

void MainQueue::post(std::function<void()> work)
{
    bool wake = false;
    {
        const std::lock_guard lock(m_mutex);
        m_pending.push_back(std::move(work));
        wake = !m_wakeSent;
        m_wakeSent = true;
    }
    if (wake)
        QMetaObject::invokeMethod(this, &MainQueue::drain, Qt::QueuedConnection);
}

void MainQueue::drain()
{
    std::vector<std::function<void()>> batch;
    {
        const std::lock_guard lock(m_mutex);
        // Swapped out so that work runs unlocked and may post more, which forms the next batch.
        batch.swap(m_pending);
        m_wakeSent = false;
    }
    m_draining = true;
    for (auto &work : batch)
        work();
    m_draining = false;
    if (m_afterBatch)
        m_afterBatch();
}

} // namespace ludo::server::http
