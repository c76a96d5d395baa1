#include "game/table/LGameController.h"
#include "game/table/LocalTable.h"
#include "services/core/ApplicationManager.h"
#include "services/core/SceneManager.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/feedback/ConfirmationDialogController.h"
#include "services/feedback/LoaderDialogController.h"
#include "services/feedback/ToastController.h"
#include "services/preferences/Constant.h"
#include "shell/AppContext.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Ludo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Ludo_FeedbackPlugin)
Q_IMPORT_QML_PLUGIN(Ludo_GamePlugin)

using namespace ludo;

// Loads the whole shell offscreen and looks at it the way a person would.
class TestShellUi : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;

    QString outputDir() const
    {
        QString out = qEnvironmentVariable("LUDO_TEST_OUTPUT");
        if (out.isEmpty())
            out = QDir::currentPath() + "/test-output";
        QDir().mkpath(out);
        return out;
    }

    QImage shoot(const QString &name)
    {
        // Let the manual clock run the frames of whatever just opened.
        context->scheduler().advance(0.6);
        QCoreApplication::processEvents();
        QImage image = window->grabWindow();
        image.save(outputDir() + "/shell-" + name + ".png");
        return image;
    }

    static int distinctColours(const QImage &image, const QRect &area)
    {
        QSet<QRgb> colours;
        for (int y = area.top(); y <= area.bottom(); y += 4)
            for (int x = area.left(); x <= area.right(); x += 4)
                colours.insert(image.pixel(x, y));
        return colours.size();
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppContext::Options o;
        o.driver = Scheduler::Driver::Manual;
        o.settingsFile = dir.filePath("prefs.ini");
        o.dataDirectory = dir.path();
        o.useKeychain = false;
        o.audio = false;
        context = std::make_unique<AppContext>(o);
        engine = std::make_unique<QQmlApplicationEngine>();
        context->attach(*engine);
        engine->load(QUrl("qrc:/Ludo/App/qml/Main.qml"));
        QCOMPARE(engine->rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        QVERIFY(window);
        context->start();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanupTestCase()
    {
        engine.reset();
        context.reset();
    }

    void startupScreenShowsTheVersion()
    {
        auto *version = window->findChild<QQuickItem *>("versionText");
        QVERIFY(version);
        QCOMPARE(version->property("text").toString(), ApplicationManager::GetAppVersion());
        const QImage image = shoot("startup");
        QCOMPARE(image.width(), 360);
        QVERIFY(distinctColours(image, image.rect()) > 20);
    }

    void toastIsDrawnAboveTheScreen()
    {
        const QImage before = window->grabWindow();
        context->application().ShowToast("Please check internet connection!", true);
        QCOMPARE(context->toast().toasts().size(), 1);
        const QImage after = shoot("toast");
        QVERIFY(after != before);
        context->scheduler().advance(4.0);
        QCOMPARE(context->toast().toasts().size(), 0);
    }

    void loaderCoversTheScreenWithItsText()
    {
        context->dialogs().ShowLoader("Connecting");
        auto *loader = &context->dialogs().LoaderDialog();
        QVERIFY(loader->isVisible());
        QCOMPARE(loader->message(), QString("Connecting"));
        const QImage image = shoot("loader");
        context->dialogs().HideLoader();
        QVERIFY(!loader->isVisible());
        QVERIFY(distinctColours(image, image.rect()) > 5);
    }

    void confirmationDialogRunsTheChosenAction()
    {
        int confirmed = 0, cancelled = 0;
        context->dialogs().ShowConfirmationDialog("Exit Game", "Do you really want to leave this table?", "Yes", "No",
                                                  [&] { ++confirmed; }, [&] { ++cancelled; });
        auto *dialog = &context->dialogs().ConfirmationDialog();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->title(), QString("Exit Game"));
        shoot("confirmation");
        dialog->clickConfirm();
        context->scheduler().advance(1.0);
        QCOMPARE(confirmed, 1);
        QCOMPARE(cancelled, 0);
        QVERIFY(!dialog->isVisible());
    }

    // A person can play from the start-up screen: pass-and-play for three, and back to a screen
    // that offers the tables again when the game is left.
    void startupScreenOpensALocalTable()
    {
        context->scenes().LoadScene(Constant::SCENE_SPLASH);
        QTRY_VERIFY(window->findChild<QQuickItem *>("quickPlayPanel"));
        tap("quickPlayLocal");
        tap("quickPlayPlayers3");
        QVERIFY(!findItem(window->contentItem(), "quickPlayColor_blue")->isVisible());
        shoot("startup-quick-play");
        tap("quickPlayButton");
        QCOMPARE(context->scenes().activeScene(), Constant::SCENE_GAME);
        QPointer<LGameController> game = context->game();
        QVERIFY(game);
        context->scheduler().advance(LGameController::SetupDelay + 0.01);
        QCOMPARE(game->GetPlayers().size(), 3);
        QCOMPARE(game->gameType(), GameType::LOCAL);
        Q_EMIT game->leaveTable();
        QCOMPARE(context->scenes().activeScene(), Constant::SCENE_LOBBY);
        QTRY_VERIFY(window->findChild<QQuickItem *>("quickPlayPanel"));
        shoot("lobby-placeholder");
    }

    void gameSceneOpensTheStoredTableAndLeavingReturnsToTheLobby()
    {
        QVERIFY(storeLocalTable(GameType::COMPUTER, 4, PinColor::green));
        context->scenes().LoadScene(Constant::SCENE_GAME);
        QTRY_VERIFY(!window->findChild<QQuickItem *>("versionText"));
        QPointer<LGameController> game = context->game();
        QVERIFY(game);
        QCOMPARE(game->property("boardAngle").toDouble(), 180.0);
        QCOMPARE(scene()->property("game").value<QObject *>(), game.data());
        shoot("game");
        Q_EMIT game->leaveTable();
        QCOMPARE(context->scenes().activeScene(), Constant::SCENE_LOBBY);
        QVERIFY(!context->game());
        QTRY_VERIFY(!game);
    }

private:
    // Items made by a Repeater are not QObject children of the window: walk the visual tree.
    static QQuickItem *findItem(QQuickItem *root, const char *name)
    {
        if (root->objectName() == QLatin1String(name))
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }

    void tap(const char *name)
    {
        // Lists of choices make their buttons anew when the choices change.
        QQuickItem *item = nullptr;
        QTRY_VERIFY2((item = findItem(window->contentItem(), name)) && item->isVisible(), name);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        QCoreApplication::processEvents();
    }

    QQuickItem *scene() const
    {
        auto *loader = window->findChild<QQuickItem *>("sceneLoader");
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }
};

QTEST_MAIN(TestShellUi)
#include "tst_shell_ui.moc"
