// The picture cache and its per-request loader, against an access manager the test answers, on
// the manual clock.

#include "support/FakeReply.h"
#include "support/ManualClock.h"

#include "platform/Tween.h"
#include "services/images/ImageCache.h"
#include "services/images/ImageDownloader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

using namespace ludo;

namespace {

using HttpReply = ludo::test::FakeReply;

// Records requests instead of sending them: each becomes a reply that stays open until a test
// answers it. Entries are never removed, so replies.size() is the number of downloads started so
// far, answered ones included, and replies[i] belongs to urls[i].
class HttpRig : public QNetworkAccessManager
{
    Q_OBJECT
public:
    // QPointer, so that a reply deleted after its answer turns null here but keeps its place: the
    // count and the later indices stay valid.
    QList<QPointer<HttpReply>> replies;
    QList<QUrl> urls;

protected:
    // The operation and the body are ignored, so any request is recorded as a GET. The rig is the
    // reply's parent, so replies still alive in cleanup() go with it.
    QNetworkReply *createRequest(Operation, const QNetworkRequest &request, QIODevice *) override
    {
        auto *reply = new HttpReply(QNetworkAccessManager::GetOperation, request, this);
        replies << reply;
        urls << request.url();
        return reply;
    }
};

// What a view's Image offers the loader.
class FakeImage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl source MEMBER source)
    Q_PROPERTY(double opacity MEMBER opacity)
public:
    QUrl source;
    // Deliberately not 1.0: a fade that ended at full opacity instead of the Image's own would
    // otherwise go unnoticed.
    double opacity = 0.8;
};

// Encodes a 6x4 picture of one colour in memory. The same arguments give the same bytes on each
// call, so a test can compare a cached file with a fresh png(Qt::yellow) instead of keeping the
// body it sent.
QByteArray png(QColor colour = Qt::red, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(6, 4, format);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A file that cannot be opened reads as empty, and so does a qrc: address, which has no local
// path; a comparison with a PNG then fails as it should.
QByteArray fileBytes(const QUrl &url)
{
    QFile file(url.toLocalFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so every row
// starts with an empty folder, no replies and a new cache. The loader is not handed the cache, yet
// its requests are expected in this rig.
class TestImageCache : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ManualClock> clock;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<HttpRig> network;
    std::unique_ptr<ImageCache> cache;

    QString folder() const { return dir->filePath(QStringLiteral("ImageDownloader")); }
    // A folder that does not exist yet also counts as 0. Partial files under any visible name are
    // counted too, so a 0 after a failure also means no half-written file was left.
    int cachedFiles() const { return QDir(folder()).entryList(QDir::Files).size(); }

private Q_SLOTS:
    void init()
    {
        clock = std::make_unique<test::ManualClock>();
        dir = std::make_unique<QTemporaryDir>();
        network = std::make_unique<HttpRig>();
        // Built after the folder and the access manager, since it is given both.
        cache = std::make_unique<ImageCache>(folder(), network.get());
        cache->setNotFoundPicture(QUrl(QStringLiteral("qrc:/banner_notfound.png")));
    }
    void cleanup()
    {
        // Reverse order of init(): the cache goes while its access manager and folder still exist,
        // and the clock outlives everything that may have used it.
        cache.reset();
        network.reset();
        dir.reset();
        clock.reset();
    }

    // Two requests in the same frame: one download, both Images filled from one file that holds
    // the bytes as the server sent them (a PNG keeps its alpha; nothing is re-encoded).
    void sameFrameRequestsShareOneDownload()
    {
        FakeImage first, second;
        int ended = 0;
        const QString url = QStringLiteral("https://pics.test/u/7/profile.png");
        // With a fade time of 0 the picture can be checked straight after the answer, without
        // moving the clock.
        ImageDownloader::get().load(url).into(&first).setFadeTime(0).withEndAction([&] { ++ended; }).start();
        ImageDownloader::get().load(url).into(&second).setFadeTime(0).withEndAction([&] { ++ended; }).start();
        QCOMPARE(network->replies.size(), 1);

        const QByteArray body = png(QColor(10, 200, 30, 90));
        network->replies[0]->respond(body);
        QCOMPARE(ended, 2);
        QVERIFY(first.source.isLocalFile());
        QCOMPARE(second.source, first.source);
        QCOMPARE(fileBytes(first.source), body);
        QCOMPARE(cache->downloadsInFlight(), 0);
    }

    // A download that fails tells every waiter and leaves no file; the next request tries again.
    void failureReachesEveryWaiter_data()
    {
        // "how" selects the branch that makes the reply fail; "error" is only a part of the
        // expected message, because the loader puts its own prefix before the cache's text.
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("error");
        QTest::newRow("connection refused") << 0 << "connection refused";
        QTest::newRow("HTTP 404") << 1 << "status 404";
        QTest::newRow("cut off") << 2 << "incomplete";
        QTest::newRow("no answer in 30 s") << 3 << "timed out";
        QTest::newRow("larger than the limit") << 4 << "larger than";
    }
    void failureReachesEveryWaiter()
    {
        QFETCH(int, how);
        QFETCH(QString, error);
        const QString url = QStringLiteral("http://pics.test/banner/1.png");
        QStringList errors;
        FakeImage image;
        image.source = QUrl(QStringLiteral("qrc:/before.png"));
        bool ranOnDownload = false;
        ImageDownloader::get().load(url).into(&image).withErrorAction([&](const QString &m) { errors << m; }).start();
        // The same address is asked for in three ways before any answer comes, so all three must
        // hang on one reply. Only the loader and fetch() report an error text; GetImageFromURL has
        // just its callback, hence two errors below and not three.
        cache->fetch(url, [&](const ImageCache::Result &r) { errors << r.error; });
        cache->GetImageFromURL(url, &image, [&] { ranOnDownload = true; });
        QCOMPARE(network->replies.size(), 1);

        HttpReply *reply = network->replies[0];
        const QByteArray body = png();
        // Case 2 sends half the body but gives the full size as the expected length. Case 3 leaves
        // the reply unanswered and moves only the clock. Case 4 is one byte over the limit; its
        // body is no picture either, so the "larger than" text shows that the size was what
        // stopped it.
        if (how == 0)
            reply->failWith(QNetworkReply::ConnectionRefusedError, QStringLiteral("connection refused"));
        else if (how == 1)
            reply->respond("missing", 404);
        else if (how == 2)
            reply->respond(body.left(body.size() / 2), 200, body.size());
        else if (how == 3)
            clock->advance(ImageCache::DownloadTimeout);
        else
            reply->respond(QByteArray(ImageCache::MaxBytes + 1, 'x'));

        QCOMPARE(errors.size(), 2);
        // The loader asked first and is told first, so its prefixed message is at index 0; fetch()
        // gets the bare text.
        QVERIFY2(errors[0].startsWith(QStringLiteral("Error while downloading the image : ")), qPrintable(errors[0]));
        for (const QString &e : errors)
            QVERIFY2(e.contains(error), qPrintable(e));
        QCOMPARE(image.source, QUrl(QStringLiteral("qrc:/before.png"))); // left as it was
        QVERIFY(!ranOnDownload);
        QCOMPARE(cachedFiles(), 0);
        QCOMPARE(cache->downloadsInFlight(), 0);

        // A second reply appears only if the failure was not remembered and the address is no
        // longer held as in flight.
        cache->fetch(url, [](const ImageCache::Result &) {});
        QCOMPARE(network->replies.size(), 2);
    }

    // Bytes that do not decode as a picture are not cached.
    void nonImageBodyNotCached_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("an HTML page") << QByteArray("<html><body>Not found</body></html>");
        // 40 bytes hold the PNG signature (8) and the whole IHDR chunk (25), so format and size
        // can be read although the pixels cannot: a check of the header alone would let this row
        // through.
        QTest::newRow("a PNG cut short") << png().left(40);
        QTest::newRow("empty") << QByteArray();
    }
    void nonImageBodyNotCached()
    {
        QFETCH(QByteArray, body);
        const QString url = QStringLiteral("https://pics.test/banner/2.png");
        FakeImage image;
        bool ranOnDownload = false;
        QString error;
        ImageDownloader::get().load(url).into(&image).setFadeTime(0)
            .setErrorPlaceholder(QUrl(QStringLiteral("qrc:/error.png")))
            .withErrorAction([&](const QString &m) { error = m; }).start();
        FakeImage banner;
        cache->GetImageFromURL(url, &banner, [&] { ranOnDownload = true; });
        network->replies[0]->respond(body);

        // Compared whole: the download itself succeeded, so the message lacks the "Error while
        // downloading" prefix of a failed transfer.
        QCOMPARE(error, QStringLiteral("Loading image file has been failed."));
        QCOMPARE(image.source, QUrl(QStringLiteral("qrc:/error.png")));
        // Unlike a failed transfer, which leaves the Image alone and skips the callback, an answer
        // that is no picture shows the not-found picture and runs the callback.
        QCOMPARE(banner.source, cache->notFoundPicture());
        QVERIFY(ranOnDownload);
        QCOMPARE(cachedFiles(), 0);
    }

    // The file is named by the whole normalised address.
    void addressesNameFiles_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::newRow("two users' profile.jpg") << "https://pics.test/uploads/11/profile.jpg"
                                                << "https://pics.test/uploads/12/profile.jpg" << false;
        QTest::newRow("another query") << "https://pics.test/p.jpg?u=1" << "https://pics.test/p.jpg?u=2" << false;
        QTest::newRow("another host") << "https://a.test/p.jpg" << "https://b.test/p.jpg" << false;
        QTest::newRow("space spelled two ways") << "https://pics.test/my pic.png" << "https://pics.test/my%20pic.png" << true;
        QTest::newRow("host case") << "HTTPS://Pics.TEST/p.png" << "https://pics.test/p.png" << true;
        QTest::newRow("dot segments") << "https://pics.test/a/../p.png" << "https://pics.test/p.png" << true;
        QTest::newRow("fragment") << "https://pics.test/p.png#top" << "https://pics.test/p.png" << true;
        QTest::newRow("trailing slash") << "https://pics.test/pics/" << "https://pics.test/pics" << false;
    }
    void addressesNameFiles()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        const QString fa = cache->cacheFileFor(a), fb = cache->cacheFileFor(b);
        // Refused addresses give an empty name, and two empty names would compare equal and pass a
        // "same" row.
        QVERIFY(!fa.isEmpty() && !fb.isEmpty());
        // The file lies directly in the folder, so no "/" of the address reaches the path; the
        // name has a fixed length whatever the address.
        QCOMPARE(QFileInfo(fa).absolutePath(), QDir(folder()).absolutePath());
        QCOMPARE(QFileInfo(fa).fileName().size(), 64);
        QCOMPARE(fa == fb, same);
    }

    // Only http(s) addresses are fetched; anything else is refused without a request.
    void otherAddressesRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("javascript") << "javascript:alert(1)";
        QTest::newRow("no host") << "https:///p.png";
        QTest::newRow("relative") << "../../etc/passwd";
    }
    void otherAddressesRefused()
    {
        QFETCH(QString, address);
        QVERIFY(cache->cacheFileFor(address).isEmpty());
        QString error;
        FakeImage image;
        ImageDownloader::get().load(address).into(&image).withErrorAction([&](const QString &m) { error = m; }).start();
        bool answered = false;
        cache->fetch(address, [&](const ImageCache::Result &r) { answered = r.outcome == ImageCache::Outcome::Failed; });
        // Runs what is due now without letting time pass, so a refusal put off to the next turn
        // has arrived, and a request sent late would show up below.
        clock->advance(0);
        QCOMPARE(error, QStringLiteral("Url is not correct."));
        QVERIFY(answered);
        QVERIFY(network->replies.isEmpty());
    }

    // Two users' pictures with the same last segment are two downloads and two files, each
    // shown where it was asked for.
    void sameLastSegmentKeepsBothPictures()
    {
        FakeImage rani, ravi;
        ImageDownloader::get().load(QStringLiteral("https://pics.test/uploads/11/profile.jpg")).into(&rani).setFadeTime(0).start();
        ImageDownloader::get().load(QStringLiteral("https://pics.test/uploads/12/profile.jpg")).into(&ravi).setFadeTime(0).start();
        QCOMPARE(network->replies.size(), 2);
        // Answered in reverse order, so that pairing answers with Images by arrival would swap the
        // two pictures.
        network->replies[1]->respond(png(Qt::green));
        network->replies[0]->respond(png(Qt::yellow));
        QVERIFY(rani.source != ravi.source);
        QCOMPARE(fileBytes(rani.source), png(Qt::yellow));
        QCOMPARE(fileBytes(ravi.source), png(Qt::green));
        QCOMPARE(cachedFiles(), 2);
    }

    // A file under a picture's name that is no picture (not written by us) is not taken as cached.
    void leftoverFileIsFetchedAgain()
    {
        const QString url = QStringLiteral("https://pics.test/banner/3.png");
        // QFile does not create missing folders, so opening the leftover would fail without this.
        QDir().mkpath(folder());
        QFile leftover(cache->cacheFileFor(url));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.write("<html>");
        // Closing flushes the bytes to disk before the cache looks at the file.
        leftover.close();
        FakeImage image;
        cache->GetImageFromURL(url, &image);
        clock->advance(0);
        QCOMPARE(network->replies.size(), 1);
        network->replies[0]->respond(png());
        QCOMPARE(fileBytes(image.source), png());
    }

    // What GetImageFromURL shows without a download.
    void getImageFromUrlWithoutDownload_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QUrl>("shown");
        QTest::addColumn<bool>("ranOnDownload");
        QTest::newRow("built-in picture") << "default/User/3.png" << QUrl("qrc:/default/User/3.png") << true;
        QTest::newRow("empty") << "" << QUrl("qrc:/banner_notfound.png") << true;
        QTest::newRow("javascript: refused") << "javascript:alert(1)" << QUrl("qrc:/before.png") << false;
        QTest::newRow("file: refused") << "file:///etc/passwd" << QUrl("qrc:/before.png") << false;
    }
    void getImageFromUrlWithoutDownload()
    {
        QFETCH(QString, path);
        QFETCH(QUrl, shown);
        QFETCH(bool, ranOnDownload);
        FakeImage image;
        // A picture set beforehand tells an Image left alone from one that was cleared.
        image.source = QUrl(QStringLiteral("qrc:/before.png"));
        bool ran = false;
        cache->GetImageFromURL(path, &image, [&] { ran = true; });
        clock->advance(0);
        QCOMPARE(image.source, shown);
        QCOMPARE(ran, ranOnDownload);
        QVERIFY(network->replies.isEmpty());
    }

    // An address ending in "/" downloads and shows like any other.
    void trailingSlashLoads()
    {
        FakeImage image;
        bool ranOnDownload = false;
        // The path has no last segment, so a file name taken from it would be empty.
        cache->GetImageFromURL(QStringLiteral("https://pics.test/banners/"), &image, [&] { ranOnDownload = true; });
        network->replies[0]->respond(png());
        QVERIFY(ranOnDownload);
        QVERIFY(image.source.isLocalFile());
        QCOMPARE(QFileInfo(image.source.toLocalFile()).fileName().size(), 64);
    }

    // Once cached, a picture is shown from its file without a download.
    void cachedSecondRequestMakesNoDownload()
    {
        const QString url = QStringLiteral("https://pics.test/u/8/profile.jpg");
        FakeImage first;
        ImageDownloader::get().load(url).into(&first).setFadeTime(0).start();
        network->replies[0]->respond(png(Qt::blue));

        FakeImage second;
        bool downloaded = false, loaded = false;
        ImageDownloader::get().load(url).into(&second).setFadeTime(0)
            .withDownloadedAction([&] { downloaded = true; }).withLoadedAction([&] { loaded = true; }).start();
        QVERIFY(!loaded); // on the next turn of the clock, as a download would be
        clock->advance(0);
        // The downloaded action also runs for a picture that came from its file.
        QVERIFY(downloaded && loaded);
        QCOMPARE(second.source, first.source);
        QCOMPARE(network->replies.size(), 1);
    }

    // The placeholder first, then the picture fading in by a tween to the Image's own opacity; the
    // request goes 0.5 s after its end, and an uncached one takes its file with it.
    void fadeThenDestroy_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::newRow("cached") << true;
        QTest::newRow("setCached(false)") << false;
    }
    void fadeThenDestroy()
    {
        QFETCH(bool, cached);
        const QString url = QStringLiteral("https://pics.test/board/4.png");
        FakeImage image;
        int progress = -1;
        ImageDownloader &request = ImageDownloader::get().load(url).into(&image).setCached(cached).setFadeTime(1.0)
                                       .setLoadingPlaceholder(QUrl(QStringLiteral("qrc:/loading.png")))
                                       .withDownloadProgressChangedAction([&](int p) { progress = p; });
        // Taken before start(), because the request deletes itself; the plain reference must not
        // be used after that.
        QPointer<ImageDownloader> alive(&request);
        request.start();
        QCOMPARE(image.source, QUrl(QStringLiteral("qrc:/loading.png")));

        network->replies[0]->respond(png());
        QVERIFY(image.source.isLocalFile());
        QCOMPARE(progress, 100);
        QVERIFY(alive->success());
        QCOMPARE(image.opacity, 0.0);
        clock->advance(0.49);
        // 0.49 s into a 1 s fade towards 0.8 gives about 0.392.
        QVERIFY(qAbs(image.opacity - 0.49 * 0.8) < 0.02);
        QVERIFY(alive); // until 0.5 s after the end
        // Now at 0.51 s, past the 0.5 s after which the request goes, with the fade only half
        // done.
        clock->advance(0.02);
        QVERIFY(!alive);
        // 0.49 + 0.02 + 0.49 makes the full second: the tween finishes although its request is
        // gone.
        clock->advance(0.49);
        QCOMPARE(image.opacity, 0.8);
        QCOMPARE(QFile::exists(image.source.toLocalFile()), cached);

        cache->fetch(url, [](const ImageCache::Result &) {});
        // The file answers the cached row, so the count stays 1; without the file a second
        // download starts.
        QCOMPARE(network->replies.size(), cached ? 1 : 2);
    }
};

// Runs on a QCoreApplication, which is enough for QImage; a test using QPixmap or windows would
// need another main.
QTEST_GUILESS_MAIN(TestImageCache)
#include "tst_image_cache.moc"
