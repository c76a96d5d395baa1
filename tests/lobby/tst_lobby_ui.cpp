/*
 * Draws the lobby QML in a real window against one AppContext that has no game server behind it. A
 * case usually stores a profile, calls showLobby, which feeds in the player counts and rebuilds
 * the screen, then looks items up by object name or saves screenshots. The context, the view, the
 * recorded shares and the probe's count live through the whole run, so a case has to leave the
 * placeholder closed and the language English for those after it. Scheduler time passes only
 * through advance(), while rendering and sockets run in real time.
 */
#include "lobby/LobbyController.h"
#include "platform/services/ShareSheet.h"
#include "wallet/WelcomeBonusDialogController.h"
#include "services/core/SceneManager.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"
#include "shell/AppContext.h"
#include "services/localization/LocalizationManager.h"
#include "shell/ScreenRouter.h"
#include "tables/OnlineGameSettingsController.h"
#include "tables/OnlineTurboTimerController.h"
#include "tables/LocalTableDialogs.h"
#include "tables/PrivateTableDialogs.h"
#include "tables/TableScreens.h"
#include "support/SceneItems.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTcpSocket>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

// The lobby screen as a person sees it, in both variants and at the phone's and a full-HD size,
// one placeholder dialog, and outside texts drawn as plain text (no picture they name is fetched).
using namespace ludo;
using namespace ludo::test;

class TestLobbyUi : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    RecordingShareSheet m_shared; // outlives the context that shares through it
    // Declared before the view, so the view, whose engine the context is attached to, would be
    // destroyed first even without cleanupTestCase.
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QQuickView> m_view;
    QTcpServer m_probe;
    // Connections accepted by m_probe since the start of the run. Nothing resets it: it has to
    // stay 0 until the control at the end of outsideTextsArePlain raises it.
    int m_probed = 0;

    // The system picks the port when initTestCase calls listen(), so the address is usable only
    // after that.
    QString probeUrl() const { return QStringLiteral("http://127.0.0.1:%1/probe").arg(m_probe.serverPort()); }

    // Only stores the profile and leaves the screen as it is. Call it before showLobby, which
    // shows the stored profile.
    void storeProfile(const QString &name, double coins, const QString &picture)
    {
        UserProfileModel p;
        p.UserId = QStringLiteral("u-1");
        p.UName = name;
        p.Coins = coins;
        p.PPic = picture;
        p.MobNo = QStringLiteral("9876500001");
        p.StateId = QStringLiteral("7");
        p.RefferCode = QStringLiteral("ASHA10");
        p.userType = UserProfileModel::UserType::Registered;
        // cashLobby expects each of its eight play buttons to be shown, so the game flags are all
        // on.
        p.LobbyGames.IsClassicActive = p.LobbyGames.IsTurboActive = p.LobbyGames.IsOfflineActive = true;
        p.LobbyGames.IsClassicFixTimeActive = p.LobbyGames.IsTournamentActive = true;
        PreferenceManager::SetUserProfile(p);
    }

    void showLobby(bool fun)
    {
        // Set first, because the scene load, InitProfile and the rebuilt QML below all have to run
        // in the same variant.
        Constant::IsFun = fun;
        m_context->scenes().LoadScene(Constant::SCENE_LOBBY);
        // Already the active screen after the first case: the profile shown afresh.
        m_context->lobby()->InitProfile();
        // No server answers here, so the counts are handed to the lobby directly. Each game has a
        // different number, so a label bound to the wrong one can be seen in the pictures.
        OnlinePlayers counts;
        counts.Classic = QStringLiteral("128");
        counts.OneGoti = QStringLiteral("64");
        counts.Timer = QStringLiteral("32");
        counts.Turbo = QStringLiteral("16");
        counts.Tournament = QStringLiteral("250");
        m_context->lobby()->UpdatedOnlinePlayers(counts);
        // An empty source destroys the current root item, so the next call builds the lobby anew.
        // Item pointers fetched before this are dead afterwards.
        m_view->setSource(QUrl());
        m_view->setSource(QUrl(QStringLiteral("qrc:/Ludo/App/qml/LobbyScreen.qml")));
        QVERIFY2(m_view->status() == QQuickView::Ready,
                 qPrintable(m_view->errors().isEmpty() ? QString() : m_view->errors().first().toString()));
    }

    // Searches from the current root on each call, since showLobby replaces the root; don't keep
    // the result across showLobby.
    QQuickItem *item(const char *name) const { return findItem(m_view->rootObject(), QString::fromLatin1(name)); }

    // Saves one picture per size, so "lobby_fun" gives lobby_fun_360x640.png and
    // lobby_fun_1080x1920.png, and rejects a picture that is nearly blank.
    void shoot(const QString &name)
    {
        for (const QSize size : {QSize(360, 640), QSize(1080, 1920)}) {
            m_view->resize(size);
            // The clock is manual: work timed on it stands still in the picture unless it is moved
            // on here.
            m_context->scheduler().advance(0.6);
            QCoreApplication::processEvents();
            // The drawings are painted in the frame after they ask for it.
            m_view->grabWindow();
            QTest::qWait(20);
            const QImage image = m_view->grabWindow();
            // grabWindow() returns device pixels, so the sizes agree only at a device pixel ratio
            // of 1.
            QCOMPARE(image.size(), size);
            QVERIFY(image.save(screenshotDir(QString()) +
                               QStringLiteral("%1_%2x%3.png").arg(name).arg(size.width()).arg(size.height())));
            // Takes every seventh pixel both ways: 52 by 92 samples at 360x640, 155 by 275 at
            // 1080x1920. An empty window or a plain background yields far fewer than the 41
            // colours needed.
            QSet<QRgb> colours;
            for (int y = 0; y < image.height(); y += 7)
                for (int x = 0; x < image.width(); x += 7)
                    colours.insert(image.pixel(x, y));
            QVERIFY(colours.size() > 40);
        }
        // Back to the size initTestCase chose, so the next case doesn't begin at full HD.
        m_view->resize(360, 640);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_probe.listen(QHostAddress::LocalHost));
        // A connection is counted as soon as it is accepted, whatever it asks for, and closed
        // without an answer. The loop empties the queue in case several are waiting.
        connect(&m_probe, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_probe.nextPendingConnection()) {
                ++m_probed;
                s->close();
            }
        });
        AppContext::Options o;
        o.driver = Scheduler::Driver::Manual;
        o.settingsFile = m_dir.filePath(QStringLiteral("prefs.ini"));
        o.dataDirectory = m_dir.path();
        o.useKeychain = false;
        o.audio = false;
        o.startupFlow = false;
        // Keeps a pointer, not a copy; routerOpensEveryScreen reads the recorded shares back from
        // m_shared.
        o.shareSheet = &m_shared;
        m_context = std::make_unique<AppContext>(o);
        m_view = std::make_unique<QQuickView>();
        // The lobby follows the window's size, which is what lets shoot() lay it out for both
        // screens with a plain resize.
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        // Has to come before showLobby, which loads LobbyScreen.qml through this same engine.
        m_context->attach(*m_view->engine());
        m_view->resize(360, 640);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    // The view goes first because its QML uses what the context attached to the engine. The run
    // flags are static and outlive both, so they are reset separately.
    void cleanupTestCase()
    {
        m_view.reset();
        m_context.reset();
        Constant::resetRunFlags();
    }

    void cashLobby()
    {
        storeProfile(QStringLiteral("Asha Rao"), 1250.5, QStringLiteral("3"));
        showLobby(false);
        QVERIFY(isShown(item("CashGamePanel")));
        QVERIFY(!isShown(item("FunGamePanel")));
        QVERIFY(isShown(item("BtnAddCoin")));
        QCOMPARE(item("lobbyCoins")->property("text").toString(), QStringLiteral("1250.5"));
        for (const char *entry : {"BtnPlayOnlineGame", "BtnPlayOneGoti", "BtnPlayTimer", "BtnPlayTurbo",
                                  "BtnPlayPrivateGame", "BtnPlayVsComputerGame", "BtnPlayOfflineGame", "BtnPlayTournament"})
            QVERIFY2(isShown(item(entry)), entry);
        QVERIFY(isShown(item("BtnNotice")));
        shoot(QStringLiteral("lobby_cash"));
        // In Hindi, the counts included.
        m_context->localization().setLanguage(QStringLiteral("hi"));
        // Lets queued updates from the language change reach the items before the picture is
        // taken.
        QCoreApplication::processEvents();
        QVERIFY(!m_context->lobby()->classicPlayers().startsWith(QLatin1String("Players")));
        shoot(QStringLiteral("lobby_cash_hi"));
        // Later cases compare English texts, such as "Tournaments" and "Players: ".
        m_context->localization().setLanguage(QStringLiteral("en"));
    }

    void funLobby()
    {
        storeProfile(QStringLiteral("Ravi"), 200, QStringLiteral("5"));
        showLobby(true);
        QVERIFY(isShown(item("FunGamePanel")));
        QVERIFY(!isShown(item("CashGamePanel")));
        shoot(QStringLiteral("lobby_fun"));
    }

    // A screen still to come opens its labelled placeholder; the tournament one offers a quick entry.
    void placeholderDialog()
    {
        storeProfile(QStringLiteral("Asha Rao"), 40, QStringLiteral("2"));
        showLobby(true);
        m_context->screenRouter()->OpenTournaments(QString());
        QCoreApplication::processEvents();
        QVERIFY(isShown(item("screenPlaceholder")));
        QCOMPARE(item("screenPlaceholderTitle")->property("text").toString(), QStringLiteral("Tournaments"));
        QVERIFY(isShown(item("placeholderJoinTournament")));
        shoot(QStringLiteral("lobby_placeholder_tournaments"));
        // The router is shared by all cases, so an open placeholder would still cover the lobby in
        // the next one.
        m_context->screenRouter()->closePlaceholder();
        QVERIFY(!isShown(item("screenPlaceholder")));
    }

    // Every screen of another feature opens something: its dialog where the feature is built, else a
    // placeholder naming it.
    void routerOpensEveryScreen()
    {
        ScreenRouter &router = *m_context->screenRouter();
        TableScreens &tables = m_context->tables();
        const QList<std::pair<std::function<void()>, QString>> placeholders = {
            {[&] { router.OpenShop(); }, ScreenRouter::Shop},
            {[&] { router.OpenWithdrawAmount(); }, ScreenRouter::Withdraw},
            {[&] { router.OpenWithdrawHistory(); }, ScreenRouter::WithdrawHistory},
            {[&] { router.OpenKyc(); }, ScreenRouter::Kyc},
            {[&] { router.OpenProfile(); }, ScreenRouter::Profile},
            {[&] { router.OpenProfileModification(); }, ScreenRouter::ProfileModification},
            {[&] { router.OpenMobileVerification({}); }, ScreenRouter::MobileVerification}, // no game server here
            {[&] { router.OpenSettings(); }, ScreenRouter::Settings},
            {[&] { router.OpenTournaments(QString()); }, ScreenRouter::Tournaments},
        };
        // The title is a localization key, and a key that comes out as "Undefined" counts as no
        // title. Closing after each round makes the next check see only its own screen.
        for (const auto &[open, screen] : placeholders) {
            open();
            QCOMPARE(router.placeholderScreen(), screen);
            QVERIFY2(m_context->localization().text(router.placeholderTitle()) != QStringLiteral("Undefined"),
                     qPrintable(screen));
            router.closePlaceholder();
        }
        // The table entries open the table dialogs.
        const QList<std::pair<std::function<void()>, TableDialog *>> dialogs = {
            {[&] { router.OpenOnlineGameSettings(4); }, &tables.online()},
            {[&] { router.OpenTurboTimerSettings(GameMode::TURBO); }, &tables.turboTimer()},
            {[&] { router.OpenPrivateGameSettings(); }, &tables.privateTable()},
            {[&] { router.OpenComputerGameSettings(); }, &tables.computer()},
            {[&] { router.OpenOfflineGameSettings(); }, &tables.offline()},
        };
        // A table entry must open its own dialog and no placeholder. The second of virtual time
        // after hiding lets timed work end before the next dialog opens.
        for (const auto &[open, dialog] : dialogs) {
            open();
            QVERIFY(!router.placeholderVisible());
            QVERIFY(dialog->isVisible());
            dialog->HideDialog();
            m_context->scheduler().advance(1.0);
        }
        // The welcome bonus opens the wallet's offer; its claim runs the caller's claim once.
        WelcomeBonusDialogController &bonus = m_context->welcomeBonus();
        int claims = 0;
        router.OpenWelcomeBonus([&] { ++claims; });
        QVERIFY(bonus.isVisible());
        QVERIFY(!router.placeholderVisible());
        bonus.ClaimClicked();
        QCOMPARE(claims, 1);
        // Sharing goes to the share sheet with the caller's file, subject and text.
        router.Share(QStringLiteral("/tmp/capture.png"), QStringLiteral("s"), QStringLiteral("t"));
        QVERIFY(!router.placeholderVisible());
        // m_shared records for the whole run, so the count is 1 only because no earlier case
        // shares. outsideTextsArePlain shares too and has to stay behind this case.
        QCOMPARE(m_shared.shared().size(), 1);
        QCOMPARE(m_shared.shared().constLast().text, QStringLiteral("t"));
    }

    // Names, counts and the shared text come from outside: drawn as they are, never as markup, so
    // the picture they name is never fetched.
    void outsideTextsArePlain()
    {
        const QString tag = QStringLiteral("<img src=%1>").arg(probeUrl());
        storeProfile(tag, 10, QStringLiteral("1"));
        showLobby(true);
        OnlinePlayers counts;
        counts.Classic = tag;
        m_context->lobby()->UpdatedOnlinePlayers(counts);
        m_context->screenRouter()->Share({}, QStringLiteral("Let's Play Ludo"), tag + QStringLiteral(" ASHA10"));
        QCoreApplication::processEvents();
        // The name is cut after ten characters, so it reads "<img src=h..." and no longer holds a
        // whole address. The player count carries the full tag, which makes it the stronger check.
        QCOMPARE(item("lobbyUserName")->property("text").toString(), tag.left(10) + QStringLiteral("..."));
        QList<QQuickItem *> labels;
        findAll(m_view->rootObject(), QStringLiteral("playersLabel"), labels);
        QStringList texts;
        for (QQuickItem *label : labels) {
            texts << label->property("text").toString();
            if (label->property("text").toString().contains(QLatin1String("<img")))
                QCOMPARE(label->property("textFormat").toInt(), int(Qt::PlainText));
        }
        QVERIFY2(texts.contains(QStringLiteral("Players: ") + tag), qPrintable(texts.join(u'|')));
        m_view->grabWindow();
        // Real time, not virtual: a fetch started by the frame above needs a moment to reach the
        // probe.
        QTest::qWait(300);
        QCOMPARE(m_probed, 0);

        // The probe does catch a label that takes the text as markup.
        QQmlComponent markup(m_view->engine());
        // The tag holds no single quote, so it fits unchanged between the QML quotes. Without this
        // control, a count of 0 could also mean that the probe never hears anything.
        markup.setData(QStringLiteral("import QtQuick\nText { textFormat: Text.RichText; text: '%1' }").arg(tag).toUtf8(), QUrl());
        std::unique_ptr<QObject> control(markup.create());
        QVERIFY(control);
        // Without a parent in the window the text wouldn't be part of the rendered scene.
        qobject_cast<QQuickItem *>(control.get())->setParentItem(m_view->rootObject());
        m_view->grabWindow();
        QTRY_VERIFY_WITH_TIMEOUT(m_probed > 0, 5000);
        m_context->screenRouter()->closePlaceholder();
    }
};

// QQuickView needs a GUI application, which QTEST_MAIN creates.
QTEST_MAIN(TestLobbyUi)
#include "tst_lobby_ui.moc"
