#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace ludo::server::http {

// Hands work from the I/O threads to the main thread's event loop. Items posted while a batch is
// waiting join it, so a busy second costs the main thread a few wake-ups, not one per message.
class MainQueue : public QObject
{
    Q_OBJECT
public:
    explicit MainQueue(QObject *parent = nullptr) : QObject(parent) {}

    // Any thread.
    void post(std::function<void()> work);
    // Main thread: runs what is waiting now (the event loop does this by itself).
    void drain();
    // Whether the main thread is running a batch now; work it hands back to the I/O threads may
    // then wait for the end of the batch and leave in one wake-up.
    bool draining() const { return m_draining.load(std::memory_order_relaxed); }
    // Runs after each batch.
    void setAfterBatch(std::function<void()> fn) { m_afterBatch = std::move(fn); }

private:
    std::atomic<bool> m_draining{false};
    std::function<void()> m_afterBatch;
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_pending;
    bool m_wakeSent = false;
};

} // namespace ludo::server::http
