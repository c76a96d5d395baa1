// The table set-up dialogs drawn offscreen at a small and a large phone size (screenshots in
// $LUDO_TEST_OUTPUT/tables, named after the dialog and the size), and their taps reaching the
// components.
#include "TablesRig.h"
#include "support/SceneItems.h"

#include "services/localization/LocalizationManager.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Refers to the statically linked plugin by name so that the linker keeps it. show() loads
// TablesLayer.qml from that module's resources.
Q_IMPORT_QML_PLUGIN(Ludo_TablesPlugin)

using namespace ludo;
using namespace ludo::tables::test;
using namespace ludo::test;

// A test opens a dialog through rig->screens, feeds it a reply where it needs a bet list, lets the
// rig pass the changes on, and then looks up items in the view by name. The rig, the localization
// and the view are new for each test function and each data row, so no dialog state carries over.
class TestTablesUi : public QObject
{
    Q_OBJECT

    std::unique_ptr<TablesRig> rig;
    std::unique_ptr<LocalizationManager> localization;
    std::unique_ptr<QQuickView> view;

    void show(const QSize &size)
    {
        // The root object must be given its "screens" property before setSource(), because
        // setSource() creates it and evaluates its first bindings. The view only borrows that
        // pointer, so the rig has to outlive the view.
        view = std::make_unique<QQuickView>();
        // The root item follows the window in this mode, so the resize() below decides the size
        // the dialog is laid out for.
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setColor(QColor("#0b3d2e"));
        view->setInitialProperties({{"screens", QVariant::fromValue<QObject *>(rig->screens.get())}});
        view->setSource(QUrl(QStringLiteral("qrc:/qt-project.org/imports/Ludo/Tables/TablesLayer.qml")));
        // first() may not be called on an empty list, so the message checks for that before it
        // takes the first error.
        QVERIFY2(view->status() == QQuickView::Ready,
                 qPrintable(view->errors().isEmpty() ? QString() : view->errors().first().toString()));
        view->resize(size);
        view->show();
        // Showing a window is asynchronous, so wait until it is exposed before anything is grabbed
        // or clicked.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }
    void save(const QString &name)
    {
        rig->pop();
        // Gives the scene time to lay out and draw what pop() has just delivered before the window
        // is grabbed.
        QTest::qWait(30);
        const QImage image = view->grabWindow();
        // The size in the name is the view's, so "turbo_timer" at 360 by 640 becomes
        // turbo_timer_360x640.png. Two rows with the same dialog string and size would overwrite
        // each other's picture.
        const QString file = QStringLiteral("%1/%2_%3x%4.png")
                                 .arg(screenshotDir(QStringLiteral("tables")), name)
                                 .arg(view->width())
                                 .arg(view->height());
        QVERIFY2(image.save(file), qPrintable(file));
    }
    QQuickItem *item(const QString &name) const { return findItem(view->rootObject(), name); }
    void tap(const QString &name)
    {
        QQuickItem *target = item(name);
        QVERIFY2(target, qPrintable(name));
        // The centre is worked out in the item's own coordinates and then mapped to the scene,
        // which fills the window. The item must already be laid out, or the click lands where it
        // used to be.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre.toPoint());
    }
    // overflowingLabels over the dialog, where a list's rows count only while wholly in view (a
    // row the list cuts at its edge runs out of the list by design).
    QStringList overflowingOutsideLists() const
    {
        // Walks the item tree breadth first: items grows while the loop reads it, so the loop goes
        // by index, as appending may invalidate iterators.
        QList<QQuickItem *> lists, items{view->rootObject()};
        for (qsizetype i = 0; i < items.size(); ++i) {
            items << items.at(i)->childItems();
            if (items.at(i)->inherits("QQuickListView"))
                lists << items.at(i);
        }
        QStringList out;
        for (QQuickItem *list : std::as_const(lists)) {
            // One pixel of slack on each side lets a row that ends on the edge count despite
            // rounding. In a list from 0 to 100, a row from 60 to 100.4 is checked, while one from
            // 80 to 130 is cut off and skipped.
            const QRectF shown = sceneRect(list).adjusted(-1, -1, 1, 1);
            const QList<QQuickItem *> rows = list->property("contentItem").value<QQuickItem *>()->childItems();
            for (QQuickItem *row : rows) {
                if (isShown(row) && shown.contains(sceneRect(row)))
                    out << overflowingLabels(row);
            }
            // The rows have had their own check, so the list is hidden during the pass over the
            // whole root below; otherwise its cut rows would be reported there. It is shown again
            // before returning.
            list->setVisible(false);
        }
        out << overflowingLabels(view->rootObject());
        for (QQuickItem *list : std::as_const(lists))
            list->setVisible(true);
        return out;
    }
    static QList<OnlineGameBetResModel> sampleLevels()
    {
        // Deliberately out of order, so that a test can tell sorted rows from rows in the order of
        // the reply. The 12.5 level brings in a fractional amount.
        return {level(50, 90, "3", true), level(0, 0, "14"), level(10, 18, "7"), level(25, 45, "0"), level(12.5, 22.5, "2")};
    }

private Q_SLOTS:
    void init()
    {
        rig = std::make_unique<TablesRig>(30);
        localization = std::make_unique<LocalizationManager>(LocalizationManager::shippedFiles());
    }
    void cleanup()
    {
        // The view goes first because its root object holds a pointer to the rig's screens, and
        // the rig goes last. Deferred deletions are then carried out at once, so that no object of
        // this test lingers into the next.
        view.reset();
        localization.reset();
        rig.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void dialogs_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("language");
        // Seven dialogs at two sizes give fourteen rows, and the two Hindi rows make sixteen. The
        // dialog string both picks the branch in dialogs() and names the screenshot.
        for (const char *dialog : {"online_classic", "online_one_goti", "turbo_timer", "computer_dialog", "offline_dialog",
                                   "private_create", "private_join"}) {
            for (const QSize size : {QSize(360, 640), QSize(1080, 1920)})
                QTest::addRow("%s %dx%d", dialog, size.width(), size.height()) << dialog << size << "en";
        }
        // The "_hi" suffix keeps the screenshot apart from the English one of the same size. The
        // branches still match: online is recognised by its prefix, and offline_dialog_hi falls
        // through to the last else.
        QTest::newRow("online in Hindi") << "online_classic_hi" << QSize(360, 640) << "hi";
        QTest::newRow("pass and play in Hindi") << "offline_dialog_hi" << QSize(360, 640) << "hi";
    }
    void dialogs()
    {
        QFETCH(QString, dialog);
        QFETCH(QSize, size);
        QFETCH(QString, language);
        // Set before the view is loaded, so the dialog's texts are first evaluated in the row's
        // language.
        localization->setLanguage(language);
        show(size);
        TableScreens &s = *rig->screens;
        QString viewName;
        if (dialog.startsWith(QLatin1String("online"))) {
            s.OpenOnlineGameSettings(dialog.contains(QLatin1String("one_goti")) ? 4 : 2);
            if (dialog.contains(QLatin1String("one_goti")))
                s.online().selectOneGoti();
            s.online().selectColor(QStringLiteral("green"));
            // Opening the dialog asks for a bet list. settle() runs first so that the request is
            // there when answerBets() replies to it.
            rig->settle();
            QVERIFY(rig->answerBets(sampleLevels()));
            viewName = QStringLiteral("onlineGameSettingsView");
        } else if (dialog == QLatin1String("turbo_timer")) {
            s.OpenTurboTimerSettings(GameMode::TURBO);
            rig->settle();
            QVERIFY(rig->answerRest(TablesRig::restBody(true, json::toObject(GameBetDataModel{sampleLevels(), {}}))));
            viewName = QStringLiteral("turboTimerView");
        } else if (dialog == QLatin1String("computer_dialog")) {
            s.OpenComputerGameSettings();
            s.computer().selectPlayers(4);
            s.computer().selectColor(QStringLiteral("blue"));
            viewName = QStringLiteral("computerDialogView");
        } else if (dialog == QLatin1String("private_create")) {
            s.OpenPrivateGameSettings();
            s.privateTable().selectPlayers(4);
            rig->settle();
            // Each prize is 3.6 times its entry, such as 36 for 10, to suit the four players
            // chosen above.
            QVERIFY(rig->answerBets({level(0, 0), level(10, 36), level(25, 90), level(50, 180), level(100, 360)}));
            s.privateTable().chooseAmount(1);
            viewName = QStringLiteral("privateDialogView");
        } else if (dialog == QLatin1String("private_join")) {
            s.OpenPrivateGameSettings();
            s.privateTable().selectJoin();
            for (int digit : {4, 8, 1, 5, 1, 6, 2, 3})
                s.privateTable().keypad().key(digit);
            viewName = QStringLiteral("privateDialogView");
        } else {
            s.OpenOfflineGameSettings();
            s.offline().selectPlayers(4);
            // Only the first and third of the four names are filled in, so the picture shows
            // edited fields next to untouched ones.
            s.offline().setName(0, QStringLiteral("Asha"));
            s.offline().setName(2, QStringLiteral("Ravi"));
            viewName = QStringLiteral("offlineDialogView");
        }
        rig->pop();
        QQuickItem *shown = item(viewName);
        QVERIFY2(shown, qPrintable(viewName));
        QVERIFY(isShown(shown));
        // Saved before the overflow check, so a row that fails on a label still leaves its picture
        // behind.
        save(dialog);
        // A longer word of another language stays inside its box.
        const QStringList overflowing = overflowingOutsideLists();
        QVERIFY2(overflowing.isEmpty(), qPrintable(overflowing.join(QLatin1String(", "))));
    }

    // Taps reach the components: a count toggle asks for the new list, a row is a bet press.
    void tapsReachTheDialog()
    {
        show(QSize(360, 640));
        rig->screens->OpenOnlineGameSettings(2);
        rig->settle();
        QVERIFY(rig->answerBets(sampleLevels()));
        rig->pop();
        // The rows appear only after the reply has gone through the list, so poll for one, then
        // allow time for layout before aiming a tap.
        QTRY_VERIFY(item(QStringLiteral("bet_0")));
        QTest::qWait(50);
        tap(QStringLiteral("toggle4"));
        rig->settle();
        // The dialog was opened for 2 players, so an earlier request may exist; the last one must
        // be the one the toggle caused.
        QCOMPARE(rig->requests(QStringLiteral("getonlinegamebetlist")).last().value("Lobby").toString(), QStringLiteral("ONLINE_CLASSIC_4"));
        QVERIFY(rig->answerBets(sampleLevels()));
        rig->pop();
        QTRY_VERIFY(item(QStringLiteral("bet_1")));
        QTest::qWait(50);
        // Cheapest first: row 1 is the 10-coin level.
        tap(QStringLiteral("bet_1"));
        rig->pop();
        // Sorted, the sample entries are 0, 10, 12.5, 25 and 50, so index 1 is 10, and the bet
        // press appends that amount to the lobby ONLINE_CLASSIC_4.
        QCOMPARE(PreferenceManager::GetTableInfo()->LobbyName, QStringLiteral("ONLINE_CLASSIC_4_10"));
    }

    // The keypad's keys reach the code.
    void keypadTaps()
    {
        show(QSize(360, 640));
        rig->screens->OpenPrivateGameSettings();
        rig->pop();
        QTRY_VERIFY(item(QStringLiteral("toggleJoin")));
        QTest::qWait(50);
        tap(QStringLiteral("toggleJoin"));
        QTRY_VERIFY(item(QStringLiteral("key_0")));
        QTest::qWait(50);
        // Item names count positions on the pad, not digits: key_0 to key_8 type 1 to 9, key_9
        // clears, key_10 types 0 and key_11 deletes. The code goes 1, 10, 109, 10, 103.
        for (const char *key : {"key_0", "key_10", "key_8", "key_11", "key_2"}) // 1, 0, 9, back, 3
            tap(QString::fromLatin1(key));
        QCOMPARE(rig->screens->privateTable().keypad().code(), QStringLiteral("103"));
        tap(QStringLiteral("key_9")); // clear
        QCOMPARE(rig->screens->privateTable().keypad().code(), QString());
    }

    // The pass-and-play count group: tapping the toggle that is on leaves it on; a typed name
    // reaches the dialog and the fields are empty again when it reopens.
    void offlineFields()
    {
        show(QSize(360, 640));
        rig->screens->OpenOfflineGameSettings();
        rig->pop();
        QTRY_VERIFY(item(QStringLiteral("toggle3")));
        QTest::qWait(50); // laid out
        tap(QStringLiteral("toggle3"));
        tap(QStringLiteral("toggle3"));
        QCOMPARE(rig->screens->offline().players(), 3);
        QQuickItem *name = item(QStringLiteral("name0"));
        QVERIFY(name);
        // Key events are sent to the window, which passes them to the item with active focus, so
        // the field needs focus before the typing starts.
        name->forceActiveFocus();
        for (const char c : {'M', 'e', 'e', 'r', 'a'})
            QTest::keyClick(view.get(), c);
        // Read without Enter or a change of focus, so the dialog has to take over the text as it
        // is typed.
        QCOMPARE(rig->screens->offline().names().first(), QStringLiteral("Meera"));
        rig->screens->offline().back();
        rig->pop();
        rig->screens->OpenOfflineGameSettings();
        rig->pop();
        QTRY_VERIFY(item(QStringLiteral("name0")));
        // The field is looked up afresh, since the earlier pointer need not be valid after
        // reopening. "Meera" here would mean the closed dialog's text had survived.
        QCOMPARE(item(QStringLiteral("name0"))->property("text").toString(), QString());
    }
};

QTEST_MAIN(TestTablesUi)
#include "tst_tables_ui.moc"
