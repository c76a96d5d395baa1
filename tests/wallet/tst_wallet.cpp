#include "support/ManualClock.h"

#include "platform/services/ShareSheet.h"
#include "services/animation/DialogPanel.h"
#include "services/share/AppIcon.h"
#include "services/share/ShareDialogController.h"
#include "wallet/WelcomeBonusDialogController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

// The welcome bonus offer and the share sheet as components: what the offer writes, which taps
// run the caller's action and how often, and what the desktop's share dialog hands on.
using namespace ludo;

class TestWallet : public QObject
{
    Q_OBJECT

    std::unique_ptr<ludo::test::ManualClock> clock;
    int clicks = 0;

    WelcomeBonusDialogController::Services bonusServices(double amount)
    {
        WelcomeBonusDialogController::Services s;
        s.clickSound = [this] { ++clicks; };
        s.bonusAmount = [amount] { return amount; };
        return s;
    }

private Q_SLOTS:
    void init()
    {
        clock = std::make_unique<ludo::test::ManualClock>();
        clicks = 0;
    }
    void cleanup() { clock.reset(); }

    // The amount in its plain form whatever the process locale: no grouping, no trailing zeros.
    void amountText_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << 10.0 << "Rs. 10/-";
        QTest::newRow("half") << 10.5 << "Rs. 10.5/-";
        QTest::newRow("paise") << 0.25 << "Rs. 0.25/-";
        QTest::newRow("thousands") << 1500.0 << "Rs. 1500/-";
    }
    void amountText()
    {
        QFETCH(double, amount);
        QFETCH(QString, shown);
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        WelcomeBonusDialogController dialog(bonusServices(amount));
        dialog.InitDialog([] {});
        QLocale::setDefault(before);
        QCOMPARE(dialog.amountText(), shown);
        QVERIFY(dialog.isVisible());
        // It slides in from the left.
        QVERIFY(dialog.panel()->offsetX() < 0);
        clock->advance(1.0);
        QCOMPARE(dialog.panel()->offsetX(), 0.0);
    }

    // Close clicks and closes and runs nothing; the backdrop does nothing at all; claim clicks,
    // closes and runs the action once however often it is tapped.
    void taps_data()
    {
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<int>("actions");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<bool>("visibleAfter");
        QTest::newRow("close") << QStringList{"close"} << 0 << 1 << false;
        QTest::newRow("backdrop") << QStringList{"backdrop", "backdrop"} << 0 << 0 << true;
        QTest::newRow("claim") << QStringList{"claim"} << 1 << 1 << false;
        QTest::newRow("claim twice while it slides out") << QStringList{"claim", "claim"} << 1 << 1 << false;
        QTest::newRow("close, then claim") << QStringList{"close", "claim"} << 0 << 1 << false;
    }
    void taps()
    {
        QFETCH(QStringList, taps);
        QFETCH(int, actions);
        QFETCH(int, clicks);
        QFETCH(bool, visibleAfter);
        WelcomeBonusDialogController dialog(bonusServices(10));
        int ran = 0;
        dialog.InitDialog([&ran] { ++ran; });
        clock->advance(1.0);
        for (const QString &tap : taps) {
            if (tap == QLatin1String("close"))
                dialog.CloseClicked();
            else if (tap == QLatin1String("claim"))
                dialog.ClaimClicked();
            else
                dialog.BackdropClicked();
        }
        clock->advance(1.0);
        QCOMPARE(ran, actions);
        QCOMPARE(this->clicks, clicks);
        QCOMPARE(dialog.isVisible(), visibleAfter);
    }

    // The tests' share sheet keeps each request as it came.
    void recordingShareSheet()
    {
        RecordingShareSheet sheet;
        ShareSheet &share = sheet;
        share.Share(QStringLiteral("/tmp/capture.png"), QStringLiteral("Let's Play Ludo"), QStringLiteral("https://x/y CODE1"));
        share.Share({}, QStringLiteral("s"), QStringLiteral("t"));
        QCOMPARE(sheet.shared().size(), 2);
        QCOMPARE(sheet.shared().first(),
                 (ShareRequest{QStringLiteral("/tmp/capture.png"), QStringLiteral("Let's Play Ludo"), QStringLiteral("https://x/y CODE1")}));
        QCOMPARE(sheet.shared().last().file, QString());
    }

    // The desktop's dialog shows what it was given, copies the subject and the text to the system
    // clipboard and opens the attached file with the system's viewer.
    void desktopShareDialog()
    {
        QTemporaryDir dir;
        const QString file = AppIcon::writeCapture(dir.path());
        QCOMPARE(file, dir.filePath(QStringLiteral("capture.png")));
        QImage icon;
        QVERIFY(icon.load(file, "PNG"));
        QCOMPARE(icon.size(), QSize(512, 512));

        QList<QUrl> opened;
        ShareDialogController::Services services;
        services.clickSound = [this] { ++clicks; };
        services.openUrl = [&opened](const QUrl &url) {
            opened << url;
            return true;
        };
        ShareDialogController sheet(services);
        sheet.Share(file, QStringLiteral("Let's Play Ludo"), QStringLiteral("http://127.0.0.1/pages/download ABC123"));
        clock->advance(1.0);
        QVERIFY(sheet.isVisible());
        QCOMPARE(sheet.fileName(), QStringLiteral("capture.png"));
        QCOMPARE(sheet.fileUrl(), QUrl::fromLocalFile(file));
        QVERIFY(!sheet.copied());

        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        sheet.CopyText();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Let's Play Ludo\nhttp://127.0.0.1/pages/download ABC123"));
        QVERIFY(sheet.copied());
        sheet.ShowFile();
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(file)});
        sheet.HideDialog();
        clock->advance(1.0);
        QVERIFY(!sheet.isVisible());
        QCOMPARE(clicks, 3);

        // A missing file shows no preview and opens nothing.
        sheet.Share(dir.filePath(QStringLiteral("gone.png")), QStringLiteral("s"), QStringLiteral("t"));
        QVERIFY(sheet.fileUrl().isEmpty());
        QVERIFY(!sheet.copied());
        sheet.ShowFile();
        QCOMPARE(opened.size(), 1);
    }
};

QTEST_MAIN(TestWallet)
#include "tst_wallet.moc"
