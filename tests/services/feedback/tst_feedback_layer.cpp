/*
 * Draws the QML FeedbackLayer in a real window over a plain backdrop and checks what appears.
 * Requests go to the manager and the toast controller, settle() moves the manual clock and grabs a
 * picture, and the tests then look up items by object name and count pixels that differ from the
 * backdrop. The pictures are also saved for a person to look at. One test taps a button to follow
 * input the other way, and the last one changes the language while everything is shown.
 */
#include "services/feedback/ApplicationDialogManager.h"
#include "services/feedback/ConfirmationDialogController.h"
#include "services/feedback/ExitGameDialogController.h"
#include "services/feedback/InfoDialogController.h"
#include "services/feedback/LoaderDialogController.h"
#include "services/feedback/ToastController.h"
#include "services/localization/LocalizationManager.h"
#include "support/ManualClock.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// The static plugin is referenced here so that the linker keeps it; without this the import of
// Ludo.Feedback in init() would not be found.
Q_IMPORT_QML_PLUGIN(Ludo_FeedbackPlugin)

using namespace ludo;

namespace {

// The window's clear colour and the reference for coverage(). Anything drawn in nearly this colour
// would count as not drawn.
const QColor Backdrop(0x3a, 0x3f, 0x44);

// Searches depth first through the visual tree rather than QObject children, and the root itself
// may match. Hidden items are found too, so callers check isVisible() themselves. The result is
// null when the name does not occur.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

// Gathers every match instead of stopping at the first, so a test can tell one toast from two. In
// Qt Quick isVisible() is also false when an ancestor is hidden.
QList<QQuickItem *> findVisibleItems(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (!root)
        return found;
    if (root->objectName() == name && root->isVisible())
        found << root;
    for (QQuickItem *child : root->childItems())
        found << findVisibleItems(child, name);
    return found;
}

// The visible texts drawn below root, in tree order.
QStringList visibleTexts(QQuickItem *root)
{
    QStringList texts;
    // A hidden item ends the walk for its whole branch, so texts of closed dialogs are left out.
    if (!root || !root->isVisible())
        return texts;
    // QQuickText is not a public class, so the item is recognised by class name and its text read
    // as a property.
    if (root->inherits("QQuickText"))
        texts << root->property("text").toString();
    for (QQuickItem *child : root->childItems())
        texts << visibleTexts(child);
    return texts;
}

// The item's rectangle in window coordinates with the scaling of its ancestors applied, widened
// outwards to whole pixels.
QRect sceneRect(QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
}

// Share of the pixels in rect that differ from the backdrop, and how many are near white (text).
struct Coverage
{
    // From 0 to 1; it stays 0 when the rectangle lies outside the picture.
    double drawn = 0;
    int light = 0;
};

// Item coordinates are used directly as pixel positions, which needs a device pixel ratio of 1.
Coverage coverage(const QImage &image, const QRect &rect)
{
    Coverage c;
    const QRect r = rect.intersected(image.rect());
    int total = 0, drawn = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor px = image.pixelColor(x, y);
            ++total;
            // The three channel differences are added up. With the backdrop at 58, 63, 68, a pixel
            // of 62, 67, 72 differs by 12 and does not count, while 63, 67, 72 differs by 13 and
            // does. This leaves room for small rounding in the rendering.
            if (qAbs(px.red() - Backdrop.red()) + qAbs(px.green() - Backdrop.green()) +
                    qAbs(px.blue() - Backdrop.blue()) > 12)
                ++drawn;
            if (px.red() > 215 && px.green() > 215 && px.blue() > 215)
                ++c.light;
        }
    c.drawn = total ? double(drawn) / total : 0;
    return c;
}

} // namespace

class TestFeedbackLayer : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::ManualClock> clock;
    std::unique_ptr<ApplicationDialogManager> dialogs;
    std::unique_ptr<ToastController> toast;
    std::unique_ptr<QQuickView> view;
    QQuickItem *layer = nullptr;
    QStringList events;

    // The order matters: the clock moves first, then items released by that step are deleted, then
    // pending events and bindings run, and only then is the window grabbed. Grabbing earlier could
    // show the state before the step.
    QImage settle(double seconds)
    {
        clock->advance(seconds);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return view->grabWindow();
    }

    void save(const QImage &image, const QString &name)
    {
        // The pictures go to the folder named in LUDO_TEST_OUTPUT, or beside the test program when
        // that is unset or empty.
        QString dir = qEnvironmentVariable("LUDO_TEST_OUTPUT");
        if (dir.isEmpty())
            dir = QCoreApplication::applicationDirPath();
        QDir().mkpath(dir);
        const QString path = QDir(dir).absoluteFilePath(name + QStringLiteral(".png"));
        // A failure here leaves only this helper; the calling test goes on but is still reported
        // as failed.
        QVERIFY2(image.save(path), qPrintable(path));
    }

private Q_SLOTS:
    void init()
    {
        clock = std::make_unique<test::ManualClock>();
        dialogs = std::make_unique<ApplicationDialogManager>();
        dialogs->setClickSound([this] { events << QStringLiteral("click"); });
        toast = std::make_unique<ToastController>();
        events.clear();

        view = std::make_unique<QQuickView>();
        view->setColor(Backdrop);
        view->resize(360, 640);
        // Through the module import, as the application loads it.
        QQmlComponent component(view->engine());
        component.setData("import QtQuick\nimport Ludo.Feedback\nFeedbackLayer { width: 360; height: 640 }", QUrl());
        QObject *created = component.create();
        QVERIFY2(created, qPrintable(component.errorString()));
        layer = qobject_cast<QQuickItem *>(created);
        QVERIFY(layer);
        // The parent item puts the layer into the window's scene; the QObject parent set next
        // makes the view its owner, so it is destroyed with the view.
        layer->setParentItem(view->contentItem());
        layer->setParent(view.get());
        // Handed over as plain QObject pointers, without ownership, so both controllers must
        // outlive the layer.
        layer->setProperty("dialogManager", QVariant::fromValue<QObject *>(dialogs.get()));
        layer->setProperty("toast", QVariant::fromValue<QObject *>(toast.get()));
        view->show();
        // The window has to be exposed before its contents are grabbed.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }
    void cleanup()
    {
        // The view goes first because the layer in it still points to the controllers. The raw
        // layer pointer is cleared since its item went with the view.
        view.reset();
        layer = nullptr;
        toast.reset();
        dialogs.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        clock.reset();
    }

    // The idle layer must leave every pixel as it was. The later checks for an empty picture after
    // hiding depend on the same result.
    void nothingShownDrawsNothing()
    {
        const QImage image = settle(0.1);
        QCOMPARE(coverage(image, image.rect()).drawn, 0.0);
    }

    void toastIsDrawnNearTheBottomAndReplaced()
    {
        toast->ShowToast(QStringLiteral("Disconnected from server!"), true);
        // The first toast is still making its entrance when the second replaces it.
        settle(0.1);
        toast->ShowToast(QStringLiteral("Please check internet connection!"), true);
        const QImage image = settle(0.5);

        const QList<QQuickItem *> shown = findVisibleItems(layer, QStringLiteral("toast"));
        QCOMPARE(shown.size(), 1);
        const QRect rect = sceneRect(shown.first());
        // The toast's middle must lie below 448 of the window's 640 pixels.
        QVERIFY(rect.center().y() > 640 * 0.7);
        QVERIFY(rect.width() > 150 && rect.width() <= 360);
        // The inset keeps the edges out of the count, and the limit of 0.95 leaves a little room
        // for the corners.
        const Coverage inside = coverage(image, rect.adjusted(6, 6, -6, -6));
        QVERIFY2(inside.drawn > 0.95, qPrintable(QString::number(inside.drawn)));
        QVERIFY2(inside.light > 30, "the toast text is drawn");
        // The rest of the screen stays as it was.
        QCOMPARE(coverage(image, QRect(0, 0, 360, 400)).drawn, 0.0);
        save(image, QStringLiteral("feedback_toast"));

        // The toast is now 0.5 + 3.5 = 4.0 s old, longer than its three seconds and the fade after
        // them.
        const QImage gone = settle(3.5);
        QCOMPARE(findVisibleItems(layer, QStringLiteral("toast")).size(), 0);
        QCOMPARE(coverage(gone, gone.rect()).drawn, 0.0);
    }

    void loaderCoversTheScreenWithLogoAndDots()
    {
        dialogs->setActiveScene(QStringLiteral("_Splash"));
        dialogs->ShowLoader(QStringLiteral("Connecting"));
        // The dots step at 0.3 and 0.6 s, so three are shown at 0.65 s.
        const QImage image = settle(0.65);
        QCOMPARE(dialogs->LoaderDialog().dots(), QStringLiteral("..."));

        QQuickItem *logo = findItem(layer, QStringLiteral("loaderLogo"));
        QVERIFY(logo && logo->isVisible());
        // Exactly 1.0 means that no pixel of the window still has the backdrop's colour.
        QCOMPARE(coverage(image, QRect(0, 0, 360, 640)).drawn, 1.0);
        const Coverage logoArea = coverage(image, sceneRect(logo));
        QVERIFY2(logoArea.light > 100, "the logo's name is drawn");
        save(image, QStringLiteral("feedback_loader"));

        // Away from the start-up screen the loader has no logo.
        dialogs->setActiveScene(QStringLiteral("_Lobby"));
        settle(0.1);
        QVERIFY(!logo->isVisible());
        save(view->grabWindow(), QStringLiteral("feedback_loader_lobby"));

        dialogs->HideLoader();
        const QImage hidden = settle(0.1);
        QCOMPARE(coverage(hidden, hidden.rect()).drawn, 0.0);
    }

    void confirmationDialogIsDrawnAndForwardsTaps()
    {
        bool confirmed = false;
        dialogs->ShowConfirmationDialog(QStringLiteral("Exit Game"),
                                        QStringLiteral("Do you really want to leave this table?"),
                                        QStringLiteral("Yes"), QStringLiteral("No"), [&] { confirmed = true; }, {});
        // Half a second is longer than the opening animation, so the card is measured at its final
        // size.
        const QImage image = settle(0.5);

        QQuickItem *dialog = findItem(layer, QStringLiteral("confirmationDialog"));
        QVERIFY(dialog && dialog->isVisible());
        QQuickItem *card = findItem(dialog, QStringLiteral("card"));
        QVERIFY(card);
        const QRect rect = sceneRect(card);
        // The card is centred in the window, whose width is 360; two pixels are allowed for
        // rounding.
        QVERIFY(qAbs(rect.center().x() - 180) <= 2);
        QVERIFY(rect.width() > 250 && rect.height() > 120);
        const Coverage inside = coverage(image, rect.adjusted(10, 10, -10, -10));
        QCOMPARE(inside.drawn, 1.0);
        QVERIFY2(inside.light > 200, "the question and button texts are drawn");
        save(image, QStringLiteral("feedback_confirmation"));

        QQuickItem *confirm = findItem(dialog, QStringLiteral("confirmationConfirmButton"));
        QVERIFY(confirm);
        // The tap goes through the window like a real one, so it tests the button's place and its
        // link to the controller. The action has run by the time the call returns.
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, sceneRect(confirm).center());
        QVERIFY(confirmed);
        QCOMPARE(events, QStringList{"click"});
        QVERIFY(!dialogs->ConfirmationDialog().isVisible());
        const QImage closed = settle(0.1);
        QCOMPARE(coverage(closed, closed.rect()).drawn, 0.0);
    }

    void infoExitAndDataLoaderAreDrawn()
    {
        dialogs->ShowInfoDialog(QStringLiteral("Maintenance"),
                                QStringLiteral("We are upgrading the tables. Please come back soon."),
                                QStringLiteral("OK"), {}, QString(), true);
        QImage image = settle(0.5);
        QQuickItem *info = findItem(layer, QStringLiteral("infoDialog"));
        QVERIFY(info && info->isVisible());
        QVERIFY(coverage(image, sceneRect(findItem(info, QStringLiteral("card"))).adjusted(10, 10, -10, -10)).drawn == 1.0);
        save(image, QStringLiteral("feedback_info"));
        // This dialog hides at once, so it cannot appear in the next picture.
        dialogs->HideInfoDialog();

        dialogs->backPressed();
        image = settle(0.5);
        QQuickItem *exit = findItem(layer, QStringLiteral("exitGameDialog"));
        QVERIFY(exit && exit->isVisible());
        save(image, QStringLiteral("feedback_exit"));
        // Mid-close: smaller card and a fading picture.
        dialogs->ExitGameDialog().clickCancel();
        // The closing takes 0.35 s: at 0.25 s it is still under way, and 0.2 s later it is over.
        image = settle(0.25);
        save(image, QStringLiteral("feedback_exit_closing"));
        settle(0.2);
        QVERIFY(!exit->isVisible());

        dialogs->ShowDataLoader();
        image = settle(0.3);
        QVERIFY(findItem(layer, QStringLiteral("dataLoader"))->isVisible());
        QCOMPARE(coverage(image, image.rect()).drawn, 1.0);
        save(image, QStringLiteral("feedback_data_loader"));
    }

    // The fixed texts of the dialogs, loader and toast read in the current language and follow
    // a change while they are shown; a text from outside stays as it came.
    void textsFollowTheLanguage()
    {
        // Nothing here passes this object to the layer or the manager; creating it and setting its
        // language is enough for the texts to change.
        LocalizationManager localization;
        localization.setLanguage(QStringLiteral("hi"));
        dialogs->backPressed();
        dialogs->ShowLoader(QStringLiteral("Connecting"));
        // Without auto-hide the toast is still there for both readings.
        toast->ShowToast(QStringLiteral("Please check internet connection!"), false);
        dialogs->ShowInfoDialog(QStringLiteral("Maintenance"), QStringLiteral("Table 12 is full"),
                                QStringLiteral("OK"), {}, QString(), true);
        QImage image = settle(0.5);
        const QStringList hindi = visibleTexts(layer);
        // All four overlays are up together, so one reading covers them. "Table 12 is full" is the
        // text from outside and must appear unchanged among the translated ones.
        for (const QString &expected : {QStringLiteral("खेल से बाहर निकलें"), QStringLiteral("क्या आप सच में खेल से बाहर निकलना चाहते हैं?"),
                                        QStringLiteral("बाहर निकलें"), QStringLiteral("रुकें"), QStringLiteral("जुड़ रहा है"),
                                        QStringLiteral("कृपया अपना इंटरनेट कनेक्शन जाँचें!"), QStringLiteral("रखरखाव"),
                                        QStringLiteral("Table 12 is full"), QStringLiteral("ठीक है")})
            QVERIFY2(hindi.contains(expected), qPrintable(hindi.join(u'|')));
        save(image, QStringLiteral("feedback_hindi"));

        localization.setLanguage(QStringLiteral("en"));
        // No time passes; this only lets the language change reach the items. Nothing is shown
        // again, so the English texts must come from the same open dialogs.
        settle(0);
        const QStringList english = visibleTexts(layer);
        for (const QString &expected : {QStringLiteral("Exit Game"), QStringLiteral("Stay"), QStringLiteral("Connecting"),
                                        QStringLiteral("Please check internet connection!"), QStringLiteral("OK")})
            QVERIFY2(english.contains(expected), qPrintable(english.join(u'|')));
    }
};

// This test opens a window, so it needs a GUI application object and not just a core one.
QTEST_MAIN(TestFeedbackLayer)
#include "tst_feedback_layer.moc"
