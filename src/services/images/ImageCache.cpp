/*
 * Fetches pictures over http(s) into a folder of hash-named files and reports the outcome through
 * callbacks. fetch normalises and hashes the address, then joins a running download, answers from
 * an existing file or starts a download. finishDownload checks the body, saves it and passes the
 * result to the waiters. m_downloads, keyed by hash, is the state these steps share and what keeps
 * an address to one request at a time. Refusals and cached hits go through a zero-delay scheduler
 * call, so the scheduler must exist before fetch is used.
 */
#include "services/images/ImageCache.h"

#include "platform/Log.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace ludo {

namespace {
// The cache constructed last; null before the first one and after that one is destroyed.
ImageCache *g_instance = nullptr;

// The whole body decodes as a picture (the header alone is not enough: a cut-off PNG has one).
bool decodes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    return !reader.read().isNull();
}
} // namespace

// The folder is stored absolute and cleaned because cacheFileFor compares it as plain text with a
// file's absolutePath.
ImageCache::ImageCache(const QString &folder, QNetworkAccessManager *network, QObject *parent)
    : QObject(parent), m_folder(QDir::cleanPath(QDir(folder).absolutePath())), m_network(network)
{
    g_instance = this;
}

ImageCache::~ImageCache()
{
    for (auto &[hash, download] : m_downloads) {
        if (download.reply) {
            // Disconnected before the abort, which makes the reply emit finished: finishDownload
            // would then erase entries from the map this loop is walking. The waiters of these
            // downloads are not called.
            download.reply->disconnect(this);
            download.reply->abort();
        }
    }
    if (g_instance == this)
        g_instance = nullptr;
}

ImageCache *ImageCache::Instance() { return g_instance; }

QString ImageCache::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/ImageDownloader");
}

QUrl ImageCache::normalised(const QString &address)
{
    // "/a/../b.png#x" and "/b.png" on one host become the same address and share a file. The query
    // is kept, so addresses that differ only there are cached separately.
    const QUrl url = QUrl(address.trimmed(), QUrl::TolerantMode)
                         .adjusted(QUrl::NormalizePathSegments | QUrl::RemoveFragment);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return {};
    return url;
}

QString ImageCache::hashOf(const QUrl &normalised)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(normalised.toEncoded(), QCryptographicHash::Sha256).toHex());
}

QString ImageCache::cacheFileFor(const QString &address) const
{
    const QUrl url = normalised(address);
    if (url.isEmpty())
        return {};
    const QString name = hashOf(url);
    static const QRegularExpression hexName(QStringLiteral("^[0-9a-f]{64}$"));
    const QString path = QDir::cleanPath(m_folder + QLatin1Char('/') + name);
    // The name is ours, but the check costs nothing and keeps the rule in one place: a cache file
    // is a plain name directly inside the cache folder.
    if (!hexName.match(name).hasMatch() || QFileInfo(path).absolutePath() != m_folder)
        return {};
    return path;
}

bool ImageCache::usableFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    // Cache files have no extension, so the format must come from the content. canRead does not
    // decode the whole picture; the full check was made before the file was saved.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.canRead();
}

void ImageCache::fetch(const QString &address, Callback done, QObject *context, Progress progress)
{
    // The extra flag tells a caller that gave no context from one whose context has died, as the
    // QPointer is null in both cases.
    Waiter waiter{std::move(done), std::move(progress), context, context != nullptr};
    const QUrl url = normalised(address);
    const QString file = cacheFileFor(address);
    if (file.isEmpty()) {
        Result refused;
        refused.error = QStringLiteral("not an http(s) address");
        Scheduler::Instance()->after(0, [this, w = std::move(waiter), refused]() mutable {
            deliver({std::move(w)}, refused);
        }, this);
        return;
    }
    const QString hash = QFileInfo(file).fileName();
    // Looked up before the file test, so a caller arriving during a download joins it and does not
    // reach the file removal below. It hears progress from now on, not the earlier values.
    if (auto running = m_downloads.find(hash); running != m_downloads.end()) {
        running->second.waiters.push_back(std::move(waiter));
        return;
    }
    if (usableFile(file)) {
        Result cached{Outcome::Loaded, QUrl::fromLocalFile(file), {}, false};
        Scheduler::Instance()->after(0, [this, w = std::move(waiter), cached]() mutable {
            deliver({std::move(w)}, cached);
        }, this);
        return;
    }
    QFile::remove(file); // a file that is no picture (not ours) is fetched again
    // The entry is complete before the request starts, because the reply's handlers find
    // everything they need through the hash.
    Download &download = m_downloads[hash];
    download.url = url;
    download.file = file;
    download.waiters.push_back(std::move(waiter));
    startDownload(hash, download);
}

void ImageCache::startDownload(const QString &hash, Download &download)
{
    QNetworkRequest request(download.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    download.reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, hash](qint64 received, qint64 total) {
        // The entry is looked up each time, since finishDownload may already have erased it.
        auto it = m_downloads.find(hash);
        if (it == m_downloads.end())
            return;
        // The total is -1 while the length is unknown, so the received count is checked too. The
        // flag is set before the abort because finishDownload reads it to pick the error.
        if (received > MaxBytes || total > MaxBytes) {
            it->second.tooLarge = true;
            if (it->second.reply)
                it->second.reply->abort();
            return;
        }
        if (total <= 0)
            return;
        // 512 of 2048 bytes gives 51200 / 2048 = 25; dividing first would give 0 in whole numbers.
        const int percent = int(received * 100 / total);
        for (const Waiter &w : it->second.waiters) {
            if (w.progress && (!w.hasContext || w.context))
                w.progress(percent);
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, hash] { finishDownload(hash); });
    // The limit covers the whole download and is not extended by progress. The abort leads to
    // finishDownload, which reports the timeout to the waiters.
    download.timeout = Scheduler::Instance()->after(DownloadTimeout, [this, hash] {
        auto it = m_downloads.find(hash);
        if (it == m_downloads.end() || !it->second.reply)
            return;
        it->second.timedOut = true;
        it->second.reply->abort();
    }, this);
}

void ImageCache::finishDownload(const QString &hash)
{
    auto it = m_downloads.find(hash);
    if (it == m_downloads.end())
        return;
    // Out of the map before anyone hears of it: a caller that asks again starts afresh.
    Download download = std::move(it->second);
    m_downloads.erase(it);
    Scheduler::Instance()->cancel(download.timeout);
    Result result;
    QNetworkReply *reply = download.reply;
    if (!reply) {
        result.error = QStringLiteral("the download went away");
        deliver(std::move(download.waiters), result);
        return;
    }
    reply->deleteLater();

    const QByteArray bytes = download.tooLarge ? QByteArray() : reply->readAll();
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // A compressed body is announced by its compressed length; the decoding check still catches
    // one that was cut off.
    const bool compressed = !reply->rawHeader("Content-Encoding").isEmpty();
    // The two flags are tested before the reply's own error, because an aborted reply also carries
    // an error and its text would hide the real reason.
    if (download.timedOut) {
        result.error = QStringLiteral("timed out");
    } else if (download.tooLarge || bytes.size() > MaxBytes) {
        result.error = QStringLiteral("larger than %1 bytes").arg(MaxBytes);
    } else if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
    } else if (announced.isValid() && !compressed && announced.toLongLong() != bytes.size()) {
        result.error = QStringLiteral("incomplete: %1 of %2 bytes").arg(bytes.size()).arg(announced.toLongLong());
    } else if (!decodes(bytes)) {
        result.outcome = Outcome::NotAnImage;
        result.error = QStringLiteral("not a picture");
    } else {
        // QSaveFile does not create folders, so this comes first. It writes to a temporary file
        // and renames it on commit, so a failed write leaves nothing under the cache name.
        QDir().mkpath(m_folder);
        QSaveFile file(download.file);
        if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) {
            result = {Outcome::Loaded, QUrl::fromLocalFile(download.file), {}, true};
        } else {
            result.error = QStringLiteral("cannot write the cache file: ") + file.errorString();
        }
    }
    if (result.outcome != Outcome::Loaded)
        Log::write(QStringLiteral("[ImageCache] ") + download.url.toDisplayString(QUrl::RemoveQuery) +
                   QStringLiteral(": ") + result.error);
    deliver(std::move(download.waiters), result);
}

// The list is taken by value, so a callback may call fetch again without changing the list being
// walked. Each context is tested just before its call, as an earlier callback may have destroyed
// it.
void ImageCache::deliver(std::vector<Waiter> waiters, const Result &result)
{
    for (Waiter &w : waiters) {
        if (w.done && (!w.hasContext || w.context))
            w.done(result);
    }
}

// Accepts any spelling that normalises to the same address. A download still running is not
// stopped and will save its file when it ends.
void ImageCache::removeCached(const QString &address)
{
    const QString file = cacheFileFor(address);
    if (!file.isEmpty())
        QFile::remove(file);
}

void ImageCache::removeAll()
{
    QDir folder(m_folder);
    static const QRegularExpression hexName(QStringLiteral("^[0-9a-f]{64}$"));
    for (const QString &name : folder.entryList(QDir::Files)) {
        // Only names of the cache's own form are deleted; other files in the folder stay.
        if (hexName.match(name).hasMatch())
            folder.remove(name);
    }
}

void ImageCache::GetImageFromURL(const QString &path, QObject *image) { GetImageFromURL(path, image, {}); }

void ImageCache::GetImageFromURL(const QString &path, QObject *image, std::function<void()> OnDownload)
{
    // The fetch callback may run long after this call, so the target is held weakly and show does
    // nothing once it is gone.
    QPointer<QObject> target(image);
    auto show = [target](const QUrl &source) {
        if (target)
            target->setProperty("source", source);
    };
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty()) {
        show(m_notFound);
        if (OnDownload)
            OnDownload();
        return;
    }
    // Without a colon there can be no scheme: "icons/a.png" is shown as "qrc:/icons/a.png".
    if (!trimmed.contains(QLatin1Char(':'))) {
        show(QUrl(QStringLiteral("qrc:/") + trimmed));
        if (OnDownload)
            OnDownload();
        return;
    }
    // The image is also the context, so its death drops the callback. With a null image there is
    // no context: the picture is still fetched and OnDownload still runs.
    fetch(trimmed, [this, show, OnDownload](const Result &result) {
        switch (result.outcome) {
        case Outcome::Loaded:
            show(result.source);
            break;
        case Outcome::NotAnImage:
            show(m_notFound);
            break;
        case Outcome::Failed:
            Log::write(QStringLiteral("WWW ERROR ") + result.error);
            return;
        }
        if (OnDownload)
            OnDownload();
    }, image);
}

} // namespace ludo
