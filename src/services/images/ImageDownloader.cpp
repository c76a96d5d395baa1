/*
 * Loads one picture into the source property of a target object, with optional placeholders, fade
 * and callbacks. The setters return the object for chaining, and start checks what they stored and
 * passes the request to ImageCache::fetch. The result arrives in loaded; errors go to fail, and
 * both paths end in finish, which runs the end action and schedules the object's own deletion. An
 * instance works once: a second start returns at once.
 */
#include "services/images/ImageDownloader.h"

#include "platform/Log.h"
#include "platform/Tween.h"

#include <QFile>

namespace ludo {

ImageDownloader::ImageDownloader(ImageCache *cache) : QObject(cache), m_cache(cache)
{
    setObjectName(QStringLiteral("ImageDownloader"));
}

ImageDownloader::~ImageDownloader()
{
    // With caching off, the file lasts only until this object is deleted.
    if (!m_cached && m_cache && !m_url.isEmpty())
        m_cache->removeCached(m_url);
}

// The cache becomes the parent. The object deletes itself some time after it finishes, so the
// reference must not be kept beyond that; one that is never started stays until its parent is
// destroyed.
ImageDownloader &ImageDownloader::get(ImageCache *cache) { return *new ImageDownloader(cache); }

ImageDownloader &ImageDownloader::load(const QString &url)
{
    m_url = url;
    log(QStringLiteral("Url set : ") + url);
    return *this;
}

ImageDownloader &ImageDownloader::into(QObject *image)
{
    m_target = image;
    log(QStringLiteral("Target set"));
    return *this;
}

ImageDownloader &ImageDownloader::setFadeTime(double seconds)
{
    m_fadeTime = seconds;
    log(QStringLiteral("Fading time set : ") + QString::number(seconds));
    return *this;
}

ImageDownloader &ImageDownloader::setCached(bool cached)
{
    m_cached = cached;
    log(QStringLiteral("Cache enabled : ") + (cached ? QStringLiteral("True") : QStringLiteral("False")));
    return *this;
}

ImageDownloader &ImageDownloader::setEnableLog(bool enabled)
{
    // Affects only lines logged from here on, so call it before the other setters to see theirs.
    m_enableLog = enabled;
    return *this;
}

ImageDownloader &ImageDownloader::setLoadingPlaceholder(const QUrl &picture)
{
    m_loadingPlaceholder = picture;
    log(QStringLiteral("Loading placeholder has been set."));
    return *this;
}

ImageDownloader &ImageDownloader::setErrorPlaceholder(const QUrl &picture)
{
    m_errorPlaceholder = picture;
    log(QStringLiteral("Error placeholder has been set."));
    return *this;
}

ImageDownloader &ImageDownloader::withStartAction(std::function<void()> action)
{
    m_onStart = std::move(action);
    return *this;
}

ImageDownloader &ImageDownloader::withDownloadedAction(std::function<void()> action)
{
    m_onDownloaded = std::move(action);
    return *this;
}

ImageDownloader &ImageDownloader::withDownloadProgressChangedAction(std::function<void(int)> action)
{
    m_onProgress = std::move(action);
    return *this;
}

ImageDownloader &ImageDownloader::withLoadedAction(std::function<void()> action)
{
    m_onLoaded = std::move(action);
    return *this;
}

ImageDownloader &ImageDownloader::withErrorAction(std::function<void(const QString &)> action)
{
    m_onError = std::move(action);
    return *this;
}

ImageDownloader &ImageDownloader::withEndAction(std::function<void()> action)
{
    m_onEnd = std::move(action);
    return *this;
}

void ImageDownloader::start()
{
    if (m_started)
        return;
    m_started = true;
    // These checks fail inside start itself: the error and end actions run before it returns, and
    // the start action does not run.
    if (m_url.isEmpty())
        return fail(QStringLiteral("Url has not been set. Use 'load' funtion to set image url."));
    const QUrl url = ImageCache::normalised(m_url);
    if (url.isEmpty() || !m_cache)
        return fail(QStringLiteral("Url is not correct."));
    if (!m_target)
        return fail(QStringLiteral("Target has not been set. Use 'into' function to set target component."));
    // From here on the normalised spelling is used, both for the fetch and for the removal in the
    // destructor.
    m_url = QString::fromUtf8(url.toEncoded());
    if (!m_loadingPlaceholder.isEmpty())
        m_target->setProperty("source", m_loadingPlaceholder);
    if (m_onStart)
        m_onStart();
    m_uniqueHash = ImageCache::hashOf(url);
    // Passing this as the context makes the cache drop both callbacks if the object is deleted
    // before the download ends.
    m_cache->fetch(
        m_url, [this](const ImageCache::Result &result) { loaded(result); }, this,
        [this](int percent) { setProgress(percent); });
}

void ImageDownloader::setProgress(int percent)
{
    if (m_progress == percent)
        return;
    m_progress = percent;
    log(QStringLiteral("Downloading progress : ") + QString::number(percent) + QStringLiteral("%"));
    if (m_onProgress)
        m_onProgress(percent);
}

void ImageDownloader::loaded(const ImageCache::Result &result)
{
    switch (result.outcome) {
    case ImageCache::Outcome::Failed:
        return fail(QStringLiteral("Error while downloading the image : ") + result.error);
    case ImageCache::Outcome::NotAnImage:
        return fail(QStringLiteral("Loading image file has been failed."));
    case ImageCache::Outcome::Loaded:
        break;
    }
    // Runs for a picture already in the cache too, as result.downloaded is not consulted.
    if (m_onDownloaded)
        m_onDownloaded();
    // A cached file or a download of unknown length reports no progress, so completion is set
    // here; setProgress ignores it if 100 was already reported.
    setProgress(100);
    // Tested again because the target may have been destroyed since start.
    if (!m_target)
        return fail(QStringLiteral("Target has not been set. Use 'into' function to set target component."));
    show(result.source);
    if (m_onLoaded)
        m_onLoaded();
    m_success = true;
    finish();
}

void ImageDownloader::show(const QUrl &picture)
{
    // fail also comes here when the target is the very thing that is missing.
    if (!m_target)
        return;
    m_target->setProperty("source", picture);
    if (m_fadeTime <= 0)
        return;
    // Fades in from nothing to the opacity the Image had.
    Tween::killTweensOf(m_target);
    // A target at 0.8 is set to 0 and brought back to 0.8; one without an opacity property is
    // treated as 1.0.
    const double opacity = m_target->property("opacity").isValid() ? m_target->property("opacity").toDouble() : 1.0;
    m_target->setProperty("opacity", 0.0);
    Tween::to(m_target, "opacity", opacity, m_fadeTime).from(0.0).ease(QEasingCurve::Linear).start();
}

// The error action runs first, then the placeholder is shown with the same fade as a picture, and
// the end action comes last.
void ImageDownloader::fail(const QString &message)
{
    m_success = false;
    log(QStringLiteral("Error : ") + message);
    if (m_onError)
        m_onError(message);
    if (!m_errorPlaceholder.isEmpty())
        show(m_errorPlaceholder);
    finish();
}

void ImageDownloader::finish()
{
    if (m_finished)
        return;
    // Set before the end action, so the action and the deletion below happen once.
    m_finished = true;
    if (m_onEnd)
        m_onEnd();
    // Deleting at once would destroy the object while its own methods and callbacks are still on
    // the call stack. As the context, this also ties the timer to the object's life.
    Scheduler::Instance()->after(DestroyDelay, [this] { delete this; }, this);
}

void ImageDownloader::ClearCache(const QString &url)
{
    // Without a living cache there is nothing to clear, and the call does nothing.
    if (ImageCache *cache = ImageCache::Instance())
        cache->removeCached(url);
}

void ImageDownloader::ClearAllCachedFiles()
{
    if (ImageCache *cache = ImageCache::Instance())
        cache->removeAll();
}

void ImageDownloader::log(const QString &line) const
{
    if (m_enableLog)
        Log::write(QStringLiteral("[ImageDownloader] ") + line);
}

} // namespace ludo
