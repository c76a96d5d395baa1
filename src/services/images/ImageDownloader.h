#pragma once

#include "services/images/ImageCache.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

namespace ludo {

// One picture for one view's Image, built with a fluent chain and started:
//
//     ImageDownloader::get().load(url).into(image).setFadeTime(0.3).start();
//
// It shows the loading placeholder, takes the picture from the shared cache (one download per
// address), sets the Image's `source` to the cached file and fades the Image in with a tween on
// the scheduler; on an error it shows the error placeholder. The request destroys itself 0.5 s
// after it ends. With setCached(false) its cache file goes with it, so the next request downloads
// again (removed then, not at once, so that an Image loading asynchronously still finds the file).
class ImageDownloader : public QObject
{
    Q_OBJECT
public:
    static constexpr double DestroyDelay = 0.5;

    // A new request on the given cache (the application's by default). It owns itself.
    static ImageDownloader &get(ImageCache *cache = ImageCache::Instance());

    ImageDownloader &load(const QString &url);
    ImageDownloader &into(QObject *image);
    ImageDownloader &setFadeTime(double seconds);
    ImageDownloader &setCached(bool cached);
    ImageDownloader &setEnableLog(bool enabled);
    ImageDownloader &setLoadingPlaceholder(const QUrl &picture);
    ImageDownloader &setErrorPlaceholder(const QUrl &picture);
    ImageDownloader &withStartAction(std::function<void()> action);
    ImageDownloader &withDownloadedAction(std::function<void()> action);
    ImageDownloader &withDownloadProgressChangedAction(std::function<void(int)> action);
    ImageDownloader &withLoadedAction(std::function<void()> action);
    ImageDownloader &withErrorAction(std::function<void(const QString &)> action);
    ImageDownloader &withEndAction(std::function<void()> action);
    void start();

    static void ClearCache(const QString &url);
    static void ClearAllCachedFiles();

    QString url() const { return m_url; }
    QString uniqueHash() const { return m_uniqueHash; }
    int progress() const { return m_progress; }
    bool success() const { return m_success; }
    bool cached() const { return m_cached; }
    double fadeTime() const { return m_fadeTime; }

private:
    explicit ImageDownloader(ImageCache *cache);
    ~ImageDownloader() override;

    void log(const QString &line) const;
    void setProgress(int percent);
    void show(const QUrl &picture);
    void loaded(const ImageCache::Result &result);
    void fail(const QString &message);
    void finish();

    QPointer<ImageCache> m_cache; // null while the cache itself goes
    QString m_url;
    QPointer<QObject> m_target;
    double m_fadeTime = 1.0;
    bool m_cached = true;
    bool m_enableLog = false;
    QUrl m_loadingPlaceholder;
    QUrl m_errorPlaceholder;
    std::function<void()> m_onStart;
    std::function<void()> m_onDownloaded;
    std::function<void(int)> m_onProgress;
    std::function<void()> m_onLoaded;
    std::function<void(const QString &)> m_onError;
    std::function<void()> m_onEnd;
    QString m_uniqueHash;
    int m_progress = 0;
    bool m_success = false;
    bool m_started = false;
    bool m_finished = false;
};

} // namespace ludo
