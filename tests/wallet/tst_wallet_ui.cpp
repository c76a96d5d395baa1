// The welcome bonus offer and the desktop share sheet drawn offscreen at a small and a large phone
// size (screenshots in $LUDO_TEST_OUTPUT/wallet, named after the screen and the size), tapped as a
// person would: the close button runs nothing, the claim button runs the action, "Copy text"
// fills the clipboard.
#include "support/ManualClock.h"
#include "support/SceneItems.h"

#include "services/localization/LocalizationManager.h"
#include "services/share/AppIcon.h"
#include "services/share/ShareDialogController.h"
#include "wallet/WelcomeBonusDialogController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// References the plugin class of the statically linked QML module, so that the linker keeps the
// module and its types and resources are there when show() loads the layer. Without it the linker
// may drop them.
Q_IMPORT_QML_PLUGIN(Ludo_WalletPlugin)

using namespace ludo;
using namespace ludo::test;

class TestWalletUi : public QObject
{
    Q_OBJECT

    std::unique_ptr<ManualClock> clock;
    std::unique_ptr<LocalizationManager> localization;
    std::unique_ptr<WelcomeBonusDialogController> bonus;
    std::unique_ptr<ShareDialogController> share;
    std::unique_ptr<QQuickView> view;
    // Not rebuilt by init(): one folder serves the whole run and is deleted together with the test
    // object.
    QTemporaryDir dir;
    // Raised by the action handed to InitDialog(), so it tells how often that action ran in the
    // current test.
    int claims = 0;

    // Needs the controllers from init(), since their addresses go into the QML root. A view left
    // from an earlier call is destroyed.
    void show(const QSize &size)
    {
        view = std::make_unique<QQuickView>();
        // The root item follows the window, so the resize() below lays the layer out at the tested
        // phone size.
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setColor(QColor("#0b3d2e"));
        // Must come before setSource(): initial properties are applied while the root is created.
        // The view gets plain pointers; the fixture keeps ownership.
        view->setInitialProperties({{"welcomeBonus", QVariant::fromValue<QObject *>(bonus.get())},
                                    {"share", QVariant::fromValue<QObject *>(share.get())}});
        view->setSource(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Ludo/Wallet/WalletLayer.qml")));
        QVERIFY2(view->status() == QQuickView::Ready, qPrintable(view->errors().isEmpty() ? QString() : view->errors().first().toString()));
        view->resize(size);
        view->show();
        // Grabbing and clicking need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }
    QQuickItem *item(const QString &name) const { return findItem(view->rootObject(), name); }
    // Moves the manual clock first, then runs the event loop for 30 ms of real time, so that
    // updates caused by the new time are handled before the test looks.
    void settle()
    {
        clock->advance(1.0);
        QTest::qWait(30);
    }
    void save(const QString &name)
    {
        settle();
        const QImage image = view->grabWindow();
        // For the share screen at 360x640 the name is share_360x640.png.
        const QString file =
            QStringLiteral("%1/%2_%3x%4.png").arg(screenshotDir(QStringLiteral("wallet")), name).arg(view->width()).arg(view->height());
        QVERIFY2(image.save(file), qPrintable(file));
    }
    void tap(const QString &name)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target && isShown(target), qPrintable(name));
        // The click goes to the window at the centre of the item, not to the item itself, so
        // whatever lies on top there receives it.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, sceneCentre(target).toPoint());
    }

private Q_SLOTS:
    void init()
    {
        clock = std::make_unique<ManualClock>();
        localization = std::make_unique<LocalizationManager>(LocalizationManager::shippedFiles());
        WelcomeBonusDialogController::Services b;
        // The amount screens() expects to read as "Rs. 10.5/-".
        b.bonusAmount = [] { return 10.5; };
        bonus = std::make_unique<WelcomeBonusDialogController>(b);
        ShareDialogController::Services s;
        // Reports success without opening anything, so the test starts no browser.
        s.openUrl = [](const QUrl &) { return true; };
        share = std::make_unique<ShareDialogController>(s);
        claims = 0;
    }
    void cleanup()
    {
        // The view goes first, because its QML still holds plain pointers to the controllers
        // destroyed next.
        view.reset();
        share.reset();
        bonus.reset();
        localization.reset();
        clock.reset();
        // Carries out pending deleteLater() calls now instead of leaving them to the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void screens_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        for (const char *screen : {"welcome_bonus", "share"}) {
            for (const QSize size : {QSize(360, 640), QSize(1080, 1920)})
                QTest::addRow("%s %dx%d", screen, size.width(), size.height()) << screen << size << "en";
        }
        // The longer name still passes the prefix test in screens() and gives this row a
        // screenshot of its own.
        QTest::newRow("welcome bonus in Hindi") << "welcome_bonus_hi" << QSize(360, 640) << "hi";
    }
    void screens()
    {
        QFETCH(QString, screen);
        QFETCH(QSize, size);
        QFETCH(QString, language);
        // Set before show(), so the layer is loaded with the language already chosen.
        localization->setLanguage(language);
        show(size);
        if (screen.startsWith(QLatin1String("welcome_bonus"))) {
            bonus->InitDialog([this] { ++claims; });
            settle();
            QQuickItem *amount = item(QStringLiteral("amount"));
            QVERIFY(amount && isShown(amount));
            QCOMPARE(amount->property("text").toString(), QStringLiteral("Rs. 10.5/-"));
            QVERIFY(isShown(item(QStringLiteral("claimButton"))));
        } else {
            const QString file = AppIcon::writeCapture(dir.path());
            share->Share(file, QStringLiteral("Let's Play Ludo"),
                         QStringLiteral("http://127.0.0.1:8080/pages/download 5A7C09E1D2"));
            settle();
            QCOMPARE(item(QStringLiteral("subject"))->property("text").toString(), QStringLiteral("Let's Play Ludo"));
            QVERIFY(isShown(item(QStringLiteral("preview"))));
            QCOMPARE(item(QStringLiteral("preview"))->property("status").toInt(), 1); // Image.Ready
        }
        save(screen);
    }

    // The taps of a person on the drawn dialog.
    void closeRunsNothingClaimRunsTheAction()
    {
        show(QSize(360, 640));
        bonus->InitDialog([this] { ++claims; });
        settle();
        // A tap beside the dialog must leave it open; only the buttons dismiss it here.
        tap(QStringLiteral("backdrop"));
        settle();
        QVERIFY(bonus->isVisible());
        tap(QStringLiteral("closeButton"));
        settle();
        QVERIFY(!bonus->isVisible());
        QCOMPARE(claims, 0);

        // Opens the same controller again. The count is still 0, so the final 1 comes from the
        // claim button alone.
        bonus->InitDialog([this] { ++claims; });
        settle();
        tap(QStringLiteral("claimButton"));
        settle();
        QVERIFY(!bonus->isVisible());
        QCOMPARE(claims, 1);
    }

    void copyTextFillsTheClipboard()
    {
        show(QSize(360, 640));
        // No picture this time, and a text with tags, which must be shown and copied as plain
        // characters.
        share->Share({}, QStringLiteral("Let's Play Ludo"), QStringLiteral("<b>not markup</b> CODE"));
        settle();
        QCOMPARE(item(QStringLiteral("text"))->property("text").toString(), QStringLiteral("<b>not markup</b> CODE"));
        tap(QStringLiteral("copyButton"));
        // Subject and text are joined by one line break.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Let's Play Ludo\n<b>not markup</b> CODE"));
        settle();
        // The note must still be visible after settle() has moved the clock by 1.0.
        QVERIFY(isShown(item(QStringLiteral("copiedNote"))));
        tap(QStringLiteral("closeButton"));
        settle();
        QVERIFY(!share->isVisible());
    }
};

// Supplies main() with the application object. The .moc include below is needed because a Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestWalletUi)
#include "tst_wallet_ui.moc"
