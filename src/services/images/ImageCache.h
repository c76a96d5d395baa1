#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <unordered_map>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace ludo {

// The file cache of pictures from the network. A picture is one file in the cache folder, named by
// a hash of its whole normalised address (two users' ".../profile.jpg" are two files), holding the
// downloaded bytes unchanged. A file is written, atomically, only after the bytes decode as a
// picture, so a cut-off or non-picture body is never taken as cached. Every caller asking for an
// address while it downloads waits for that one download and hears how it ended, failure included.
// Views show the file through its file: URL (Image.source).
class ImageCache : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Loaded, NotAnImage, Failed };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        QUrl source;      // the cached file, when Loaded
        QString error;    // why not, otherwise
        bool downloaded = false; // Loaded by a download rather than from an earlier file
    };
    using Callback = std::function<void(const Result &)>;
    using Progress = std::function<void(int percent)>;

    // Only http and https are fetched; anything bigger than this is refused.
    static constexpr qint64 MaxBytes = 8 * 1024 * 1024;
    // A download that has not finished by then fails for every waiter.
    static constexpr double DownloadTimeout = 30.0;

    ImageCache(const QString &folder, QNetworkAccessManager *network, QObject *parent = nullptr);
    ~ImageCache() override;
    static ImageCache *Instance();
    // The platform's persistent data folder + "/ImageDownloader".
    static QString defaultFolder();

    QString folder() const { return m_folder; }

    // The address as it is requested and hashed: tolerant parse (a space becomes %20), host in
    // lower case, dot segments resolved, no fragment. Empty when it is not an absolute http(s) URL.
    static QUrl normalised(const QString &address);
    // The hash naming the cache file of a normalised address (SHA-256, 64 lower-case hex digits).
    static QString hashOf(const QUrl &normalised);
    // The cache file of an address, or empty when the address is not one this cache fetches (or
    // the name would leave the cache folder).
    QString cacheFileFor(const QString &address) const;

    // Delivers the picture at an address: the cached file (on the next turn of the clock), or the
    // one download of that address, which every caller meanwhile shares. The callbacks are dropped
    // when context dies first.
    void fetch(const QString &address, Callback done, QObject *context = nullptr, Progress progress = {});
    void removeCached(const QString &address);
    void removeAll();
    int downloadsInFlight() const { return int(m_downloads.size()); }

    // Shows a picture in a view's Image (its `source` property). A path without a scheme names a
    // built-in picture (qrc:/ + path) and is shown at once. An http(s) address is shown from the
    // cache or downloaded into it; on a network error the picture is left as it was. An empty path
    // or bytes that are no picture show the not-found picture. OnDownload runs after every outcome
    // except a network error. Other schemes are refused like a network error.
    Q_INVOKABLE void GetImageFromURL(const QString &path, QObject *image);
    void GetImageFromURL(const QString &path, QObject *image, std::function<void()> OnDownload);
    void setNotFoundPicture(const QUrl &picture) { m_notFound = picture; }
    QUrl notFoundPicture() const { return m_notFound; }

private:
    struct Waiter
    {
        Callback done;
        Progress progress;
        QPointer<QObject> context;
        bool hasContext = false;
    };
    struct Download
    {
        QUrl url;
        QString file;
        QPointer<QNetworkReply> reply;
        std::vector<Waiter> waiters;
        Scheduler::Handle timeout = 0;
        bool timedOut = false;
        bool tooLarge = false;
    };

    void startDownload(const QString &hash, Download &download);
    void finishDownload(const QString &hash);
    void deliver(std::vector<Waiter> waiters, const Result &result);
    static bool usableFile(const QString &path);

    QString m_folder;
    QNetworkAccessManager *m_network;
    QUrl m_notFound;
    std::unordered_map<QString, Download> m_downloads; // by hash
};

} // namespace ludo
