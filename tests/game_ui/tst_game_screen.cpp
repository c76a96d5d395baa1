// The game table screen over real game components on the manual clock: what it draws at the start,
// in the middle of a game and at the end, at a small and a large phone size, and that taps on the
// drawn die and pawns reach the components. Screenshots go to $LUDO_TEST_OUTPUT/game_ui.
#include "game/pieces/Cell.h"
#include "game/pieces/DiceController.h"
#include "game/pieces/HomePanel.h"
#include "game/pieces/Pawn.h"
#include "game/table/GameMenuController.h"
#include "game/table/GameStartController.h"
#include "game/table/GameWinDialogController.h"
#include "game/table/LGameController.h"
#include "game/table/LocalTable.h"
#include "game/table/LPlayerController.h"
#include "platform/Scheduler.h"
#include "rules/Board.h"
#include "services/localization/LocalizationManager.h"
#include "services/text/TextPalette.h"
#include "support/Contrast.h"
#include "support/ManualClock.h"
#include "support/SceneItems.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSet>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

Q_IMPORT_QML_PLUGIN(Ludo_GamePlugin)

using namespace ludo;
using namespace ludo::test;

namespace {

const QString MyUserId = QStringLiteral("me");
const QUrl ScreenUrl(QStringLiteral("qrc:/Ludo/Game/GameScreen.qml"));

bool near(QColor a, QColor b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

QString describe(QColor c)
{
    return c.name();
}

// Distinct colours in a rectangle, sampled on a grid: a drawn panel has many, a blank one few.
int distinctColours(const QImage &image, QRect rect)
{
    QSet<QRgb> colours;
    const QRect r = rect.intersected(image.rect());
    const int step = qMax(1, r.width() / 80);
    for (int y = r.top(); y <= r.bottom(); y += step) {
        for (int x = r.left(); x <= r.right(); x += step)
            colours.insert(image.pixel(x, y) | 0xFF000000u);
    }
    return int(colours.size());
}

// Screen direction of an entry arrow as the cells record it.
QPointF arrowDirection(Arrow arrow)
{
    switch (arrow) {
    case Arrow::Up:
        return {0, -1};
    case Arrow::Down:
        return {0, 1};
    case Arrow::Left:
        return {-1, 0};
    case Arrow::Right:
        return {1, 0};
    case Arrow::None:
        break;
    }
    return {};
}

// A local table on its own component set, opened as the lobby's dialogs would open it.
std::unique_ptr<LGameController> openTable(GameType type, PinColor color, int players = 4)
{
    const LocalTableRecords records = buildLocalTable(type, players, color, MyUserId);
    LGameController::Options options;
    options.seed = 20240611;
    auto game = std::make_unique<LGameController>(options);
    game->OpenLocal(records.table, records.players, MyUserId);
    return game;
}

LPlayerController *currentSeat(const LGameController &game)
{
    return game.currentTurnPos() >= 0 ? game.GetPlayer(game.currentTurnUserId(), game.currentTurnPos()) : nullptr;
}

Pawn *firstOfferedPawn(const LGameController &game)
{
    for (Pawn *pawn : game.Pawns()) {
        if (pawn->IsEnable() && pawn->IsInteractable())
            return pawn;
    }
    return nullptr;
}

} // namespace

class tst_GameScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void startOfGame_data();
    void startOfGame();
    void emptySeatsLeaveTheCentreClear_data();
    void emptySeatsLeaveTheCentreClear();
    void boardOrientation_data();
    void boardOrientation();
    void tapsReachTheComponents();
    void midGame_data();
    void midGame();
    void winDialog_data();
    void winDialog();
    void winDialogInHindi_data();
    void winDialogInHindi();
    void winDialogOnline_data();
    void winDialogOnline();
    void winDialogFairDice_data();
    void winDialogFairDice();
    void seatAndCornerDisplays_data();
    void seatAndCornerDisplays();
    void menuAndExitQuestion_data();
    void menuAndExitQuestion();
    void viewsNameTheVocabulary_data();
    void viewsNameTheVocabulary();

private:
    // Plays the table on the manual clock (people tap the first thing offered) until done() holds;
    // false when it does not within maxSeconds of virtual time.
    bool playUntil(LGameController &game, const std::function<bool()> &done, double maxSeconds = 4000);
    std::unique_ptr<QQuickView> showScreen(LGameController *game, QSize size);
    void save(QQuickView &view, const QString &name, QImage *out = nullptr);
    // The screen colour the picture draws the band of the yard at a corner with.
    QColor yardColour(const QImage &image, QQuickItem *root, int corner);
    QPointF pawnFoot(QQuickItem *pawnItem);
    // The window as the turned picture alone draws it: pawns, cell overlays and the countdown hidden.
    QImage grabPicture(QQuickView &view);
    // The window with the named items hidden.
    QImage grabWithout(QQuickView &view, const QStringList &names);
    // The picture's square (a turned one, whatever cell it was painted for) drawn under a scene point.
    QQuickItem *pictureSquareUnder(QQuickItem *root, QPointF scenePoint);
    // Where a component cell stands on the screen.
    QPointF cellOnScreen(QQuickItem *root, Cell *cell);

    Scheduler *m_scheduler = nullptr;
};

void tst_GameScreen::initTestCase()
{
    m_scheduler = new test::ManualClock(this);
}

void tst_GameScreen::cleanup()
{
    // Views and tables of the test just run are gone before the next one builds its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool tst_GameScreen::playUntil(LGameController &game, const std::function<bool()> &done, double maxSeconds)
{
    const double end = m_scheduler->now() + maxSeconds;
    while (m_scheduler->now() < end) {
        if (done())
            return true;
        if (LPlayerController *seat = currentSeat(game); seat && !seat->IsBot()) {
            if (game.awaitingRoll())
                game.tapDice();
            else if (Pawn *pawn = game.awaitingPawn() ? firstOfferedPawn(game) : nullptr)
                pawn->tap();
        }
        m_scheduler->advance(0.05);
    }
    return done();
}

std::unique_ptr<QQuickView> tst_GameScreen::showScreen(LGameController *game, QSize size)
{
    auto view = std::make_unique<QQuickView>();
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->setInitialProperties({{QStringLiteral("game"), QVariant::fromValue<QObject *>(game)}});
    view->resize(size);
    view->setSource(ScreenUrl);
    if (view->status() != QQuickView::Ready) {
        for (const QQmlError &error : view->errors())
            qWarning() << error.toString();
        return nullptr;
    }
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    return view;
}

void tst_GameScreen::save(QQuickView &view, const QString &name, QImage *out)
{
    const QImage image = view.grabWindow();
    const QString file = QStringLiteral("%1/%2_%3x%4.png").arg(screenshotDir(QStringLiteral("game_ui")), name).arg(view.width()).arg(view.height());
    QVERIFY2(image.save(file), qPrintable(file));
    if (out)
        *out = image;
}

QColor tst_GameScreen::yardColour(const QImage &image, QQuickItem *root, int corner)
{
    // The corner's place is the components' (it never turns); the colour is whatever the turned
    // picture paints there. Middle of the yard's outer side band, half a square in from the edge
    // (names are written on the top and bottom bands).
    QQuickItem *place = findItem(root, QStringLiteral("corner%1").arg(corner));
    if (!place)
        return {};
    const bool left = corner == 0 || corner == 3;
    const QPointF at = place->mapToScene(QPointF(left ? place->width() / 12 : place->width() * 11 / 12, place->height() / 2));
    return image.pixelColor(at.toPoint());
}

QImage tst_GameScreen::grabPicture(QQuickView &view)
{
    return grabWithout(view, {QStringLiteral("pawnLayer"), QStringLiteral("boardOverlay"),
                              QStringLiteral("startCountdown")});
}

QImage tst_GameScreen::grabWithout(QQuickView &view, const QStringList &names)
{
    QList<QQuickItem *> hidden;
    for (const QString &name : names) {
        QQuickItem *item = findItem(view.rootObject(), name);
        if (item && item->isVisible())
            hidden.append(item);
    }
    for (QQuickItem *item : std::as_const(hidden))
        item->setVisible(false);
    const QImage image = view.grabWindow();
    for (QQuickItem *item : std::as_const(hidden))
        item->setVisible(true);
    return image;
}

QQuickItem *tst_GameScreen::pictureSquareUnder(QQuickItem *root, QPointF scenePoint)
{
    for (int id = 0; id < rules::Board::CellCount; ++id) {
        QQuickItem *square = findItem(root, QStringLiteral("square%1").arg(id));
        if (square && square->isVisible() && sceneRect(square).contains(scenePoint))
            return square;
    }
    return nullptr;
}

QPointF tst_GameScreen::cellOnScreen(QQuickItem *root, Cell *cell)
{
    QQuickItem *overlay = findItem(root, QStringLiteral("cellOverlay%1").arg(cell->Id()));
    return overlay ? overlay->mapToScene(QPointF()) : QPointF(-1, -1);
}

QPointF tst_GameScreen::pawnFoot(QQuickItem *pawnItem)
{
    // The view stands the figure so that its foot is the pawn's world position.
    return QPointF(pawnItem->property("footX").toReal(), pawnItem->property("footY").toReal());
}

void tst_GameScreen::startOfGame_data()
{
    QTest::addColumn<GameType>("type");
    QTest::addColumn<PinColor>("color");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("name");

    QTest::newRow("computer red small") << GameType::COMPUTER << PinColor::red << QSize(360, 640) << "start_computer_red";
    QTest::newRow("computer red large") << GameType::COMPUTER << PinColor::red << QSize(1080, 1920) << "start_computer_red";
    QTest::newRow("computer green small") << GameType::COMPUTER << PinColor::green << QSize(360, 640) << "start_computer_green";
    QTest::newRow("computer blue small") << GameType::COMPUTER << PinColor::blue << QSize(360, 640) << "start_computer_blue";
    QTest::newRow("computer yellow large") << GameType::COMPUTER << PinColor::yellow << QSize(1080, 1920) << "start_computer_yellow";
    QTest::newRow("pass and play small") << GameType::LOCAL << PinColor::red << QSize(360, 640) << "start_local";
    QTest::newRow("pass and play large") << GameType::LOCAL << PinColor::red << QSize(1080, 1920) << "start_local";
}

void tst_GameScreen::startOfGame()
{
    QFETCH(GameType, type);
    QFETCH(PinColor, color);
    QFETCH(QSize, size);
    QFETCH(QString, name);

    auto game = openTable(type, color);
    // Into the countdown: the players are seated and their pawns are home.
    QVERIFY(playUntil(*game, [&] { return game->gameStartController()->isVisible(); }, 5));
    m_scheduler->advance(0.2);
    QCOMPARE(game->gameStartController()->number(), 3);
    QCOMPARE(game->boardAngle(), double(rules::boardAngle(color)));

    auto view = showScreen(game.get(), size);
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    QImage image;
    save(*view, name, &image);
    if (QTest::currentTestFailed())
        return;

    QQuickItem *board = findItem(root, QStringLiteral("board"));
    QVERIFY(board);
    const QRectF boardRect = sceneRect(board);
    QVERIFY(QRectF(QPointF(0, 0), QSizeF(size)).contains(boardRect));
    QVERIFY(boardRect.width() > size.width() * 0.9);

    // Each corner's yard is drawn in the colour the table gave that corner, which the turned
    // picture brings under it.
    const QStringList colours = game->boardColors();
    QCOMPARE(QColor(colours.first()), QColor::fromRgba(colorOf(color)));
    for (int corner = 0; corner < 4; ++corner) {
        QCOMPARE(game->GetHomePanel(corner)->backgroundOpacity(), 0.0); // no turn blinks yet
        const QColor drawn = yardColour(image, root, corner);
        QVERIFY2(near(drawn, QColor(colours[corner]), 40),
                 qPrintable(QStringLiteral("corner %1 drawn %2, expected %3").arg(corner).arg(describe(drawn), colours[corner])));
        // The name sits on a plate in the palette's colours: its ink reads against the plate as
        // it is drawn.
        QQuickItem *plate = findItem(root, QStringLiteral("cornerNamePlate%1").arg(corner));
        QQuickItem *name = findItem(root, QStringLiteral("cornerName%1").arg(corner));
        QVERIFY(plate && name && isShown(name));
        QCOMPARE(name->property("text").toString(), game->GetHomePanel(corner)->playerName());
        const palette::Swatch swatch = palette::corner(game->GetHomePanel(corner)->homeColor());
        const QColor ink = name->property("color").value<QColor>();
        QCOMPARE(ink, QColor::fromRgba(swatch.ink));
        const QPointF behind = plate->mapToScene(QPointF(plate->height() * 0.18, plate->height() * 0.5));
        const QColor plateDrawn = image.pixelColor(behind.toPoint());
        QVERIFY2(near(plateDrawn, QColor::fromRgba(swatch.top), 6), qPrintable(describe(plateDrawn)));
        QVERIFY(test::contrastRatio(ink.rgba(), plateDrawn.rgba()) >= test::MinimumTextContrast);
    }

    for (LPlayerController *seat : game->GetPlayers()) {
        // The seat is drawn beside its corner: on the same side, above or below the board.
        QQuickItem *seatItem = findItem(root, QStringLiteral("seat%1").arg(seat->Position()));
        QVERIFY(seatItem);
        QVERIFY(isShown(seatItem));
        const QPointF seatCentre = sceneCentre(seatItem);
        const QPointF yardCentre = sceneCentre(findItem(root, QStringLiteral("corner%1").arg(seat->HomePosition())));
        QCOMPARE(seatCentre.x() < boardRect.center().x(), yardCentre.x() < boardRect.center().x());
        if (yardCentre.y() < boardRect.center().y())
            QVERIFY(seatCentre.y() < boardRect.top());
        else
            QVERIFY(seatCentre.y() > boardRect.bottom());
        QVERIFY(QRectF(QPointF(0, 0), QSizeF(size)).contains(sceneRect(seatItem)));
        // Its name text and its die are shown.
        QQuickItem *nameItem = findItem(seatItem, QStringLiteral("seatName"));
        QVERIFY(nameItem && isShown(nameItem));
        QCOMPARE(nameItem->property("text").toString(), seat->nameText());
        QVERIFY(isShown(findItem(seatItem, QStringLiteral("dicePanel"))));
        // Pass-and-play turns the profiles of the players across the device.
        QCOMPARE(findItem(seatItem, QStringLiteral("profile"))->rotation(), seat->profileRotation());
        // The face is a disc in the seat's colour, its initials in the ink that reads on it.
        QQuickItem *initials = findItem(seatItem, QStringLiteral("avatarInitials"));
        QVERIFY(initials && isShown(initials));
        const palette::Swatch plate = palette::corner(seat->PlayerColor());
        QCOMPARE(initials->property("color").value<QColor>(), QColor::fromRgba(plate.ink));
        QQuickItem *disc = initials->parentItem();
        const QPointF belowInitials = disc->mapToScene(QPointF(disc->width() / 2, disc->height() * 0.82));
        const QColor discDrawn = image.pixelColor(belowInitials.toPoint());
        QVERIFY2(near(discDrawn, QColor::fromRgba(plate.top), 6), qPrintable(describe(discDrawn)));

        // Its pawns wait in the yard and are drawn in the seat's colour.
        const QRectF yardRect = sceneRect(findItem(root, QStringLiteral("corner%1").arg(seat->HomePosition())));
        for (Pawn *pawn : seat->Pawns()) {
            QCOMPARE(pawn->Position(), -1);
            QQuickItem *pawnItem = findItem(root, QStringLiteral("pawn_%1_%2").arg(pawn->seat()).arg(pawn->ID()));
            QVERIFY(pawnItem && isShown(pawnItem));
            const QPointF foot = pawnItem->parentItem()->mapToScene(pawnFoot(pawnItem));
            QVERIFY2(yardRect.contains(foot), qPrintable(QStringLiteral("pawn %1/%2 at %3,%4 outside %5,%6 %7x%8")
                                                             .arg(pawn->seat()).arg(pawn->ID()).arg(foot.x()).arg(foot.y())
                                                             .arg(yardRect.x()).arg(yardRect.y()).arg(yardRect.width()).arg(yardRect.height())));
            const QPointF body = pawnItem->mapToScene(QPointF(pawnItem->width() * 0.5, pawnItem->height() * 0.62));
            QVERIFY2(near(image.pixelColor(body.toPoint()), QColor(pawn->colorHex()), 70),
                     qPrintable(describe(image.pixelColor(body.toPoint()))));
        }
    }
    // The countdown is up over the board.
    QQuickItem *countdown = findItem(root, QStringLiteral("startCountdown"));
    QVERIFY(isShown(countdown));
    QQuickItem *number = findItem(countdown, QStringLiteral("countdownNumber"));
    QVERIFY(isShown(number));
    QVERIFY(boardRect.contains(sceneCentre(number)));
}

void tst_GameScreen::emptySeatsLeaveTheCentreClear_data()
{
    QTest::addColumn<GameType>("type");
    QTest::addColumn<int>("players");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("name");

    QTest::newRow("computer 2 small") << GameType::COMPUTER << 2 << QSize(360, 640) << "start_computer_2";
    QTest::newRow("computer 2 large") << GameType::COMPUTER << 2 << QSize(1080, 1920) << "start_computer_2";
    QTest::newRow("pass and play 2 small") << GameType::LOCAL << 2 << QSize(360, 640) << "start_local_2";
    QTest::newRow("pass and play 3 small") << GameType::LOCAL << 3 << QSize(360, 640) << "start_local_3";
    QTest::newRow("pass and play 3 large") << GameType::LOCAL << 3 << QSize(1080, 1920) << "start_local_3";
}

// Tables of two and three players leave seats empty. Their pawns are not drawn anywhere, in
// particular not stacked on the win box in the middle of the board, where they would stand before
// their seat ever set them home.
void tst_GameScreen::emptySeatsLeaveTheCentreClear()
{
    QFETCH(GameType, type);
    QFETCH(int, players);
    QFETCH(QSize, size);
    QFETCH(QString, name);

    auto game = openTable(type, PinColor::red, players);
    QVERIFY(playUntil(*game, [&] { return game->gameStartController()->isVisible(); }, 5));
    m_scheduler->advance(0.2);
    QCOMPARE(game->GetPlayers().size(), players);
    auto view = showScreen(game.get(), size);
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    save(*view, name);
    if (QTest::currentTestFailed())
        return;

    QList<int> seated;
    for (LPlayerController *seat : game->GetPlayers())
        seated.append(seat->Position());
    for (Pawn *pawn : game->Pawns()) {
        QQuickItem *item = findItem(root, QStringLiteral("pawn_%1_%2").arg(pawn->seat()).arg(pawn->ID()));
        QVERIFY(item);
        QCOMPARE(isShown(item), seated.contains(pawn->seat()));
    }

    // With the countdown out of the way, the centre is drawn exactly as the picture alone draws it.
    const QRectF board = sceneRect(findItem(root, QStringLiteral("board")));
    const qreal cell = board.width() / rules::GridSize;
    const QRect centre =
        QRectF(board.center() - QPointF(1.5, 1.5) * cell, QSizeF(3, 3) * cell).toAlignedRect();
    const QImage drawn = grabWithout(*view, {QStringLiteral("startCountdown")});
    const QImage picture =
        grabWithout(*view, {QStringLiteral("startCountdown"), QStringLiteral("pawnLayer")});
    QCOMPARE(differingPixels(drawn, picture, centre), 0);
    // The same comparison does see pawns: those waiting in a seated player's yard.
    const QRect myYard = sceneRect(findItem(root, QStringLiteral("corner0"))).toAlignedRect();
    QVERIFY(differingPixels(drawn, picture, myYard) > 0);
    // And what it sees in the centre is the win box: each triangle in the colour of the home
    // column that leads into it.
    const QStringList colours = game->boardColors();
    for (int corner = 0; corner < 4; ++corner) {
        const QPointF column = cellOnScreen(root, game->GetPath(corner).at(rules::PathLength - 2));
        const QPointF towards = (column - board.center()) / QLineF(board.center(), column).length();
        const QPoint sample = (board.center() + towards * cell * 0.9).toPoint();
        QVERIFY2(near(drawn.pixelColor(sample), QColor(colours[corner]), 60),
                 qPrintable(QStringLiteral("corner %1 triangle drawn %2, expected %3")
                                .arg(corner).arg(describe(drawn.pixelColor(sample)), colours[corner])));
    }
}

void tst_GameScreen::boardOrientation_data()
{
    QTest::addColumn<PinColor>("color");
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QSize>("size");

    QTest::newRow("red") << PinColor::red << "#BC1419" << QSize(360, 640);
    QTest::newRow("green") << PinColor::green << "#039543" << QSize(360, 640);
    QTest::newRow("yellow") << PinColor::yellow << "#F4D000" << QSize(360, 640);
    QTest::newRow("blue") << PinColor::blue << "#0F95E4" << QSize(360, 640);
    QTest::newRow("blue large") << PinColor::blue << "#0F95E4" << QSize(1080, 1920);
}

// Whatever colour the local player picks, the board looks the same way round to them: their seat and
// their yard at the bottom-left (corner 0 of the components, which never turns), every corner painted
// in its own players' colour, and the pawns on the squares the turned picture draws for them.
void tst_GameScreen::boardOrientation()
{
    QFETCH(PinColor, color);
    QFETCH(QString, hex);
    QFETCH(QSize, size);
    const QString colourName = QString::fromLatin1(QMetaEnum::fromType<PinColor>().valueToKey(int(color)));

    auto game = openTable(GameType::COMPUTER, color);
    QVERIFY(playUntil(*game, [&] { return game->gameStartController()->isVisible(); }, 5));
    m_scheduler->advance(0.2);
    auto view = showScreen(game.get(), size);
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    QImage shown;
    save(*view, QStringLiteral("orientation_%1").arg(colourName), &shown);
    const QImage picture = grabPicture(*view);
    if (QTest::currentTestFailed())
        return;
    const QRectF boardRect = sceneRect(findItem(root, QStringLiteral("board")));
    const qreal cellPixels = boardRect.width() / rules::GridSize;

    // (a) The local seat sits at the bottom-left, beside the bottom-left corner.
    LPlayerController *me = game->GetMePlayer();
    QVERIFY(me);
    QCOMPARE(me->HomePosition(), 0);
    QCOMPARE(me->nameText(), QStringLiteral("You"));
    const QPointF mySeat = sceneCentre(findItem(root, QStringLiteral("seat%1").arg(me->Position())));
    QVERIFY(mySeat.x() < boardRect.center().x());
    QVERIFY(mySeat.y() > boardRect.bottom());
    const QRectF myCorner = sceneRect(findItem(root, QStringLiteral("corner0")));
    QVERIFY(myCorner.center().x() < boardRect.center().x() && myCorner.center().y() > boardRect.center().y());

    // (b) The yard drawn there has the local colour.
    QVERIFY2(near(yardColour(picture, root, 0), QColor(hex), 40), qPrintable(describe(yardColour(picture, root, 0))));

    // (c) Every corner's yard has the colour of the seat beside it and of the pawns waiting in it.
    for (LPlayerController *seat : game->GetPlayers()) {
        const int corner = seat->HomePosition();
        const QColor yard = yardColour(picture, root, corner);
        QVERIFY2(near(yard, QColor(seat->colorHex()), 40),
                 qPrintable(QStringLiteral("corner %1 drawn %2, seat %3").arg(corner).arg(describe(yard), seat->colorHex())));
        QCOMPARE(game->GetHomePanel(corner)->colorHex(), seat->colorHex());
        const QRectF yardRect = sceneRect(findItem(root, QStringLiteral("corner%1").arg(corner)));
        for (Pawn *pawn : seat->Pawns()) {
            QCOMPARE(pawn->colorHex(), seat->colorHex());
            QQuickItem *pawnItem = findItem(root, QStringLiteral("pawn_%1_%2").arg(pawn->seat()).arg(pawn->ID()));
            QVERIFY(pawnItem);
            QVERIFY(yardRect.contains(pawnItem->parentItem()->mapToScene(pawnFoot(pawnItem))));
            const QPointF body = pawnItem->mapToScene(QPointF(pawnItem->width() * 0.5, pawnItem->height() * 0.62));
            QVERIFY(near(shown.pixelColor(body.toPoint()), QColor(seat->colorHex()), 70));
        }
    }

    // (e) The home column and win box each corner's pawns walk into are painted in its colour.
    const QStringList colours = game->boardColors();
    for (int corner = 0; corner < 4; ++corner) {
        const QList<Cell *> path = game->GetPath(corner);
        QCOMPARE(path.size(), rules::PathLength);
        for (int index = rules::PathLength - rules::HomeColumnLength - 1; index < rules::PathLength; ++index) {
            const QColor drawn = picture.pixelColor(cellOnScreen(root, path[index]).toPoint());
            QVERIFY2(near(drawn, QColor(colours[corner]), 40),
                     qPrintable(QStringLiteral("corner %1 path index %2 drawn %3, expected %4")
                                    .arg(corner).arg(index).arg(describe(drawn), colours[corner])));
        }
    }

    // Every square the components use lies on a drawn square marked as it is: the same kind,
    // safe star, colour and entry arrow pointing the same way on the screen.
    for (Cell *cell : game->cellList()) {
        if (cell->Type() == CellType::WinBox)
            continue;
        const QPointF at = cellOnScreen(root, cell);
        QQuickItem *square = pictureSquareUnder(root, at);
        QVERIFY2(square, qPrintable(QStringLiteral("no square under cell %1").arg(cell->Id())));
        QVERIFY(QLineF(sceneCentre(square), at).length() < cellPixels * 0.1);
        const QVariantMap drawn = square->property("modelData").toMap();
        const QString what = QStringLiteral("cell %1 drawn as %2").arg(cell->Id()).arg(drawn.value(QStringLiteral("id")).toInt());
        QVERIFY2(drawn.value(QStringLiteral("type")).toInt() == int(cell->Type()), qPrintable(what));
        QVERIFY2(drawn.value(QStringLiteral("isSafe")).toBool() == cell->IsSafe(), qPrintable(what));
        QVERIFY2(drawn.value(QStringLiteral("isColored")).toBool() == cell->IsColored(), qPrintable(what));
        if (cell->IsColored())
            QCOMPARE(square->property("color").value<QColor>(), QColor(colours[cell->HomeId()]));
        QQuickItem *arrow = findItem(square, QStringLiteral("arrowMark"));
        QVERIFY(arrow);
        QCOMPARE(arrow->isVisible(), cell->arrow() != Arrow::None);
        if (cell->arrow() != Arrow::None) {
            // The mark is drawn pointing along its own x axis.
            const QPointF c(arrow->width() / 2, arrow->height() / 2);
            const QPointF pointing = arrow->mapToScene(c + QPointF(1, 0)) - arrow->mapToScene(c);
            QVERIFY2(QLineF(QPointF(), pointing - arrowDirection(cell->arrow())).length() < 0.01, qPrintable(what));
        }
    }

    // (d) Mid-game, a pawn alone on a plain ring square stands on that square as the picture
    // draws it: under it is the square, not the table.
    m_scheduler->advance(3.0);
    Pawn *onRing = nullptr;
    Cell *under = nullptr;
    const bool reached = playUntil(*game, [&] {
        if (std::any_of(game->Pawns().begin(), game->Pawns().end(), [](Pawn *p) { return p->isMoving(); }))
            return false;
        for (Pawn *pawn : game->Pawns()) {
            Cell *cell = pawn->Position() > 0 && pawn->Position() < rules::RingLength - 1 ? game->cell(pawn->CellId()) : nullptr;
            if (cell && cell->PawnCount() == 1 && !cell->IsSafe() && cell->arrow() == Arrow::None) {
                onRing = pawn;
                under = cell;
                return true;
            }
        }
        return false;
    });
    QVERIFY(reached);
    QQuickItem *pawnItem = findItem(root, QStringLiteral("pawn_%1_%2").arg(onRing->seat()).arg(onRing->ID()));
    QVERIFY(pawnItem && isShown(pawnItem));
    save(*view, QStringLiteral("orientation_%1_ring").arg(colourName));
    const QPointF foot = pawnItem->parentItem()->mapToScene(pawnFoot(pawnItem));
    QVERIFY(QLineF(foot, cellOnScreen(root, under)).length() < cellPixels * 0.05);
    const QImage board = grabPicture(*view);
    const QColor table = board.pixelColor(2, board.height() - 2);
    const QColor floor = board.pixelColor(foot.toPoint());
    QVERIFY2(!near(floor, table, 40), qPrintable(describe(floor)));
    const QColor expected = under->IsColored() ? QColor(colours[under->HomeId()]) : QColor(QStringLiteral("#fffdf8"));
    QVERIFY2(near(floor, expected, 40), qPrintable(QStringLiteral("%1 under the pawn on cell %2, expected %3")
                                                        .arg(describe(floor)).arg(under->Id()).arg(describe(expected))));
}

void tst_GameScreen::tapsReachTheComponents()
{
    auto game = openTable(GameType::COMPUTER, PinColor::red);
    auto view = showScreen(game.get(), QSize(360, 640));
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    QVERIFY(playUntil(*game, [&] { return game->GetMePlayer() != nullptr; }, 5));
    LPlayerController *me = game->GetMePlayer();
    QQuickItem *mySeat = findItem(root, QStringLiteral("seat%1").arg(me->Position()));
    QVERIFY(mySeat);

    // The first turn is the local player's: the hand points at the die, and a tap on the drawn
    // die rolls it.
    QVERIFY(playUntil(*game, [&] { return game->awaitingRoll() && currentSeat(*game) == me; }, 10));
    QVERIFY(isShown(findItem(mySeat, QStringLiteral("handPointer"))));
    QVERIFY(isShown(findItem(mySeat, QStringLiteral("turnHighlight"))));
    QQuickItem *dice = findItem(mySeat, QStringLiteral("dice"));
    QVERIFY(dice);
    m_scheduler->advance(3.0); // the countdown's words are gone
    save(*view, QStringLiteral("my_turn"));
    QSignalSpy rolled(me->diceController(), &DiceController::rolled);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, sceneCentre(dice).toPoint());
    QVERIFY(me->diceController()->isRolling());
    m_scheduler->advance(DiceController::RollDuration + 0.05);
    QCOMPARE(rolled.count(), 1);
    QVERIFY(!game->awaitingRoll());
    save(*view, QStringLiteral("my_turn_rolling"));

    // Play on, tapping the drawn die each time, until pawns are offered to the local player; a tap
    // on a drawn pawn then moves that pawn.
    const bool offered = [&] {
        const double end = m_scheduler->now() + 1500;
        while (m_scheduler->now() < end) {
            if (game->awaitingPawn() && currentSeat(*game) == me)
                return true;
            if (game->awaitingRoll() && currentSeat(*game) == me)
                QTest::mouseClick(view.get(), Qt::LeftButton, {}, sceneCentre(dice).toPoint());
            m_scheduler->advance(0.05);
        }
        return false;
    }();
    QVERIFY(offered);
    Pawn *pawn = firstOfferedPawn(*game);
    QVERIFY(pawn);
    QQuickItem *pawnItem = findItem(root, QStringLiteral("pawn_%1_%2").arg(pawn->seat()).arg(pawn->ID()));
    QVERIFY(pawnItem);
    QVERIFY(isShown(findItem(pawnItem, QStringLiteral("pawnRing"))));
    save(*view, QStringLiteral("pawns_offered"));
    QSignalSpy moveStarted(game.get(), &LGameController::moveStarted);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, pawnItem->mapToScene(QPointF(pawnItem->width() / 2, pawnItem->height() * 0.6)).toPoint());
    QCOMPARE(moveStarted.count(), 1);
    QCOMPARE(moveStarted.first().at(1).toInt(), pawn->ID());
    QVERIFY(!game->awaitingPawn());
    QVERIFY(!isShown(findItem(pawnItem, QStringLiteral("pawnRing"))));
}

void tst_GameScreen::midGame_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("small") << QSize(360, 640);
    QTest::newRow("large") << QSize(1080, 1920);
}

void tst_GameScreen::midGame()
{
    QFETCH(QSize, size);
    auto game = openTable(GameType::COMPUTER, PinColor::red);

    // A moment where pawns share a square and another pawn is half-way through a step.
    Cell *stack = nullptr;
    Pawn *walker = nullptr;
    const bool reached = playUntil(*game, [&] {
        stack = nullptr;
        walker = nullptr;
        for (Cell *cell : game->cellList()) {
            if (cell->PawnCount() >= 2 && cell->Type() != CellType::WinBox)
                stack = cell;
        }
        for (Pawn *pawn : game->Pawns()) {
            if (pawn->isMoving() && pawn->Position() >= 0)
                walker = pawn;
        }
        // ... and has already passed a square or two.
        const bool passed = std::any_of(game->cellList().begin(), game->cellList().end(),
                                        [](Cell *cell) { return cell->trailVisible(); });
        return stack && walker && passed;
    });
    QVERIFY(reached);
    m_scheduler->advance(0.12); // well inside the 0.35 s step
    QVERIFY(walker->isMoving());

    auto view = showScreen(game.get(), size);
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    QImage image;
    save(*view, QStringLiteral("mid_game"), &image);
    if (QTest::currentTestFailed())
        return;
    QQuickItem *board = findItem(root, QStringLiteral("board"));
    const qreal cellPixels = board->width() / rules::GridSize;

    // Stacked pawns are drawn smaller and spread apart along the square.
    QList<QQuickItem *> stacked;
    for (Pawn *pawn : stack->PawnList()) {
        QQuickItem *item = findItem(root, QStringLiteral("pawn_%1_%2").arg(pawn->seat()).arg(pawn->ID()));
        QVERIFY(item && isShown(item));
        QVERIFY(pawn->displayScale() < 1.0);
        QCOMPARE(item->property("pawnScale").toDouble(), pawn->displayScale());
        stacked.append(item);
    }
    const qreal worldScale = board->width() / game->boardWorldSize();
    auto toBoard = [&](QPointF world) {
        return QPointF(board->width() / 2 + world.x() * worldScale, board->height() / 2 - world.y() * worldScale);
    };
    QSet<int> spots;
    for (QQuickItem *item : stacked) {
        const QPointF foot = pawnFoot(item);
        spots.insert(qRound(foot.x() * 10) * 100000 + qRound(foot.y() * 10));
        // All of them stand on the square they share, as the component places them, and on a
        // square of the turned picture marked as that square is.
        QVERIFY(QLineF(foot, toBoard(stack->position())).length() < cellPixels * 0.5);
        QQuickItem *drawnSquare = pictureSquareUnder(root, item->parentItem()->mapToScene(foot));
        QVERIFY(drawnSquare);
        QVERIFY(QLineF(item->parentItem()->mapToScene(foot), sceneCentre(drawnSquare)).length() < cellPixels * 0.5);
        QCOMPARE(drawnSquare->property("modelData").toMap().value(QStringLiteral("isSafe")).toBool(), stack->IsSafe());
    }
    QCOMPARE(spots.size(), stacked.size());

    // The walking pawn is drawn where the component has it: between two squares, in its colour,
    // in front of the others.
    QQuickItem *walkerItem = findItem(root, QStringLiteral("pawn_%1_%2").arg(walker->seat()).arg(walker->ID()));
    QVERIFY(walkerItem && isShown(walkerItem));
    const QPointF foot = pawnFoot(walkerItem);
    QVERIFY(QLineF(foot, toBoard(walker->worldPosition())).length() < 0.01);
    qreal nearest = 1e9;
    for (Cell *cell : game->cellList())
        nearest = qMin(nearest, QLineF(toBoard(cell->position()), foot).length());
    QVERIFY2(nearest > cellPixels * 0.1, "the walking pawn is between squares");
    for (QQuickItem *item : stacked)
        QVERIFY(walkerItem->z() > item->z());
    const QPointF body = walkerItem->mapToScene(QPointF(walkerItem->width() * 0.5, walkerItem->height() * 0.62));
    QVERIFY(near(image.pixelColor(body.toPoint()), QColor(walker->colorHex()), 70));

    // The squares it passed show trail dots in the mover's colour.
    int trails = 0;
    for (Cell *cell : game->cellList()) {
        QQuickItem *dot = findItem(root, QStringLiteral("trail%1").arg(cell->Id()));
        QVERIFY(dot);
        QCOMPARE(isShown(dot), cell->trailVisible());
        if (cell->trailVisible()) {
            ++trails;
            QCOMPARE(dot->property("color").value<QColor>(), QColor(cell->trailColor()));
        }
    }
    QVERIFY(trails > 0);

    // The seat whose turn it is shows its highlight; the corner of that seat blinks.
    LPlayerController *turn = currentSeat(*game);
    QVERIFY(turn);
    QQuickItem *turnSeat = findItem(root, QStringLiteral("seat%1").arg(turn->Position()));
    QCOMPARE(isShown(findItem(turnSeat, QStringLiteral("turnHighlight"))), turn->turnHighlightVisible());
    QQuickItem *blink = findItem(root, QStringLiteral("yardBlink%1").arg(turn->HomePosition()));
    QVERIFY(blink);
    QCOMPARE(blink->opacity(), game->GetHomePanel(turn->HomePosition())->backgroundOpacity());
    // The picture's yard that blinks is the one turned onto that seat's corner.
    QVERIFY(sceneRect(findItem(root, QStringLiteral("corner%1").arg(turn->HomePosition()))).contains(sceneCentre(blink)));
}

void tst_GameScreen::winDialogInHindi_data() { winDialog_data(); }

// The table and its win dialog in Hindi: the banner and the buttons read the Hindi file, and no
// label runs out of its box.
void tst_GameScreen::winDialogInHindi()
{
    QFETCH(QSize, size);
    LocalizationManager l10n; // the views' L10n, made before them as the application does
    QVERIFY(l10n.setLanguage(QStringLiteral("hi")));
    auto game = openTable(GameType::COMPUTER, PinColor::red);
    GameWinDialogController *dialog = game->winDialogController();
    QVERIFY(playUntil(*game, [&] { return dialog->isVisible(); }, 20000));
    m_scheduler->advance(1.2);
    auto view = showScreen(game.get(), size);
    QVERIFY(view);
    save(*view, QStringLiteral("win_dialog_hi"));
    QQuickItem *root = view->rootObject();
    QCOMPARE(findItem(root, QStringLiteral("banner"))->property("text").toString(), QStringLiteral("विजय"));
    QCOMPARE(findItem(root, QStringLiteral("backToLobby"))->property("text").toString(), QStringLiteral("लॉबी"));
    const QStringList overflowing = overflowingLabels(root);
    QVERIFY2(overflowing.isEmpty(), qPrintable(overflowing.join(u'\n')));
    view.reset();
    l10n.setLanguage(QStringLiteral("en"));
}

void tst_GameScreen::winDialog_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("small") << QSize(360, 640);
    QTest::newRow("large") << QSize(1080, 1920);
}

void tst_GameScreen::winDialog()
{
    QFETCH(QSize, size);
    auto game = openTable(GameType::COMPUTER, PinColor::red);
    GameWinDialogController *dialog = game->winDialogController();
    QVERIFY(playUntil(*game, [&] { return dialog->isVisible(); }, 20000));
    m_scheduler->advance(1.2); // the banner has landed
    QCOMPARE(dialog->banner(), int(GameWinDialogController::Victory));
    QCOMPARE(dialog->rowObjects().size(), 4);

    auto view = showScreen(game.get(), size);
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    QImage image;
    save(*view, QStringLiteral("win_dialog"), &image);
    if (QTest::currentTestFailed())
        return;

    QQuickItem *card = findItem(root, QStringLiteral("winCard"));
    QVERIFY(card && isShown(card));
    const QRect cardRect = sceneRect(card).toRect();
    QVERIFY(QRect(QPoint(0, 0), size).contains(cardRect));
    QVERIFY2(distinctColours(image, cardRect) > 60, "the standings are drawn");
    QQuickItem *banner = findItem(root, QStringLiteral("banner"));
    QVERIFY(banner && isShown(banner));
    QCOMPARE(banner->property("text").toString(), QStringLiteral("VICTORY"));
    // The banner sits on the card's top edge, fully on screen.
    QVERIFY(sceneRect(banner).top() >= 0);
    QVERIFY(qAbs(sceneRect(banner).center().y() - cardRect.top()) < banner->height());

    // One drawn row per standing, in order, each with its own name; the rows fit in the card.
    const QList<QObject *> rows = dialog->rowObjects();
    qreal lastY = -1;
    for (int i = 0; i < rows.size(); ++i) {
        QQuickItem *row = findItem(root, QStringLiteral("winnerRow%1").arg(i));
        QVERIFY(row && isShown(row));
        QVERIFY(cardRect.contains(sceneRect(row).toRect()));
        QVERIFY(sceneRect(row).top() > lastY);
        lastY = sceneRect(row).bottom();
        QCOMPARE(row->property("item").value<QObject *>(), rows[i]);
    }

    // The automatic return counts down on screen with the dialog's clock.
    QQuickItem *countdown = findItem(root, QStringLiteral("returnCountdown"));
    QVERIFY(countdown && isShown(countdown));
    const int before = dialog->secondsLeft();
    QVERIFY(before > 0);
    QVERIFY(countdown->property("text").toString().contains(QString::number(before)));
    m_scheduler->advance(2.0);
    QVERIFY(dialog->secondsLeft() < before);
    QVERIFY(countdown->property("text").toString().contains(QString::number(dialog->secondsLeft())));

    // The lobby button goes back through the component.
    QSignalSpy leave(game.get(), &LBaseGameController::leaveTable);
    QQuickItem *lobby = findItem(root, QStringLiteral("backToLobby"));
    QVERIFY(lobby && isShown(lobby));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, sceneCentre(lobby).toPoint());
    QCOMPARE(leave.count(), 1);
}

// The standings of an online game: the banner of the signed-in user's rank, "+x" or a red amount,
// the points of a turbo table, the entry amount; play again only where it is offered.
void tst_GameScreen::winDialogOnline_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("result");
    for (const QSize size : {QSize(360, 640), QSize(1080, 1920)}) {
        for (const char *result : {"won", "lost"})
            QTest::addRow("%s %dx%d", result, size.width(), size.height()) << size << QString::fromLatin1(result);
    }
}

void tst_GameScreen::winDialogOnline()
{
    QFETCH(QSize, size);
    QFETCH(QString, result);
    const bool won = result == QLatin1String("won");
    auto game = openTable(GameType::COMPUTER, PinColor::red);
    GameWinDialogController *dialog = game->winDialogController();
    const auto standing = [](const QString &id, const QString &name, int rank, double amount, int points) {
        LWinningDataModel row;
        row.UserId = id;
        row.Name = name;
        row.Rank = rank;
        row.WinAmt = amount;
        row.Points = points;
        return row;
    };
    const QList<LWinningDataModel> rows = won
        ? QList<LWinningDataModel>{standing("me", "Asha", 1, 25, 412), standing("o", "Ravi", 2, -10, 230)}
        : QList<LWinningDataModel>{standing("o", "Ravi", 1, 25, 412), standing("me", "Asha", 2, -10, 230)};
    dialog->setMyUserId(QStringLiteral("me"));
    dialog->setEntryAmount(12.5);
    dialog->setPlayAgainOffered(won); // the lost one as after a private table
    dialog->InitDialog(rows, [] {}, GameMode::TURBO, false);
    m_scheduler->advance(1.2);
    auto view = showScreen(game.get(), size);
    QVERIFY(view);
    save(*view, QStringLiteral("game_win_online_") + result);
    QQuickItem *root = view->rootObject();
    QCOMPARE(findItem(root, QStringLiteral("banner"))->property("text").toString(),
             won ? QStringLiteral("YOU WON") : QStringLiteral("YOU LOST"));
    QCOMPARE(findItem(root, QStringLiteral("entryAmount"))->property("text").toString(), QStringLiteral("\u20B912.5"));
    QCOMPARE(dialog->items().at(0)->amountText(), QStringLiteral("+25"));
    QCOMPARE(dialog->items().at(1)->amountText(), QStringLiteral("-10"));
    QVERIFY(dialog->items().at(1)->amountNegative());
    QCOMPARE(dialog->items().at(0)->scoreText(), QStringLiteral("(412)"));
    QCOMPARE(isShown(findItem(root, QStringLiteral("playAgain"))), won);
    QCOMPARE(dialog->secondsLeft(), GameWinDialogController::ReturnWithPrize - 1);
    const QStringList overflowing = overflowingLabels(root);
    QVERIFY2(overflowing.isEmpty(), qPrintable(overflowing.join(u'\n')));
}

// The dice check's line under the standings, and its details on a tap.
void tst_GameScreen::winDialogFairDice_data()
{
    QTest::addColumn<bool>("verified");
    QTest::addColumn<QSize>("size");
    QTest::newRow("verified, small") << true << QSize(360, 640);
    QTest::newRow("verified, large") << true << QSize(1080, 1920);
    QTest::newRow("mismatch, small") << false << QSize(360, 640);
    QTest::newRow("mismatch, large") << false << QSize(1080, 1920);
}

void tst_GameScreen::winDialogFairDice()
{
    QFETCH(bool, verified);
    QFETCH(QSize, size);
    auto game = openTable(GameType::COMPUTER, PinColor::red);
    GameWinDialogController *dialog = game->winDialogController();
    QVERIFY(playUntil(*game, [&] { return dialog->isVisible(); }, 20000));
    m_scheduler->advance(1.2);
    dialog->setFairDice(verified, 57, QStringLiteral("3f1c9e2a-5b7d-4e8f-a012-3456789abcde"),
                        QStringLiteral("6e0c2f3a9b8d7c1e5f4a3b2c1d0e9f8a7b6c5d4e3f2a1b0c9d8e7f6a5b4c3d2e"),
                        QStringLiteral("630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd"));
    auto view = showScreen(game.get(), size);
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    QQuickItem *card = findItem(root, QStringLiteral("winCard"));
    QQuickItem *line = findItem(root, QStringLiteral("fairLine"));
    QQuickItem *details = findItem(root, QStringLiteral("fairDetails"));
    QVERIFY(card && line && details);
    QVERIFY(isShown(line));
    QCOMPARE(line->property("text").toString(),
             verified ? QStringLiteral("Fair dice: verified (57 rolls)")
                      : QStringLiteral("Fair dice: the numbers of this game could not be verified"));
    QVERIFY(!isShown(details));

    QTest::mouseClick(view.get(), Qt::LeftButton, {}, sceneCentre(line).toPoint());
    QVERIFY(dialog->fairDetailsShown());
    QTRY_VERIFY(isShown(details));
    save(*view, verified ? QStringLiteral("win_dialog_fair_dice") : QStringLiteral("win_dialog_fair_dice_warning"));
    // Everything fits in the card, and the card on the screen.
    const QRect cardRect = sceneRect(card).toRect();
    QVERIFY(QRect(QPoint(0, 0), size).contains(cardRect));
    QVERIFY(cardRect.contains(sceneRect(details).toRect()));
    QVERIFY(sceneRect(details).top() >= sceneRect(line).bottom());
    QQuickItem *lobby = findItem(root, QStringLiteral("backToLobby"));
    QVERIFY(lobby && sceneRect(lobby).top() >= sceneRect(details).bottom());

    // Nothing to show once the dialog is gone.
    dialog->Hide();
    QVERIFY(dialog->fairText().isEmpty());
}

void tst_GameScreen::seatAndCornerDisplays_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("small") << QSize(360, 640);
    QTest::newRow("large") << QSize(1080, 1920);
}

void tst_GameScreen::seatAndCornerDisplays()
{
    QFETCH(QSize, size);
    auto game = openTable(GameType::COMPUTER, PinColor::red);
    auto view = showScreen(game.get(), size);
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    QVERIFY(playUntil(*game, [&] { return game->awaitingRoll(); }, 10));
    m_scheduler->advance(3.0);

    // Skip markers: never more than five, the missed ones marked.
    LPlayerController *seat = game->GetAllPlayers().at(1);
    seat->SetActiveSkipTurnOption(true);
    seat->SetMaxSkipTurn(7);
    seat->SetSkipTurn(0);
    seat->SetSkipTurn(2);
    QQuickItem *markers = findItem(findItem(root, QStringLiteral("seat1")), QStringLiteral("skipMarkers"));
    QVERIFY(markers && isShown(markers));
    QList<QQuickItem *> dots;
    for (QQuickItem *child : markers->childItems()) {
        if (child->isVisible() && child->width() > 0)
            dots.append(child);
    }
    QCOMPARE(dots.size(), 5);
    const QColor missed = dots[0]->property("color").value<QColor>();
    QCOMPARE(dots[2]->property("color").value<QColor>(), missed);
    QVERIFY(dots[1]->property("color").value<QColor>() != missed);
    seat->SetMaxSkipTurn(0);
    QVERIFY(!isShown(markers));
    seat->SetMaxSkipTurn(3);

    // Winner panels: the rank at the corner, the crown for the first only.
    HomePanel *first = game->GetHomePanel(1);
    HomePanel *second = game->GetHomePanel(2);
    first->SetWinner(1);
    second->SetWinner(2);
    QQuickItem *firstBadge = findItem(root, QStringLiteral("rankBadge1"));
    QQuickItem *secondBadge = findItem(root, QStringLiteral("rankBadge2"));
    QVERIFY(isShown(firstBadge) && isShown(secondBadge));
    QVERIFY(!isShown(findItem(root, QStringLiteral("rankBadge0"))));
    QCOMPARE(firstBadge->property("rank").toInt(), 1);
    QCOMPARE(firstBadge->property("text").toString(), QStringLiteral("1st"));
    QCOMPARE(secondBadge->property("text").toString(), QStringLiteral("2nd"));
    QVERIFY(firstBadge->property("crown").toBool());
    QVERIFY(!secondBadge->property("crown").toBool());
    // Drawn on its own corner.
    QVERIFY(sceneRect(findItem(root, QStringLiteral("corner1"))).contains(sceneCentre(firstBadge)));
    QCOMPARE(firstBadge->property("tint").value<QColor>(), QColor(game->boardColors().at(1)));
    // The rank is written in the medal's own ink.
    for (int rank : {1, 2}) {
        QQuickItem *badge = findItem(root, QStringLiteral("rankBadge%1").arg(rank));
        QQuickItem *text = findItem(badge, QStringLiteral("rankText"));
        QVERIFY(text && isShown(text));
        QCOMPARE(text->property("color").value<QColor>(), QColor::fromRgba(palette::medal(rank).ink));
    }

    // A pawn reaching a win box fires the box's burst.
    Cell *winBox = game->GetPath(0).last();
    QCOMPARE(winBox->Type(), CellType::WinBox);
    QQuickItem *burst = findItem(root, QStringLiteral("winBurst%1").arg(winBox->Id()));
    QVERIFY(burst);
    QVERIFY(!burst->property("bursting").toBool());
    winBox->PlayEffect();
    QTRY_VERIFY_WITH_TIMEOUT(burst->property("bursting").toBool(), 2000);
    QTest::qWait(120);
    save(*view, QStringLiteral("seat_and_corner_displays"));
    // Once the last piece has fallen the particle system goes: a particle painter that stays asks
    // for a new frame on every frame, so the table would never rest.
    QQuickItem *pieces = findItem(burst, QStringLiteral("burstPieces"));
    QVERIFY(pieces && pieces->property("item").value<QObject *>());
    QTRY_VERIFY_WITH_TIMEOUT(!burst->property("bursting").toBool(), 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!pieces->property("item").value<QObject *>(), 1000);

    // A finished player's dice panel is drawn faded.
    QQuickItem *dicePanel = findItem(findItem(root, QStringLiteral("seat1")), QStringLiteral("dicePanel"));
    QCOMPARE(dicePanel->opacity(), 1.0);
    seat->SetState(PlayerState::WIN);
    QCOMPARE(dicePanel->opacity(), 0.55);
}

void tst_GameScreen::menuAndExitQuestion_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("small") << QSize(360, 640);
    QTest::newRow("large") << QSize(1080, 1920);
}

void tst_GameScreen::menuAndExitQuestion()
{
    QFETCH(QSize, size);
    auto game = openTable(GameType::COMPUTER, PinColor::red);
    auto view = showScreen(game.get(), size);
    QVERIFY(view);
    QQuickItem *root = view->rootObject();
    QVERIFY(playUntil(*game, [&] { return game->menuButtonVisible(); }, 10));

    QQuickItem *menuButton = findItem(root, QStringLiteral("menuButton"));
    QVERIFY(menuButton && isShown(menuButton));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, sceneCentre(menuButton).toPoint());
    QVERIFY(game->gameMenuController()->isVisible());
    QQuickItem *menu = findItem(root, QStringLiteral("gameMenu"));
    QVERIFY(isShown(menu));
    save(*view, QStringLiteral("game_menu"));
    // One drawn row per row of the menu, with its label.
    const QAbstractListModel *rows = game->gameMenuController()->rows();
    QCOMPARE(rows->rowCount(), 4);
    for (int i = 0; i < rows->rowCount(); ++i) {
        const QModelIndex index = rows->index(i);
        const QString kind = index.data(GameMenuRows::KindRole).toString();
        QQuickItem *row = findItem(menu, QStringLiteral("menu_") + kind);
        QVERIFY(row && isShown(row));
        QCOMPARE(row->property("label").toString(), index.data(GameMenuRows::LabelRole).toString());
    }

    // Close hides it again.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, sceneCentre(findItem(menu, QStringLiteral("menu_close"))).toPoint());
    QVERIFY(!game->gameMenuController()->isVisible());
    QVERIFY(!isShown(menu));

    // The question online tables ask before leaving, drawn over the table.
    game->exitConfirmationController()->Show();
    QQuickItem *question = findItem(root, QStringLiteral("exitConfirmation"));
    QVERIFY(isShown(question));
    save(*view, QStringLiteral("exit_confirmation"));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, sceneCentre(findItem(question, QStringLiteral("exitNo"))).toPoint());
    QVERIFY(!game->exitConfirmationController()->isVisible());
    QVERIFY(!isShown(question));

    // Exit on a local table leaves at once.
    QSignalSpy leave(game.get(), &LBaseGameController::leaveTable);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, sceneCentre(menuButton).toPoint());
    QVERIFY(isShown(menu));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, sceneCentre(findItem(menu, QStringLiteral("menu_exit"))).toPoint());
    QVERIFY(!game->gameMenuController()->isVisible());
    QCOMPARE(leave.count(), 1);
}

void tst_GameScreen::viewsNameTheVocabulary_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value"); // invalid: the name means nothing
    QTest::newRow("player won") << "PlayerState.WIN" << QVariant(int(PlayerState::WIN));
    QTest::newRow("win box") << "CellType.WinBox" << QVariant(int(CellType::WinBox));
    QTest::newRow("no arrow") << "Arrow.None" << QVariant(int(Arrow::None));
    QTest::newRow("arrow up") << "Arrow.Up" << QVariant(int(Arrow::Up));
    QTest::newRow("arrow right") << "Arrow.Right" << QVariant(int(Arrow::Right));
    // Member names the vocabulary uses twice stay apart, and a bare member name is no name.
    QTest::newRow("private table") << "GameType.PRIVATE" << QVariant(int(GameType::PRIVATE));
    QTest::newRow("private table wins") << "GameWinType.PRIVATE" << QVariant(int(GameWinType::PRIVATE));
    QTest::newRow("bare member") << "PRIVATE" << QVariant();
}

// The views compare with the vocabulary by name: each name reaches the member of its own
// enumeration.
void tst_GameScreen::viewsNameTheVocabulary()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    const QString source = QStringLiteral("import QtQml\nimport Ludo.Game\n"
                                          "QtObject { property var value: Vocabulary.%1 }");
    component.setData(source.arg(name).toUtf8(), QUrl());
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    const QVariant read = object->property("value");
    QCOMPARE(read.isValid(), value.isValid());
    if (value.isValid())
        QCOMPARE(read.toInt(), value.toInt());
}

QTEST_MAIN(tst_GameScreen)
#include "tst_game_screen.moc"
