/*
 * Checks the behaviour of toasts, loaders, dialogs and the back key without drawing anything.
 * Requests go in through ApplicationDialogManager or ToastController, a manual clock is moved by
 * exact amounts, and the controllers' state is read back. The click sound, the quit hook and the
 * dialogs' actions all append to one list, so comparing that list checks their order as well as
 * their number. Timed steps are tested from both sides: just before the moment nothing may have
 * changed, just after it the change must be there.
 */
#include "services/animation/DialogPanel.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/feedback/ConfirmationDialogController.h"
#include "services/feedback/DataLoaderDialogController.h"
#include "services/feedback/ExitGameDialogController.h"
#include "services/feedback/InfoDialogController.h"
#include "services/feedback/LoaderDialogController.h"
#include "services/feedback/ToastController.h"
#include "services/feedback/ToastItem.h"
#include "support/ManualClock.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace ludo;

namespace {
// Seconds to stay short of, or go past, a timed moment. It also absorbs rounding when several
// advances are added up.
constexpr double Eps = 1e-4;

// Objects released with deleteLater() go only when their event is delivered, and no event loop
// runs between the lines of a test. Tests call this before checking that a QPointer has become
// null.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
} // namespace

// Qt Test runs init() and cleanup() around each test function and each of its data rows, so no row
// sees dialogs, toasts or events left by another.
class TestFeedbackDialogs : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::ManualClock> clock;
    std::unique_ptr<ApplicationDialogManager> dialogs;
    std::unique_ptr<ToastController> toast;
    QStringList events; // what happened, in order: "click", "quit", the actions' names
    int quits = 0;

    // An action that records itself together with whether its dialog was still shown.
    std::function<void()> action(const QString &name, const FeedbackDialog &dialog)
    {
        // Visibility is read when the action runs, not when it is made, so "ok:hidden" proves that
        // the dialog was hidden first. The dialog is held by reference and must outlive the
        // action; the tests pass controllers that belong to the manager.
        return [this, name, &dialog] { events << name + (dialog.isVisible() ? ":shown" : ":hidden"); };
    }

private Q_SLOTS:
    void init()
    {
        // The clock comes before the objects timed by it, and cleanup() removes it after them.
        clock = std::make_unique<test::ManualClock>();
        dialogs = std::make_unique<ApplicationDialogManager>();
        dialogs->setClickSound([this] { events << QStringLiteral("click"); });
        dialogs->setQuitHook([this] {
            events << QStringLiteral("quit");
            ++quits;
        });
        toast = std::make_unique<ToastController>();
        events.clear();
        quits = 0;
    }
    void cleanup()
    {
        // Deferred deletions are flushed while the clock still exists, so no leftover item
        // outlives the time source it was made under.
        toast.reset();
        dialogs.reset();
        flushDeletes();
        clock.reset();
    }

    // --- toast -------------------------------------------------------------------------------

    void toastEntersBouncingAndHidesAfterThreeSecondsAndAFade()
    {
        toast->ShowToast(QStringLiteral("Please check internet connection!"), true);
        QCOMPARE(toast->toasts().size(), 1);
        QPointer<ToastItem> item = toast->toasts().first();
        QCOMPARE(item->text(), QStringLiteral("Please check internet connection!"));
        QCOMPARE(item->opacity(), 1.0);
        QCOMPARE(item->scale(), 0.6);
        // The entrance grows the toast from 0.6 to full size in 0.35 s; its opacity is full from
        // the start.
        clock->advance(0.35);
        QCOMPARE(item->scale(), 1.0);

        // The three seconds count from ShowToast and include the entrance: 0.35 + (3.0 - 0.35 -
        // Eps) is just short of 3.0.
        clock->advance(3.0 - 0.35 - Eps);
        QCOMPARE(item->opacity(), 1.0);
        // The time is now 3.175 s, the middle of a 0.35 s fade, where the opacity should be about
        // 0.5.
        clock->advance(0.175 + Eps);
        // Values follow the frames (60 a second), so allow one frame's worth.
        QVERIFY2(qAbs(item->opacity() - 0.5) < 0.05, qPrintable(QString::number(item->opacity())));
        // This brings the time to 3.35 s less two Eps, when the faded toast must still be listed.
        // The next step ends one Eps past 3.35 s, when it must be gone.
        clock->advance(0.175 - 2 * Eps);
        QCOMPARE(toast->toasts().size(), 1);
        clock->advance(3 * Eps);
        QVERIFY(toast->toasts().isEmpty());
        // Leaving the list does not destroy the item at once; the deletion is deferred, so the
        // pointer is null only after the flush.
        flushDeletes();
        QVERIFY(item.isNull());
    }

    void toastWithoutAutoHideStaysUntilReplaced()
    {
        toast->ShowToast(QStringLiteral("stays"), false);
        // Ten times the delay of a toast that hides by itself.
        clock->advance(30.0);
        QCOMPARE(toast->toasts().size(), 1);
        QCOMPARE(toast->toasts().first()->opacity(), 1.0);
        toast->ShowToast(QStringLiteral("next"), true);
        QCOMPARE(toast->toasts().size(), 1);
        QCOMPARE(toast->toasts().first()->text(), QStringLiteral("next"));
    }

    void secondToastReplacesFirstAndKeepsItsOwnTiming()
    {
        toast->ShowToast(QStringLiteral("first"), true);
        QPointer<ToastItem> first = toast->toasts().first();
        // The second toast starts at 1.0 s, while the first one's hide is still due at 3.0 s.
        clock->advance(1.0);
        toast->ShowToast(QStringLiteral("second"), true);
        QCOMPARE(toast->toasts().size(), 1);
        QPointer<ToastItem> second = toast->toasts().first();
        QCOMPARE(second->text(), QStringLiteral("second"));
        flushDeletes();
        QVERIFY(first.isNull());

        // The first toast's hide time passes: it must not take the second one with it.
        clock->advance(2.5);
        QCOMPARE(toast->toasts().size(), 1);
        QCOMPARE(second->opacity(), 1.0);
        // The second toast is now 2.5 + 0.85 = 3.35 s old, plus Eps: three seconds and the whole
        // fade.
        clock->advance(0.85 + Eps);
        QVERIFY(toast->toasts().isEmpty());
    }

    // --- loaders -----------------------------------------------------------------------------

    void loaderDotsRunEveryThirdOfASecondAndStopOnHide()
    {
        LoaderDialogController &loader = dialogs->LoaderDialog();
        dialogs->ShowLoader(QStringLiteral("Connecting"));
        QVERIFY(loader.isVisible());
        QCOMPARE(loader.message(), QStringLiteral("Connecting"));
        // The first dot is there as soon as the loader is shown, and after three dots the row
        // starts again at one. Two full rounds are checked to cover that wrap.
        const QStringList expected{".", "..", "...", ".", "..", "..."};
        for (int i = 0; i < expected.size(); ++i) {
            QCOMPARE(loader.dots(), expected[i]);
            // The two advances in each round add up to exactly 0.3 s, so the checks do not drift
            // away from the steps.
            clock->advance(0.3 - Eps);
            QCOMPARE(loader.dots(), expected[i]);
            clock->advance(Eps);
        }

        dialogs->HideLoader();
        QVERIFY(!loader.isVisible());
        // The spy is made after the hide, so it counts only changes from a timer that was left
        // running.
        QSignalSpy dots(&loader, &LoaderDialogController::dotsChanged);
        clock->advance(2.0);
        QCOMPARE(dots.count(), 0);
    }

    void loaderShownAgainRestartsDotsAndEmptyTextHasNone()
    {
        LoaderDialogController &loader = dialogs->LoaderDialog();
        dialogs->ShowLoader(QStringLiteral("Loading"));
        // Half a step has passed. If the first text's timer went on, its next dot would come 0.15
        // s after the second ShowLoader, well inside the wait below.
        clock->advance(0.15);
        dialogs->ShowLoader(QStringLiteral("Signing in"));
        QCOMPARE(loader.message(), QStringLiteral("Signing in"));
        QCOMPARE(loader.dots(), QStringLiteral("."));
        clock->advance(0.3 - Eps); // past the first loader's next step
        QCOMPARE(loader.dots(), QStringLiteral("."));
        clock->advance(2 * Eps);
        QCOMPARE(loader.dots(), QStringLiteral(".."));

        // A loader without text still shows, but it has no dots even after several steps' time.
        dialogs->ShowLoader(QString());
        QVERIFY(loader.isVisible());
        clock->advance(1.0);
        QCOMPARE(loader.dots(), QString());
    }

    void loaderLogoOnlyWhileStartupSceneIsActive_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("logo");
        QTest::newRow("start-up") << QStringLiteral("_Splash") << true;
        QTest::newRow("login") << QStringLiteral("_Login") << false;
        QTest::newRow("lobby") << QStringLiteral("_Lobby") << false;
    }
    void loaderLogoOnlyWhileStartupSceneIsActive()
    {
        QFETCH(QString, scene);
        QFETCH(bool, logo);
        // The scene is set before the loader here and again while it is up, so the logo has to
        // follow both orders.
        dialogs->setActiveScene(scene);
        dialogs->ShowLoader(QStringLiteral("Connecting"));
        QCOMPARE(dialogs->LoaderDialog().logoVisible(), logo);
        // Leaving the start-up screen while the loader is up takes the logo away.
        dialogs->setActiveScene(QStringLiteral("_Lobby"));
        QVERIFY(!dialogs->LoaderDialog().logoVisible());
    }

    // Each flow takes back only its own loader request; the overlay shows the latest remaining
    // one's text and goes when none is left. "s" is the shared request (ShowLoader/HideLoader).
    void loaderRequestsBelongToTheirOwners_data()
    {
        QTest::addColumn<QStringList>("steps"); // "+name" shows, "-name" hides
        QTest::addColumn<QString>("shown");     // the text on screen at the end; empty: hidden
        QTest::newRow("one owner") << QStringList{"+a", "-a"} << QString();
        QTest::newRow("the other's stays") << QStringList{"+a", "+b", "-b"} << "a";
        QTest::newRow("the latest shows") << QStringList{"+a", "+b", "-a"} << "b";
        QTest::newRow("the shared hide leaves owners") << QStringList{"+a", "+s", "-s"} << "a";
        QTest::newRow("an owner's hide leaves the shared") << QStringList{"+s", "+a", "-a"} << "s";
        QTest::newRow("hiding twice is once") << QStringList{"+a", "+b", "-a", "-a"} << "b";
        QTest::newRow("all gone") << QStringList{"+s", "+a", "+b", "-b", "-s", "-a"} << QString();
    }
    void loaderRequestsBelongToTheirOwners()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, shown);
        QHash<QString, quint64> owners;
        // Each step's name serves as the loader's text too, so the text on screen tells whose
        // request is showing. For "+a", "+b", "-b" the latest remaining request is a's, and the
        // message must read "a".
        for (const QString &step : steps) {
            const QString name = step.mid(1);
            if (step.startsWith(u'+')) {
                if (name == QLatin1String("s"))
                    dialogs->ShowLoader(name);
                else
                    owners[name] = dialogs->ShowLoaderFor(name);
            } else if (name == QLatin1String("s")) {
                dialogs->HideLoader();
            } else {
                // The id stays in the map after a hide, so a repeated "-a" passes the same id
                // again. That second call must not take away b's request.
                dialogs->HideLoaderFor(owners.value(name));
            }
        }
        const LoaderDialogController &loader = dialogs->LoaderDialog();
        // An empty expected text stands for a hidden overlay, which is why no request in the table
        // has an empty name.
        QCOMPARE(loader.isVisible(), !shown.isEmpty());
        if (!shown.isEmpty())
            QCOMPARE(loader.message(), shown);
    }

    void dataLoaderShowsAndHidesAndIgnoresHideWhenInactive()
    {
        DataLoaderDialogController &loader = dialogs->DataLoaderDialog();
        QSignalSpy visible(&loader, &DataLoaderDialogController::visibleChanged);
        // A hide with nothing shown must not emit a change, or listeners would react to a loader
        // that never appeared.
        dialogs->HideDataLoader();
        QCOMPARE(visible.count(), 0);
        dialogs->ShowDataLoader();
        QVERIFY(loader.isVisible());
        // Only a difference is asked for, since the speed does not matter here. After the hide the
        // angle must stay exactly where it stopped.
        const double before = loader.spinnerAngle();
        clock->advance(0.25);
        QVERIFY(loader.spinnerAngle() != before);
        dialogs->HideDataLoader();
        QVERIFY(!loader.isVisible());
        const double stopped = loader.spinnerAngle();
        clock->advance(0.5);
        QCOMPARE(loader.spinnerAngle(), stopped);
        // One change for the show and one for the hide; the early hide added none.
        QCOMPARE(visible.count(), 2);
    }

    // --- info dialog -------------------------------------------------------------------------

    void infoDialogShowsWhatItIsGivenAndPopsOpen_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("showButton");
        QTest::newRow("icon and button") << QStringLiteral("qrc:/icons/warning.png") << true;
        QTest::newRow("no icon, no button") << QString() << false;
    }
    void infoDialogShowsWhatItIsGivenAndPopsOpen()
    {
        QFETCH(QString, icon);
        QFETCH(bool, showButton);
        InfoDialogController &info = dialogs->InfoDialog();
        // The empty action is a valid argument: such a dialog can be shown, and clicking it runs
        // nothing further.
        dialogs->ShowInfoDialog(QStringLiteral("Maintenance"), QStringLiteral("Back soon"), QStringLiteral("OK"), {},
                                icon, showButton);
        QVERIFY(info.isVisible());
        QCOMPARE(info.title(), QStringLiteral("Maintenance"));
        QCOMPARE(info.message(), QStringLiteral("Back soon"));
        QCOMPARE(info.buttonText(), QStringLiteral("OK"));
        QCOMPARE(info.buttonVisible(), showButton);
        QCOMPARE(info.iconVisible(), !icon.isEmpty());
        QCOMPARE(info.icon(), icon);
        // The panel starts at half size and reaches full size 0.35 s later.
        QCOMPARE(info.panel()->scale(), 0.5);
        clock->advance(0.35);
        QCOMPARE(info.panel()->scale(), 1.0);
        QVERIFY(events.isEmpty()); // opening is not a click
    }

    void infoActionPlaysClickHidesThenRunsAction()
    {
        InfoDialogController &info = dialogs->InfoDialog();
        dialogs->ShowInfoDialog(QStringLiteral("Alert"), QStringLiteral("Update"), QStringLiteral("OK"),
                                action(QStringLiteral("ok"), info), QString(), true);
        clock->advance(0.35);
        // The click sound comes first, then the dialog hides, and only then does the action run.
        info.clickAction();
        QCOMPARE(events, (QStringList{"click", "ok:hidden"}));
        // A second tap on a dialog that has gone does nothing.
        info.clickAction();
        QCOMPARE(events.size(), 2);
    }

    // The action shows the same dialog again from inside clickAction(). This works only if hiding
    // and clearing the old action come before the call; done afterwards, they would take away the
    // dialog just opened along with its action.
    void infoActionMayOpenTheNextInfoDialog()
    {
        InfoDialogController &info = dialogs->InfoDialog();
        // The captured references stay valid because the action runs inside clickAction() below,
        // before this test returns.
        dialogs->ShowInfoDialog(QStringLiteral("One"), QString(), QStringLiteral("Next"),
                                [&] {
                                    dialogs->ShowInfoDialog(QStringLiteral("Two"), QString(), QStringLiteral("OK"),
                                                            action(QStringLiteral("two"), info), QString(), true);
                                });
        info.clickAction();
        QVERIFY(info.isVisible());
        QCOMPARE(info.title(), QStringLiteral("Two"));
        info.clickAction();
        QCOMPARE(events, (QStringList{"click", "click", "two:hidden"}));
    }

    void hidingInfoDialogDropsItsAction()
    {
        InfoDialogController &info = dialogs->InfoDialog();
        // A's action must not survive the hide. B has none of its own, so a leftover would show up
        // as "a:hidden" after the click.
        dialogs->ShowInfoDialog(QStringLiteral("A"), QString(), QStringLiteral("OK"), action(QStringLiteral("a"), info));
        dialogs->HideInfoDialog();
        QVERIFY(!info.isVisible());
        dialogs->ShowInfoDialog(QStringLiteral("B"), QString(), QStringLiteral("OK"), {});
        info.clickAction();
        QCOMPARE(events, QStringList{"click"});
    }

    // --- confirmation dialog -----------------------------------------------------------------

    void confirmationButtonsPlayClickHideThenRunTheirAction_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("confirm") << "confirm" << QStringList{"click", "yes:hidden"};
        QTest::newRow("cancel") << "cancel" << QStringList{"click", "no:hidden"};
        // Closing is neither answer: it plays the click and hides, but runs neither of the two
        // actions.
        QTest::newRow("close") << "close" << QStringList{"click"};
    }
    void confirmationButtonsPlayClickHideThenRunTheirAction()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, expected);
        ConfirmationDialogController &dialog = dialogs->ConfirmationDialog();
        // Left alignment is passed on purpose alongside the check below: the dialog reports a
        // centred message whatever was asked for here.
        dialogs->ShowConfirmationDialog(QStringLiteral("Exit Game"), QStringLiteral("Leave the table?"),
                                        QStringLiteral("Yes"), QStringLiteral("No"), action(QStringLiteral("yes"), dialog),
                                        action(QStringLiteral("no"), dialog), Qt::AlignLeft);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.title(), QStringLiteral("Exit Game"));
        QCOMPARE(dialog.message(), QStringLiteral("Leave the table?"));
        QCOMPARE(dialog.confirmText(), QStringLiteral("Yes"));
        QCOMPARE(dialog.cancelText(), QStringLiteral("No"));
        QCOMPARE(dialog.messageAlignment(), int(Qt::AlignHCenter));

        if (button == "confirm")
            dialog.clickConfirm();
        else if (button == "cancel")
            dialog.clickCancel();
        else
            dialog.clickClose();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(events, expected);

        // Handlers went with the dialog: nothing runs twice.
        dialog.clickConfirm();
        dialog.clickCancel();
        QCOMPARE(events, expected);
    }

    void hideConfirmationDialogRunsNoAction()
    {
        ConfirmationDialogController &dialog = dialogs->ConfirmationDialog();
        dialogs->ShowConfirmationDialog(QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("Yes"),
                                        QStringLiteral("No"), action(QStringLiteral("yes"), dialog),
                                        action(QStringLiteral("no"), dialog));
        // Hiding from code is not a button press, so there is no click and no answer. The second
        // that follows gives a delayed action time to show itself.
        dialogs->HideConfirmationDialog();
        clock->advance(1.0);
        QVERIFY(!dialog.isVisible());
        QVERIFY(events.isEmpty());
    }

    void newlyShownDialogIsDrawnInFront()
    {
        dialogs->ShowConfirmationDialog(QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("Yes"),
                                        QStringLiteral("No"), {}, {});
        dialogs->ShowInfoDialog(QStringLiteral("I"), QString(), QStringLiteral("OK"), {});
        QVERIFY(dialogs->InfoDialog().panel()->z() > dialogs->ConfirmationDialog().panel()->z());
        // The confirmation dialog was never hidden, so this checks that showing one that is
        // already up raises it above the other again.
        dialogs->ShowConfirmationDialog(QStringLiteral("T"), QStringLiteral("M"), QStringLiteral("Yes"),
                                        QStringLiteral("No"), {}, {});
        QVERIFY(dialogs->ConfirmationDialog().panel()->z() > dialogs->InfoDialog().panel()->z());
    }

    // --- back key and exit dialog ------------------------------------------------------------

    void backKeyOpensExitDialogExceptOnGameTable_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<bool>("opens");
        // On the game table the manager leaves the back key without effect; in the other scenes
        // listed it opens the exit dialog.
        QTest::newRow("game table") << QStringLiteral("_Game") << false;
        QTest::newRow("lobby") << QStringLiteral("_Lobby") << true;
        QTest::newRow("login") << QStringLiteral("_Login") << true;
        QTest::newRow("start-up") << QStringLiteral("_Splash") << true;
    }
    void backKeyOpensExitDialogExceptOnGameTable()
    {
        QFETCH(QString, scene);
        QFETCH(bool, opens);
        dialogs->setActiveScene(scene);
        dialogs->backPressed();
        ExitGameDialogController &exit = dialogs->ExitGameDialog();
        QCOMPARE(exit.isVisible(), opens);
        if (opens) {
            QCOMPARE(exit.panel()->scale(), 0.5); // pops open
            clock->advance(0.35);
            QCOMPARE(exit.panel()->scale(), 1.0);
        }
        // Like opening from code, the back key makes no click sound.
        QVERIFY(events.isEmpty());
    }

    void exitConfirmPlaysClickThenQuits()
    {
        dialogs->setActiveScene(QStringLiteral("_Lobby"));
        dialogs->backPressed();
        // The hook takes the place of ending the program, so the test can see the quit. Confirming
        // needs no clock step: click and quit both happen within the call.
        dialogs->ExitGameDialog().clickConfirm();
        QCOMPARE(events, (QStringList{"click", "quit"}));
    }

    void exitCancelClosesAnimatedThenHides()
    {
        dialogs->setActiveScene(QStringLiteral("_Lobby"));
        dialogs->backPressed();
        ExitGameDialogController &exit = dialogs->ExitGameDialog();
        // Lets the opening finish, so the closing starts from a panel at full size.
        clock->advance(0.35);
        exit.clickCancel();
        exit.clickCancel(); // a second tap while it closes changes nothing
        QCOMPARE(events, QStringList{"click"});
        QVERIFY(exit.isVisible());
        // The click is immediate but the dialog stays visible for the 0.35 s of its closing. It is
        // checked just before that moment and just after it.
        clock->advance(0.35 - Eps);
        QVERIFY(exit.isVisible());
        clock->advance(2 * Eps);
        QVERIFY(!exit.isVisible());
        QCOMPARE(quits, 0);
    }

    void backKeyDuringExitCloseOpensItAgain()
    {
        dialogs->setActiveScene(QStringLiteral("_Login"));
        dialogs->backPressed();
        ExitGameDialogController &exit = dialogs->ExitGameDialog();
        clock->advance(0.35);
        exit.clickCancel();
        // The closing is 0.25 s old, with 0.1 s left. Opening again must cancel it; otherwise the
        // dialog would vanish during the wait of one second below.
        clock->advance(0.25);
        dialogs->backPressed();
        clock->advance(1.0);
        QVERIFY(exit.isVisible());
        QCOMPARE(exit.panel()->scale(), 1.0);
        QVERIFY(!exit.isClosing());
    }

    void hideExitGameDialogHidesAtOnce()
    {
        dialogs->backPressed();
        QVERIFY(dialogs->ExitGameDialog().isVisible());
        // Unlike clickCancel(), this skips the closing animation, so the dialog is hidden with no
        // clock step. The later check makes sure nothing brings it back.
        dialogs->HideExitGameDialog();
        QVERIFY(!dialogs->ExitGameDialog().isVisible());
        clock->advance(1.0);
        QVERIFY(!dialogs->ExitGameDialog().isVisible());
    }
};

QTEST_GUILESS_MAIN(TestFeedbackDialogs)
#include "tst_feedback_dialogs.moc"
