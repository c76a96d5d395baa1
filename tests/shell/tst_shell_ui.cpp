#include "game/table/GameMenuController.h"
#include "game/table/LGameController.h"
#include "game/table/LocalTable.h"
#include "services/core/ApplicationManager.h"
#include "services/core/SceneManager.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/feedback/ConfirmationDialogController.h"
#include "services/feedback/LoaderDialogController.h"
#include "services/feedback/ToastController.h"
#include "services/feedback/ToastItem.h"
#include "services/localization/LocalizationManager.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"
#include "services/share/ShareDialogController.h"
#include "shell/AppContext.h"
#include "shell/ScreenRouter.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Ludo_AppPlugin)
Q_IMPORT_QML_PLUGIN(Ludo_FeedbackPlugin)
Q_IMPORT_QML_PLUGIN(Ludo_GamePlugin)
Q_IMPORT_QML_PLUGIN(Ludo_StartupPlugin)
Q_IMPORT_QML_PLUGIN(Ludo_AccountPlugin)
Q_IMPORT_QML_PLUGIN(Ludo_InfoPlugin)

using namespace ludo;

// Loads the whole shell offscreen and looks at it the way a person would.
class TestShellUi : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    int framesSwapped = 0;
    int framesBeforeWaitingWork = -1; // frames shown when the work queued for after the first ran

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
        o.shareCacheFolder = dir.filePath("share");
        context = std::make_unique<AppContext>(o);
        engine = std::make_unique<QQmlApplicationEngine>();
        context->attach(*engine);
        context->afterFirstFrame([this] { framesBeforeWaitingWork = framesSwapped; });
        engine->load(QUrl("qrc:/Ludo/App/qml/Main.qml"));
        QCOMPARE(engine->rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().first());
        QVERIFY(window);
        connect(window, &QQuickWindow::frameSwapped, this, [this] { ++framesSwapped; });
        context->start();
        // Nothing has been drawn yet, so the work that can wait is still waiting.
        QCOMPARE(framesBeforeWaitingWork, -1);
        QVERIFY(!context->firstFrameShown());
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanupTestCase()
    {
        engine.reset();
        context.reset();
    }

    void workThatCanWaitRunsOnceTheFirstFrameIsOut()
    {
        QTRY_VERIFY(context->firstFrameShown());
        QVERIFY(framesBeforeWaitingWork >= 1);
        // Once the window has been drawn, nothing waits any more.
        bool ran = false;
        context->afterFirstFrame([&] { ran = true; });
        QVERIFY(ran);
    }

    // The waiting room's share: a picture of the window as shown, written as "shared img.png" in
    // the share folder, goes to the share sheet with the subject and the text.
    void screenPictureGoesToTheShareSheet()
    {
        context->shareScreen("Let's Play Corvessa", "Room code: 48213377");
        ShareDialogController &sheet = context->shareDialog();
        QVERIFY(sheet.isVisible());
        QCOMPARE(sheet.subject(), QStringLiteral("Let's Play Corvessa"));
        QCOMPARE(sheet.text(), QStringLiteral("Room code: 48213377"));
        QCOMPARE(sheet.fileName(), QStringLiteral("shared img.png"));
        const QImage picture(dir.filePath("share/shared img.png"));
        QCOMPARE(picture.size(), window->size() * window->devicePixelRatio());
        QVERIFY(!picture.hasAlphaChannel());
        sheet.HideDialog();
        context->scheduler().advance(1.0);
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

    // On the start-up screen the loader brings its own logo: nothing of the screen below, whose
    // logo sits nearly where the loader's does, may show through beside it.
    void loaderOverTheStartupScreenShowsOneLogo()
    {
        QCOMPARE(context->scenes().activeScene(), Constant::SCENE_SPLASH);
        context->dialogs().ShowLoader("Connecting");
        QVERIFY(context->dialogs().LoaderDialog().logoVisible());
        const QImage over = shoot("loader-over-startup");
        QQuickItem *screen = scene();
        QVERIFY(screen);
        screen->setVisible(false);
        QCoreApplication::processEvents();
        const QImage alone = window->grabWindow();
        screen->setVisible(true);
        context->dialogs().HideLoader();
        QCOMPARE(over, alone);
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
        // The lobby offers the table against the computer again among its play entries (the
        // server's layout decides on pass-and-play).
        QQuickItem *computer = nullptr;
        QTRY_VERIFY((computer = findItem(window->contentItem(), "BtnPlayVsComputerGame")) && computer->isVisible());
        shoot("lobby");
    }

    // The game menu's settings show the router's labelled placeholder over the table, and the
    // table stays under it.
    void gameMenuSettingsShowThePlaceholderOverTheTable()
    {
        QVERIFY(storeLocalTable(GameType::COMPUTER, 4, PinColor::green));
        context->scenes().LoadScene(Constant::SCENE_GAME);
        QPointer<LGameController> game = context->game();
        QVERIFY(game);
        game->gameMenuController()->Show(GameType::COMPUTER);
        game->gameMenuController()->choose("settings");
        QQuickItem *over = findItem(window->contentItem(), "gameScreenRouterView");
        QTRY_VERIFY(over && over->isVisible());
        QVERIFY(findItem(over, "screenPlaceholder"));
        shoot("game_menu_settings");
        context->screenRouter()->closePlaceholder();
        QVERIFY(!over->isVisible());
        QCOMPARE(context->game(), game.data());
        Q_EMIT game->leaveTable();
        QCOMPARE(context->scenes().activeScene(), Constant::SCENE_LOBBY);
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
        // A local table shows no online panels.
        QVERIFY(!context->tablePanels());
        QCOMPARE(scene()->property("online").value<QObject *>(), nullptr);
        shoot("game");
        Q_EMIT game->leaveTable();
        QCOMPARE(context->scenes().activeScene(), Constant::SCENE_LOBBY);
        QVERIFY(!context->game());
        QTRY_VERIFY(!game);
    }

    // At a phone's full resolution the window lays the game table out at its own size: what the
    // shell shows is what the game screen draws natively at that size (the screenshots of the game
    // screen's own tests), not a small picture scaled up.
    void fullHdWindowDrawsTheGameScreenNatively()
    {
        const QSize fullHd(1080, 1920);
        window->resize(fullHd);
        QTRY_COMPARE(window->contentItem()->size(), QSizeF(fullHd));
        // The start-up screen too fills the window in its own units.
        context->scenes().LoadScene(Constant::SCENE_SPLASH);
        QQuickItem *panel = nullptr;
        QTRY_VERIFY((panel = findItem(window->contentItem(), "quickPlayPanel")));
        QCOMPARE(panel->mapRectToScene(QRectF(0, 0, panel->width(), 1)).width(), 1080.0 - 48 * 3);
        shoot("startup_1080x1920");

        QVERIFY(storeLocalTable(GameType::COMPUTER, 4, PinColor::red));
        context->scenes().LoadScene(Constant::SCENE_GAME);
        QTRY_VERIFY(scene() && scene()->property("game").value<QObject *>());
        QPointer<LGameController> game = context->game();
        QVERIFY(game);
        context->scheduler().advance(LGameController::SetupDelay + 0.3); // into the countdown

        QQuickItem *screen = scene();
        // Nothing between the window and the screen scales: one screen pixel is one window pixel.
        QCOMPARE(screen->mapRectToScene(QRectF(0, 0, 100, 100)), QRectF(0, 0, 100, 100));
        QCOMPARE(screen->size(), QSizeF(fullHd));
        QCOMPARE(screen->property("u").toDouble(), 3.0);

        // The same table drawn by the game screen on its own at the same size.
        QQuickView native;
        native.setResizeMode(QQuickView::SizeRootObjectToView);
        native.setInitialProperties({{QStringLiteral("game"), QVariant::fromValue<QObject *>(game.data())}});
        native.resize(fullHd);
        native.setSource(QUrl(QStringLiteral("qrc:/Ludo/Game/GameScreen.qml")));
        QCOMPARE(native.status(), QQuickView::Ready);
        native.show();
        QVERIFY(QTest::qWaitForWindowExposed(&native));

        const QImage shell = shoot("game_1080x1920");
        const QImage own = native.grabWindow();
        own.save(outputDir() + "/shell-game-native_1080x1920.png");
        QCOMPARE(shell.size(), fullHd);
        QCOMPARE(own.size(), fullHd);
        const QRectF board = findItem(screen, "board")->mapRectToScene(QRectF(0, 0, 1, 1));
        QCOMPARE(board, findItem(native.rootObject(), "board")->mapRectToScene(QRectF(0, 0, 1, 1)));
        QVERIFY2(differingShare(shell, own) < 0.002, qPrintable(QString::number(differingShare(shell, own))));

        Q_EMIT game->leaveTable();
        window->resize(360, 640);
        QTRY_COMPARE(window->contentItem()->size(), QSizeF(360, 640));
    }

    // Every yes/no question answers in the same colours and order: the safe answer (stay, no,
    // cancel) first in one colour, the answer that goes ahead after it in another.
    void yesNoQuestionsShareOneStyle()
    {
        struct Answers
        {
            QColor safe, proceed;
            bool safeFirst;
        };
        auto answersOf = [this](const char *safeName, const char *proceedName) {
            const QImage image = shoot(QStringLiteral("question-%1").arg(QLatin1String(safeName)));
            QQuickItem *safe = findItem(window->contentItem(), safeName);
            QQuickItem *proceed = findItem(window->contentItem(), proceedName);
            if (!safe || !proceed || !safe->isVisible() || !proceed->isVisible())
                return Answers{};
            // Low on the face, near its left end: away from the text and the gloss.
            auto face = [&image](QQuickItem *button) {
                const QPointF at =
                    button->mapToScene(QPointF(button->width() * 0.14, button->height() * 0.7));
                return image.pixelColor(at.toPoint());
            };
            return Answers{face(safe), face(proceed),
                           safe->mapToScene(QPointF()).x() < proceed->mapToScene(QPointF()).x()};
        };

        context->dialogs().ShowConfirmationDialog("Log out", "Do you want to log out?", "Yes", "No", {}, {});
        const Answers confirmation = answersOf("confirmationCancelButton", "confirmationConfirmButton");
        context->dialogs().HideConfirmationDialog();

        context->scenes().LoadScene(Constant::SCENE_LOBBY);
        context->dialogs().backPressed();
        const Answers exitGame = answersOf("exitCancelButton", "exitConfirmButton");
        context->dialogs().HideExitGameDialog();

        QVERIFY(storeLocalTable(GameType::COMPUTER, 2, PinColor::red));
        context->scenes().LoadScene(Constant::SCENE_GAME);
        QTRY_VERIFY(scene() && scene()->property("game").value<QObject *>());
        QPointer<LGameController> game = context->game();
        game->exitConfirmationController()->Show();
        const Answers leaveTable = answersOf("exitNo", "exitYes");
        Q_EMIT game->leaveTable();

        for (const Answers &answers : {confirmation, exitGame, leaveTable}) {
            QVERIFY(answers.safe.isValid() && answers.proceed.isValid());
            QVERIFY(answers.safeFirst);
            QVERIFY(!near(answers.safe, answers.proceed, 60));
            QVERIFY2(near(answers.safe, confirmation.safe, 12), qPrintable(answers.safe.name()));
            QVERIFY2(near(answers.proceed, confirmation.proceed, 12), qPrintable(answers.proceed.name()));
        }
    }

    // The developer menu's language button shows every screen in the next language: the menu's own
    // labels and the shared feedback read theirs again at once, and the choice is stored.
    void developerMenuSwitchesTheLanguage()
    {
        context->scenes().LoadScene(Constant::SCENE_SPLASH);
        QObject *menu = context->developerMenuObject();
        menu->setProperty("open", true);
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = findItem(window->contentItem(), "developerMenuLanguage")) && button->isVisible());
        QCOMPARE(button->property("label").toString(), QStringLiteral("Language: English"));

        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        QCOMPARE(context->localization().language(), QStringLiteral("hi"));
        QCOMPARE(PreferenceManager::GetLanguage(), QStringLiteral("hi"));
        QCOMPARE(button->property("label").toString(), QStringLiteral("भाषा: हिन्दी"));
        context->dialogs().backPressed();
        shoot("developer-menu-hi_360x640");
        window->resize(1080, 1920);
        QTRY_COMPARE(window->contentItem()->size(), QSizeF(1080, 1920));
        shoot("developer-menu-hi_1080x1920");
        window->resize(360, 640);
        QTRY_COMPARE(window->contentItem()->size(), QSizeF(360, 640));

        context->dialogs().HideExitGameDialog();
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        QCOMPARE(context->localization().language(), QStringLiteral("en"));
        QCOMPARE(button->property("label").toString(), QStringLiteral("Language: English"));
        menu->setProperty("open", false);
    }

    // Every information screen is reached from the developer menu's second page, through the
    // entry points the lobby will use.
    void developerMenuOpensEachInformationScreen_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("component");
        QTest::newRow("game rules") << "developerMenuRules" << "gameRulesView" << "rules";
        QTest::newRow("statistics") << "developerMenuStatistics" << "gameDetailsView" << "details";
        QTest::newRow("web page") << "developerMenuWebPage" << "browserView" << "browser";
        QTest::newRow("leaderboard") << "developerMenuLeaderboard" << "leaderboardView" << "leaderboard";
    }
    void developerMenuOpensEachInformationScreen()
    {
        QFETCH(QString, entry);
        QFETCH(QString, screen);
        QFETCH(QString, component);
        context->scenes().LoadScene(Constant::SCENE_SPLASH);
        QObject *menu = context->developerMenuObject();
        menu->setProperty("open", true);
        const auto tap = [this](const QString &name) {
            QQuickItem *button = nullptr;
            QTRY_VERIFY2((button = findItem(window->contentItem(), name.toLatin1().constData())) && button->isVisible(), qPrintable(name));
            QTest::qWait(50); // the menu lays its page out again before the button has its place
            QTest::mouseClick(window, Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        };
        tap(QStringLiteral("developerMenuInfo"));
        tap(entry);
        QVERIFY(!menu->property("open").toBool());
        context->scheduler().advance(1.0);
        QQuickItem *view = findItem(window->contentItem(), screen.toLatin1().constData());
        QVERIFY(view);
        QTRY_VERIFY(view->isVisible() && view->opacity() > 0);
        QObject *dialog = context->infoObject()->property(component.toLatin1().constData()).value<QObject *>();
        QVERIFY(dialog && dialog->property("visible").toBool());
        QVERIFY(QMetaObject::invokeMethod(dialog, component == QLatin1String("browser") ? "close" : "HideDialog"));
        context->scheduler().advance(1.0);
        // Closed, the screen's view is let go.
        QTRY_VERIFY(!findItem(window->contentItem(), screen.toLatin1().constData()));
        // The menu opens on its first page again.
        menu->setProperty("open", true);
        tap(QStringLiteral("developerMenuInfo"));
        tap(QStringLiteral("developerMenuBack"));
        QVERIFY(findItem(window->contentItem(), "developerMenuLanguage")->isVisible());
        menu->setProperty("open", false);
    }

    // The table dialogs are reached from the developer menu's "Table dialogs" page as the lobby
    // will open them; a local one starts its table. Without a game server the online ones say so.
    void developerMenuOpensTheTableDialogs_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("view"); // empty: nothing opens
        QTest::addColumn<QString>("toast");
        QTest::newRow("against the computer") << "developerMenuComputerDialog" << "computerDialogView" << "";
        QTest::newRow("pass and play") << "developerMenuOfflineDialog" << "offlineDialogView" << "";
        QTest::newRow("online without a server") << "developerMenuOnlineDialog" << "" << "No game server configured";
    }
    void developerMenuOpensTheTableDialogs()
    {
        QFETCH(QString, entry);
        QFETCH(QString, view);
        QFETCH(QString, toast);
        context->scenes().LoadScene(Constant::SCENE_LOBBY);
        QObject *menu = context->developerMenuObject();
        menu->setProperty("open", true);
        const auto tapVisible = [this](const QString &name) {
            QQuickItem *button = nullptr;
            QTRY_VERIFY2((button = findItem(window->contentItem(), name.toLatin1().constData())) && button->isVisible(), qPrintable(name));
            QTest::qWait(50); // laid out
            QTest::mouseClick(window, Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        };
        tapVisible(QStringLiteral("developerMenuTables"));
        tapVisible(entry);
        QVERIFY(!menu->property("open").toBool());
        context->scheduler().advance(1.0);
        if (view.isEmpty()) {
            QVERIFY(!findItem(window->contentItem(), "onlineGameSettingsView"));
            QVERIFY(context->toast().toasts().size() > 0);
            QCOMPARE(context->toast().toasts().last()->text(), toast);
            return;
        }
        QTRY_VERIFY(findItem(window->contentItem(), view.toLatin1().constData()));
        tapVisible(QStringLiteral("start"));
        QTRY_COMPARE(context->scenes().activeScene(), Constant::SCENE_GAME);
        QVERIFY(context->application().IsOfflineMode());
        context->scheduler().advance(1.0);
        QTRY_VERIFY(!findItem(window->contentItem(), view.toLatin1().constData()));
        context->scenes().LoadScene(Constant::SCENE_LOBBY);
        context->application().SetOfflineMode(false);
    }

private:
    static bool near(QColor a, QColor b, int tolerance)
    {
        return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
               qAbs(a.blue() - b.blue()) <= tolerance;
    }

    // The share of pixels of two pictures of one size that differ by more than a shade.
    static double differingShare(const QImage &a, const QImage &b)
    {
        qint64 differing = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x)
                differing += near(a.pixelColor(x, y), b.pixelColor(x, y), 8) ? 0 : 1;
        }
        return double(differing) / (qint64(a.width()) * a.height());
    }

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
        // A button just made may not have been placed by its layout yet: drawing a frame polishes
        // every item, so the tap lands where the person would see the button.
        window->grabWindow();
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
