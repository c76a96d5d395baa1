// The information screens and the leaderboards drawn offscreen at a small and a large phone size
// (screenshots in $LUDO_TEST_OUTPUT/info, named after the screen and the size), and the rule that
// no text from the server is drawn as markup: a notice naming a picture address shows the address
// and never fetches it.
#include "InfoRig.h"
#include "support/SceneItems.h"
#include "support/ServerProcess.h"

#include "info/BrowserController.h"
#include "info/GameDetailsDialogController.h"
#include "info/GameRuleDialogController.h"
#include "info/LeaderboardDialogController.h"
#include "info/NoticeDialogController.h"
#include "info/BannerDialogController.h"
#include "info/VideoPlayerDialogController.h"
#include "services/localization/LocalizationManager.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTcpServer>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Q_IMPORT_QML_PLUGIN references the plugin class of a statically linked QML module. Without that
// reference the linker may drop the plugin, and the Ludo/Info types that show() loads would not be
// registered.
Q_IMPORT_QML_PLUGIN(Ludo_InfoPlugin)

using namespace ludo;
using namespace ludo::info::test;
using namespace ludo::test;

// init() gives every test its own rig and localization and cleanup() takes them down, while one
// server process serves the whole run. screens() walks a table of screens and sizes;
// noticeMarkupIsText() opens a single notice and watches for a fetch.
class TestInfoScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<InfoRig> rig;
    std::unique_ptr<LocalizationManager> localization;
    // Null until a test calls show(). Its QML holds a raw pointer to the rig's screens, so it must
    // go before the rig does.
    std::unique_ptr<QQuickView> view;
    // ludo-server, for the clip it draws and serves itself.
    ludo::testing::ServerProcess server;

    void show(const QSize &size)
    {
        view = std::make_unique<QQuickView>();
        // The root item follows the window, so the resize() below is what lays the layer out at
        // the size of the row.
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setColor(QColor("#0b3d2e"));
        // Initial properties are applied while the root object is being created, so they have to
        // be set before setSource() loads it.
        view->setInitialProperties({{"screens", QVariant::fromValue<QObject *>(rig->screens.get())}});
        view->setSource(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Ludo/Info/InfoLayer.qml")));
        // The first QML error, if there is one, becomes the failure message.
        QVERIFY2(view->status() == QQuickView::Ready, qPrintable(view->errors().isEmpty() ? QString() : view->errors().first().toString()));
        view->resize(size);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }
    void save(const QString &name)
    {
        rig->slide();
        QTest::qWait(30);
        // grabWindow() returns device pixels, while the file name carries the window's logical
        // size; the two differ when the pixel ratio is not 1. A notice at 360 by 640 is saved as
        // notice_360x640.png.
        const QImage image = view->grabWindow();
        const QString file =
            QStringLiteral("%1/%2_%3x%4.png").arg(screenshotDir(QStringLiteral("info")), name).arg(view->width()).arg(view->height());
        QVERIFY2(image.save(file), qPrintable(file));
    }

private Q_SLOTS:
    // Started once for the whole run. When initTestCase() fails, Qt Test runs none of the test
    // functions.
    void initTestCase() { QVERIFY(server.start()); }
    void init()
    {
        rig = std::make_unique<InfoRig>();
        localization = std::make_unique<LocalizationManager>(LocalizationManager::shippedFiles());
    }
    void cleanup()
    {
        // The order matters: the view goes first because its QML still refers to the rig's
        // screens, and the rig goes last.
        view.reset();
        localization.reset();
        rig.reset();
        // Objects released with deleteLater() live until their DeferredDelete event is handled.
        // Sending those events here, for all receivers, frees them before the next row builds its
        // rig.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void screens_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        for (const char *screen : {"notice", "banner", "rules", "statistics", "leaderboard_refer", "leaderboard_last_month",
                                   "leaderboard_win", "web_page", "video"}) {
            // Nine screens at two sizes give eighteen rows, and the two Hindi rows below make
            // twenty.
            for (const QSize size : {QSize(360, 640), QSize(1080, 1920)})
                QTest::addRow("%s %dx%d", screen, size.width(), size.height()) << screen << size << "en";
        }
        // The _hi suffix keeps the picture from overwriting the English one of the same size.
        // screens() matches these names by their prefix, so the suffixed row takes the leaderboard
        // branch and stays on the first tab.
        QTest::newRow("leaderboard in Hindi") << "leaderboard_refer_hi" << QSize(360, 640) << "hi";
        QTest::newRow("statistics in Hindi") << "statistics_hi" << QSize(360, 640) << "hi";
    }
    void screens()
    {
        QFETCH(QString, screen);
        QFETCH(QSize, size);
        QFETCH(QString, language);
        // Set before show(), so the QML is loaded with the language already chosen.
        localization->setLanguage(language);
        show(size);
        InfoScreens &s = *rig->screens;
        QString viewName;
        if (screen == QLatin1String("notice")) {
            s.notice().ShowServerNotice();
            rig->settle();
            QVERIFY(rig->answerWith(QStringLiteral("answer-notice")));
            viewName = QStringLiteral("noticeView");
        } else if (screen == QLatin1String("banner")) {
            // One banner has a page address and the other has none, so both kinds are in the
            // layer. The banners are handed over directly and need no answer.
            s.banner().OnInit({BannerDataModel{"a", Origin + "/pages/about", {}}, BannerDataModel{"b", {}, {}}});
            viewName = QStringLiteral("bannerView");
        } else if (screen == QLatin1String("rules")) {
            s.rules().FetchAndShow(GameMode::CLASSIC);
            rig->settle();
            QVERIFY(rig->answerWith(QStringLiteral("answer-game-rules")));
            viewName = QStringLiteral("gameRulesView");
        } else if (screen.startsWith(QLatin1String("statistics"))) {
            s.details().InitDialog(GameWinType::TWO_PLAYER);
            rig->settle();
            QVERIFY(rig->answerWith(QStringLiteral("answer-game-win-details")));
            viewName = QStringLiteral("gameDetailsView");
        } else if (screen.startsWith(QLatin1String("leaderboard"))) {
            // Each leaderboard row starts from the list answer. Only the last month and win rows
            // go on to a second request, which needs its own answer before the picture is taken.
            s.leaderboard().InitDialog();
            rig->settle();
            QVERIFY(rig->answerWith(QStringLiteral("answer-leaderboard-list")));
            if (screen == QLatin1String("leaderboard_last_month")) {
                s.leaderboard().selectLastMonth();
                rig->settle();
                QVERIFY(rig->answerWith(QStringLiteral("answer-leaderboard-previous")));
            } else if (screen == QLatin1String("leaderboard_win")) {
                s.leaderboard().selectWinTab();
                rig->settle();
                QVERIFY(rig->answerWith(QStringLiteral("answer-win-leaderboard")));
            }
            viewName = QStringLiteral("leaderboardView");
        } else if (screen == QLatin1String("web_page")) {
            s.browser().LoadPage(Origin + QStringLiteral("/pages/rules?lang=en"), QStringLiteral("Game Rules"));
            viewName = QStringLiteral("browserView");
        } else if (screen == QLatin1String("video")) {
            // The server's own clip, played by Qt Multimedia until its first frames are out.
            s.video().InitDialog(QStringLiteral("http://127.0.0.1:%1/media/how-to-play.avi").arg(server.port()));
            // The loader has to be up as soon as InitDialog() returns; otherwise the wait below
            // would succeed at once without anything having been loaded.
            QVERIFY2(rig->dataLoaderShown(), qPrintable(rig->toasts.join(QLatin1Char(','))));
            // The clip comes from a separate process over a real socket, so this waits in real
            // time, up to 20 s.
            QVERIFY(QTest::qWaitFor([&] { return !rig->dataLoaderShown(); }, 20000));
            // A loader that has gone does not prove playback by itself, hence the checks that
            // nothing was toasted and that the player is running.
            QVERIFY2(rig->toasts.isEmpty(), qPrintable(rig->toasts.join(QLatin1Char(','))));
            QVERIFY(s.video().isPlaying());
            // Gives decoded frames time to reach the scene, so that the picture shows the clip.
            QTest::qWait(500);
            viewName = QStringLiteral("videoPlayerView");
        }
        rig->slide();
        QQuickItem *shown = findItem(view->rootObject(), viewName);
        QVERIFY(shown);
        // An item can be found in the tree while it is hidden, so visibility is checked apart from
        // existence.
        QVERIFY(isShown(shown));
        save(screen);
    }

    // Markup in the server's text is drawn as text: the picture it names is never fetched.
    void noticeMarkupIsText()
    {
        // Stands in for the picture's host. Any attempt to fetch the image has to open a
        // connection here, and listen() without a port picks a free one, which goes into the
        // markup below.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        int hits = 0;
        connect(&probe, &QTcpServer::newConnection, this, [&] { ++hits; });
        const QString markup = QStringLiteral("<img src=http://127.0.0.1:%1/probe> <b>bold</b>").arg(probe.serverPort());
        show(QSize(360, 640));
        rig->screens->OpenNotice(QStringLiteral("Notice"), markup);
        rig->slide();
        QQuickItem *text = findItem(view->rootObject(), QStringLiteral("noticeText"));
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), markup);
        // With Qt's default, AutoText, the tags in this string would be recognised and drawn as
        // rich text.
        QCOMPARE(text->property("textFormat").toInt(), 0); // Text.PlainText
        // Connections are counted from the event loop, so it has to run for a while; a zero read
        // straight away would prove nothing.
        QTest::qWait(300);
        QCOMPARE(hits, 0);
        save(QStringLiteral("notice_markup"));
    }
};

// A main() of its own, in place of QTEST_MAIN, lets the backend be chosen before the application
// object exists. A non-empty value already in the environment is kept.
int main(int argc, char **argv)
{
    // The media backend the application picks (shell/main.cpp).
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    QGuiApplication app(argc, argv);
    TestInfoScreens test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_info_screens.moc"
