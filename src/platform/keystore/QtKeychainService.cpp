#include "platform/keystore/QtKeychainService.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace ludo {

namespace {

void log(const QString &text) { LUDO_LOG(QStringLiteral("QtKeychainService::") + text); }

struct JobResult
{
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QByteArray data;
};

struct JobCall
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    JobResult result;
};

// A service that failed or hung once is not asked again in this process.
std::atomic<bool> s_broken{false};

// Key-service jobs run on one thread of their own for the whole process: the caller can then give
// up after a bounded wait without spinning a nested event loop on the main thread (which would
// run unrelated handlers in the middle of a preference read), and the service's client keeps the
// event loop it was set up on (a thread per call leaves it bound to a finished thread).
class KeychainWorker
{
public:
    static KeychainWorker &instance()
    {
        // Deliberately never destroyed: deleting a running QThread aborts, and a hung service
        // may never let it finish. It is stopped, when it can be, as the application ends.
        static KeychainWorker *worker = new KeychainWorker;
        return *worker;
    }

    std::optional<JobResult> run(std::function<QKeychain::Job *()> makeJob, int timeoutMs)
    {
        auto call = std::make_shared<JobCall>();
        QMetaObject::invokeMethod(
            m_context,
            [call, makeJob = std::move(makeJob)] {
                QKeychain::Job *job = makeJob();
                job->setAutoDelete(false);
                QObject::connect(job, &QKeychain::Job::finished, job, [call](QKeychain::Job *finished) {
                    JobResult result;
                    result.error = finished->error();
                    result.errorString = finished->errorString();
                    if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(finished))
                        result.data = read->binaryData();
                    finished->deleteLater();
                    std::lock_guard lock(call->mutex);
                    call->result = std::move(result);
                    call->finished = true;
                    call->done.notify_all();
                });
                job->start();
            },
            Qt::QueuedConnection);
        std::unique_lock lock(call->mutex);
        if (!call->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return call->finished; }))
            return std::nullopt;
        return std::move(call->result);
    }

private:
    KeychainWorker()
    {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("ludo-keychain"));
        m_context = new QObject;
        m_context->moveToThread(m_thread);
        QObject::connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        m_thread->start();
        if (QCoreApplication::instance())
            qAddPostRoutine(&KeychainWorker::stop);
    }

    static void stop()
    {
        QThread *thread = instance().m_thread;
        thread->quit();
        if (!thread->wait(QDeadlineTimer(500)))
            log(QStringLiteral("key service thread still busy at exit"));
    }

    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;
};

KeyService::Answer notAskedAgain()
{
    return {KeyService::Outcome::Failed, {}, QStringLiteral("failed earlier in this run")};
}

} // namespace

QtKeychainService &QtKeychainService::instance()
{
    static QtKeychainService service;
    return service;
}

KeyService::Answer QtKeychainService::read(const QString &service, const QString &name, int timeoutMs)
{
    if (s_broken)
        return notAskedAgain();
    const std::optional<JobResult> result = KeychainWorker::instance().run(
        [service, name]() -> QKeychain::Job * {
            auto *job = new QKeychain::ReadPasswordJob(service);
            job->setKey(name);
            return job;
        },
        timeoutMs);
    if (!result) {
        s_broken = true;
        return {Outcome::TimedOut, {}, {}};
    }
    if (result->error == QKeychain::EntryNotFound)
        return {Outcome::NotFound, {}, {}};
    if (result->error != QKeychain::NoError) {
        s_broken = true;
        return {Outcome::Failed, {}, result->errorString};
    }
    return {Outcome::Done, result->data, {}};
}

KeyService::Answer QtKeychainService::write(const QString &service, const QString &name, const QByteArray &secret,
                                            int timeoutMs)
{
    if (s_broken)
        return notAskedAgain();
    const std::optional<JobResult> result = KeychainWorker::instance().run(
        [service, name, secret]() -> QKeychain::Job * {
            auto *job = new QKeychain::WritePasswordJob(service);
            job->setKey(name);
            job->setBinaryData(secret);
            return job;
        },
        timeoutMs);
    if (!result) {
        s_broken = true;
        return {Outcome::TimedOut, {}, {}};
    }
    if (result->error != QKeychain::NoError)
        return {Outcome::Failed, {}, result->errorString};
    return {Outcome::Done, {}, {}};
}

} // namespace ludo
