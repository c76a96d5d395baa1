/*
 * Checks the geometry of the classic Ludo board and the small layout rules built on it. A corner's
 * path turns an index from 0 to 56 into a cell id, and the cell carries its type, safety and grid
 * square, so the tests walk index to cell to square and compare each lookup with its inverse or
 * with plain arithmetic. The later tests leave the path and check where pawns are drawn, how
 * colours and seats map to corners, and which seats play. The tests only read the board and keep
 * no state, so their order does not matter.
 */
#include "rules/Board.h"
#include "rules/Rules.h"

#include <QSet>
#include <QTest>

using namespace ludo;
using namespace ludo::rules;

namespace {

const Board &board() { return Board::classic(); }

// The arms of the cross are rows 6 to 8 and columns 6 to 8, so a square is in a yard only when
// both coordinates miss that band: (2, 3) is, (2, 7) is not. The range of the grid is not checked,
// so callers must pass squares that lie on it.
bool inYard(int row, int column)
{
    const bool rowInArm = row >= 6 && row <= 8;
    const bool columnInArm = column >= 6 && column <= 8;
    return !rowInArm && !columnInArm;
}

bool inCentre(int row, int column) { return row >= 6 && row <= 8 && column >= 6 && column <= 8; }

} // namespace

// Qt Test runs each private slot as one test; a slot whose name ends in _data fills the rows for
// the slot it is named after. A failed check returns from the slot at once, so later loop rounds
// are not reached.
class TestRulesBoard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cellsAreNumberedByTheirId()
    {
        for (int id = 0; id < Board::CellCount; ++id)
            QCOMPARE(board().cell(id).id, id);
    }

    void eachPathHas57DistinctCellsEndingInItsOwnWinBox()
    {
        QSet<int> winBoxes;
        for (int corner = 0; corner < CornerCount; ++corner) {
            const auto &path = board().path(corner);
            QCOMPARE(int(path.size()), 57);
            QSet<int> seen;
            for (int index = 0; index < PathLength; ++index) {
                QVERIFY2(!seen.contains(path[index]), qPrintable(QStringLiteral("corner %1 repeats a cell").arg(corner)));
                seen.insert(path[index]);
                // indexOnPath must be the exact inverse of path. That works only because no cell
                // repeats within a path, which is checked just before.
                QCOMPARE(board().indexOnPath(corner, path[index]), index);
                QCOMPARE(board().cell(path[index]).type == CellType::WinBox, index == TotalPosition);
            }
            winBoxes.insert(path[TotalPosition]);
            // Indices just outside the path, one before it and one past its end, must give AtHome
            // instead of reading beyond the 57 entries.
            QCOMPARE(board().cellAt(corner, AtHome), AtHome);
            QCOMPARE(board().cellAt(corner, PathLength), AtHome);
        }
        // Four different ids here mean that no two corners finish on the same win box.
        QCOMPARE(winBoxes.size(), CornerCount);
    }

    void ringCellsAreSharedWithCornerOffsets()
    {
        for (int corner = 0; corner < CornerCount; ++corner) {
            // Indices 0 to 50 lie on the ring, and each corner starts 13 ring cells after the one
            // before. Corner 3 at index 20 is on cell (39 + 20) % 52 = 7.
            for (int index = 0; index < 51; ++index)
                QCOMPARE(board().cellAt(corner, index), (CornerOffset * corner + index) % RingLength);
        }
        // Each ring cell lies on every path but one: the cell just behind a start cell is skipped by
        // that corner alone, which turns into its home column instead.
        for (int ring = 0; ring < RingLength; ++ring) {
            int paths = 0;
            for (int corner = 0; corner < CornerCount; ++corner)
                paths += board().indexOnPath(corner, ring) >= 0 ? 1 : 0;
            // Corner 1 starts on cell 13 and never enters cell 12, so 12 is on three paths. The
            // same holds for 25, 38 and 51, where the remainder by 13 is also 12.
            QCOMPARE(paths, ring % CornerOffset == 12 ? 3 : 4);
        }
    }

    void homeColumnsBelongToOneCornerEach()
    {
        for (int corner = 0; corner < CornerCount; ++corner) {
            // Index 51 is the first cell after the ring and 56 is the win box, so six cells per
            // corner must be missing from the other three paths.
            for (int index = 51; index <= TotalPosition; ++index) {
                const int cell = board().cellAt(corner, index);
                for (int other = 0; other < CornerCount; ++other) {
                    if (other != corner)
                        QCOMPARE(board().indexOnPath(other, cell), -1);
                }
                QVERIFY(board().cell(cell).isColored);
                QCOMPARE(board().cell(cell).homeId, corner);
            }
        }
    }

    void safeAndStarCellsSitAtTheSafePositions()
    {
        for (int corner = 0; corner < CornerCount; ++corner) {
            for (int index = 0; index < PathLength; ++index) {
                const CellData &cell = board().cell(board().cellAt(corner, index));
                QCOMPARE(cell.isSafe, isSafePosition(index));
                // Stars fall on indices 8, 21, 34 and 47, doors on 0, 13, 26 and 39. The limit of
                // 51 matters for the doors: 52 is also a multiple of 13 but lies in the home
                // column.
                QCOMPARE(cell.type == CellType::Star, index % CornerOffset == 8 && index < 51);
                QCOMPARE(cell.type == CellType::Door, index % CornerOffset == 0 && index < 51);
            }
        }
    }

    // A capture needs a cell that another corner's path passes and that is not safe: the first 51
    // indices outside the safe positions, the same for every corner.
    void capturesHappenOnSharedUnsafeCellsOnly()
    {
        for (int corner = 0; corner < CornerCount; ++corner) {
            for (int index = 0; index < PathLength; ++index) {
                const int cell = board().cellAt(corner, index);
                bool shared = false;
                for (int other = 0; other < CornerCount; ++other) {
                    if (other != corner) {
                        shared |= board().indexOnPath(other, cell) >= 0;
                        // indexAcross answers in one step what cellAt followed by indexOnPath
                        // answers in two, so both ways must agree, including -1 where the other
                        // corner's path misses the cell.
                        QCOMPARE(board().indexAcross(corner, other, index), board().indexOnPath(other, cell));
                        // The set holds one bit, shifted up by one so that -1 has a place too.
                        // Corner 0's index 13 is corner 1's index 0 and gives bit 1, while a cell
                        // off the other path gives bit 0.
                        QCOMPARE(board().acrossSet(corner, other, index),
                                 quint64(1) << (board().indexOnPath(other, cell) + 1));
                    }
                }
                QCOMPARE(shared && !board().cell(cell).isSafe, index <= 50 && !isSafePosition(index));
                // Here bit i stands for index i with no shift, unlike acrossSet. Mixing the two
                // layouts would be wrong by one cell.
                QCOMPARE(bool((board().safeIndices(corner) >> index) & 1u), isSafePosition(index));
            }
            for (int other = 0; other < CornerCount; ++other) {
                QCOMPARE(board().indexAcross(corner, other, AtHome), -1);
                // A pawn at home gives an empty set, not bit 0. That keeps it apart from a pawn
                // that is on the board but off the other corner's path.
                QCOMPARE(board().acrossSet(corner, other, AtHome), quint64(0));
            }
        }
    }

    void gridFormsTheCrossWithOneSquarePerCell()
    {
        QSet<int> squares;
        for (const CellData &cell : board().cells()) {
            QVERIFY(cell.row >= 0 && cell.row < GridSize && cell.column >= 0 && cell.column < GridSize);
            QVERIFY2(!inYard(cell.row, cell.column), qPrintable(QStringLiteral("cell %1 in a yard").arg(cell.id)));
            // This works in both directions: a win box must lie in the middle 3 by 3 block, and no
            // other cell may.
            QCOMPARE(inCentre(cell.row, cell.column), cell.type == CellType::WinBox);
            // Columns stay below GridSize, so row * GridSize + column is a different number for
            // each square. Two cells on one square would leave the set smaller than CellCount.
            squares.insert(cell.row * GridSize + cell.column);
            QCOMPARE(cell.sortIndex, cell.row * GridSize + cell.column);
        }
        QCOMPARE(squares.size(), Board::CellCount);
        // Every square of the arms is a cell.
        for (int row = 0; row < GridSize; ++row) {
            for (int column = 0; column < GridSize; ++column) {
                if (!inYard(row, column) && !inCentre(row, column))
                    QVERIFY(squares.contains(row * GridSize + column));
            }
        }
    }

    void pathsStepToTouchingSquares()
    {
        for (int corner = 0; corner < CornerCount; ++corner) {
            int diagonal = 0;
            for (int index = 1; index < PathLength; ++index) {
                const CellData &from = board().cell(board().cellAt(corner, index - 1));
                const CellData &to = board().cell(board().cellAt(corner, index));
                const int dr = qAbs(from.row - to.row);
                const int dc = qAbs(from.column - to.column);
                // The larger of the two distances being 1 rules out both a jump and standing
                // still, while still allowing a diagonal step.
                QCOMPARE(qMax(dr, dc), 1);
                // Both distances are at most 1 here, so a sum of 2 can only be a diagonal step.
                diagonal += dr + dc == 2 ? 1 : 0;
            }
            // The track cuts each of the four inner corners of the cross diagonally.
            QCOMPARE(diagonal, 4);
            // The ring closes: the skipped cell joins the last ring cell to the start cell.
            const CellData &last = board().cell(board().cellAt(corner, 50));
            // The skipped cell is not on this corner's own path, so it is reached by its ring
            // number. For corner 2 that is (26 + 51) % 52 = 25, one before its start cell 26.
            const CellData &skipped = board().cell((CornerOffset * corner + 51) % RingLength);
            const CellData &start = board().cell(board().cellAt(corner, 0));
            QCOMPARE(qAbs(last.row - skipped.row) + qAbs(last.column - skipped.column), 1);
            QCOMPARE(qAbs(skipped.row - start.row) + qAbs(skipped.column - start.column), 1);
        }
    }

    void arrowPointsIntoTheHomeColumn()
    {
        for (int corner = 0; corner < CornerCount; ++corner) {
            const CellData &entry = board().cell(board().cellAt(corner, 50));
            const CellData &first = board().cell(board().cellAt(corner, 51));
            QCOMPARE(entry.type, CellType::Arrow);
            const int dr = first.row - entry.row;
            const int dc = first.column - entry.column;
            // Rows grow downwards, so a smaller row means up. The row difference is tested first,
            // and the column decides only when both cells share a row.
            const Arrow expected = dr < 0 ? Arrow::Up : dr > 0 ? Arrow::Down : dc < 0 ? Arrow::Left : Arrow::Right;
            QCOMPARE(entry.arrow, expected);
        }
        // Four entry cells were checked above, so a total of four proves that no other cell
        // carries an arrow.
        int arrows = 0;
        for (const CellData &cell : board().cells())
            arrows += cell.arrow != Arrow::None ? 1 : 0;
        QCOMPARE(arrows, CornerCount);
    }

    void homeSlotsLieInTheYardBesideTheStartCell()
    {
        QSet<QPair<qreal, qreal>> slots;
        for (int corner = 0; corner < CornerCount; ++corner) {
            const CellData &start = board().cell(board().cellAt(corner, 0));
            for (int pawn = 0; pawn < PawnsPerSeat; ++pawn) {
                const QPointF slot = board().homeSlot(corner, pawn);
                // A slot is a point with x as column and y as row. Truncating gives the square it
                // falls in, and inYard takes the row first, hence the swapped order.
                QVERIFY(inYard(int(slot.y()), int(slot.x())));
                // The yard holding the slot touches the corner's start cell.
                const int top = slot.y() < 6 ? 0 : 9;
                // A yard is six squares wide and starts at 0 or 9 on each axis, just before or
                // just after the arm at 6 to 8.
                const int left = slot.x() < 6 ? 0 : 9;
                bool touches = false;
                // The start cell lies in an arm, so it cannot be inside the yard itself; one of
                // its four direct neighbours has to be.
                for (auto [dr, dc] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                    const int row = start.row + dr;
                    const int column = start.column + dc;
                    touches |= row >= top && row < top + 6 && column >= left && column < left + 6;
                }
                QVERIFY2(touches, qPrintable(QStringLiteral("corner %1 pawn %2").arg(corner).arg(pawn)));
                slots.insert({slot.x(), slot.y()});
            }
        }
        // Slots are compared by exact coordinates, so this fails if two pawns, of the same or
        // different corners, share a place.
        QCOMPARE(slots.size(), CornerCount * PawnsPerSeat);
    }

    void stackedPawnsStayCentredInTheirCell_data()
    {
        QTest::addColumn<int>("angle");
        for (int angle : {0, 90, 180, -90})
            QTest::addRow("%d degrees", angle) << angle;
    }
    void stackedPawnsStayCentredInTheirCell()
    {
        QFETCH(int, angle);
        const qreal half = Board::CellWorldSize / 2;
        for (const CellData &cell : board().cells()) {
            const QPointF centre = gridToWorld(Board::cellCentre(cell), angle);
            // The count goes up to eight, twice the pawns of one seat, and k starts at 1 as
            // stackedPinPosition expects.
            for (int count = 1; count <= 2 * PawnsPerSeat; ++count) {
                QPointF sum;
                for (int k = 1; k <= count; ++k) {
                    const QPointF at = stackedPinPosition(centre, cell.IsVertical, cell.IsSecondAdjusted, count, k);
                    QVERIFY2(qAbs(at.x() - centre.x()) < half && qAbs(at.y() - centre.y()) < half,
                             qPrintable(QStringLiteral("cell %1, %2 pawns").arg(cell.id).arg(count)));
                    sum += at;
                }
                // Staying inside the cell is not enough: the mean of the positions must also be
                // the cell's centre. The tolerance only absorbs floating point rounding.
                QVERIFY(qAbs(sum.x() / count - centre.x()) < 1e-9 && qAbs(sum.y() / count - centre.y()) < 1e-9);
            }
        }
    }

    void stackingFollowsTheLayoutFormula_data()
    {
        QTest::addColumn<QPointF>("cell");
        QTest::addColumn<bool>("isVertical");
        QTest::addColumn<bool>("isSecondAdjusted");
        QTest::addColumn<QList<QPointF>>("expected");
        // The pawns spread over 0.43 in count + 1 equal steps, beginning 0.215 before the centre.
        // For three pawns a step is 0.43 / 4 = 0.1075, which gives x = -2.1075, -2.0 and -1.8925.
        QTest::newRow("three on a horizontal cell left of centre")
            << QPointF(-2.0, 1.0) << false << false
            << QList<QPointF>{{-2.1075, 1.0}, {-2.0, 1.0}, {-1.8925, 1.0}};
        // On a vertical cell y varies and x stays. The stack starts 0.215 above the centre and
        // goes down by 0.43 / 3 for each pawn.
        QTest::newRow("two on a vertical cell above centre")
            << QPointF(0.5, 1.5) << true << false << QList<QPointF>{{0.5, 1.5 + 0.215 - 0.43 / 3}, {0.5, 1.5 + 0.215 - 0.86 / 3}};
        // The cell's own y of -1.5 does not appear in the expected values: the stack starts at
        // -0.215, measured from zero.
        QTest::newRow("second adjusted measures from the board centre")
            << QPointF(0.5, -1.5) << true << true << QList<QPointF>{{0.5, -0.215 - 0.43 / 3}, {0.5, -0.215 - 0.86 / 3}};
    }
    void stackingFollowsTheLayoutFormula()
    {
        QFETCH(QPointF, cell);
        QFETCH(bool, isVertical);
        QFETCH(bool, isSecondAdjusted);
        QFETCH(QList<QPointF>, expected);
        for (int k = 1; k <= expected.size(); ++k) {
            const QPointF at = stackedPinPosition(cell, isVertical, isSecondAdjusted, int(expected.size()), k);
            QVERIFY2(qAbs(at.x() - expected[k - 1].x()) < 1e-9 && qAbs(at.y() - expected[k - 1].y()) < 1e-9,
                     qPrintable(QStringLiteral("pawn %1 at %2,%3").arg(k).arg(at.x()).arg(at.y())));
        }
        QCOMPARE(stackedPinScale(int(expected.size())), 1.5 / expected.size());
        // A single pawn stays exactly on its cell, even with the second adjustment set. The
        // stacking formula would put it at y = -0.43 instead of -1.5 in the last row, so a count
        // of one must bypass it.
        QCOMPARE(stackedPinPosition(cell, isVertical, isSecondAdjusted, 1, 1), cell);
    }

    void colourOrderAndBoardAngle_data()
    {
        QTest::addColumn<PinColor>("color");
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<int>("angle");
        // Each order is the previous one rotated by one place, and the angle grows by 90 degrees
        // per row, written as -90 for 270 and as 0 for 360.
        QTest::newRow("red") << PinColor::red << QList<int>{0, 1, 2, 3} << 90;
        QTest::newRow("green") << PinColor::green << QList<int>{1, 2, 3, 0} << 180;
        QTest::newRow("yellow") << PinColor::yellow << QList<int>{2, 3, 0, 1} << -90;
        QTest::newRow("blue") << PinColor::blue << QList<int>{3, 0, 1, 2} << 0;
    }
    void colourOrderAndBoardAngle()
    {
        QFETCH(PinColor, color);
        QFETCH(QList<int>, order);
        QFETCH(int, angle);
        QList<int> got;
        for (PinColor c : getBoardColorOrder(color))
            got.append(int(c));
        QCOMPARE(got, order);
        QCOMPARE(boardAngle(color), angle);
    }

    void seatLayout_data()
    {
        QTest::addColumn<int>("defaultPosition");
        QTest::addColumn<QList<int>>("corners"); // corner of seats 0..3
        QTest::newRow("start of the table") << 0 << QList<int>{0, 1, 2, 3};
        // The local seat lands on corner 0 and the others follow in turn: corner = (seat -
        // defaultPosition + 4) % 4. Seat 0 with the local player on seat 2 gets (0 - 2 + 4) % 4 =
        // 2.
        QTest::newRow("local player on seat 2") << 2 << QList<int>{2, 3, 0, 1};
        QTest::newRow("local player on seat 3") << 3 << QList<int>{1, 2, 3, 0};
    }
    void seatLayout()
    {
        QFETCH(int, defaultPosition);
        QFETCH(QList<int>, corners);
        for (int seat = 0; seat < CornerCount; ++seat)
            QCOMPARE(seatHomePosition(seat, defaultPosition), corners[seat]);
    }

    void seatsInPlayPutTwoPlayersOpposite_data()
    {
        QTest::addColumn<int>("maxPlayer");
        QTest::addColumn<QList<int>>("seats");
        QTest::newRow("two") << 2 << QList<int>{0, 2};
        QTest::newRow("three") << 3 << QList<int>{0, 1, 2};
        QTest::newRow("four") << 4 << QList<int>{0, 1, 2, 3};
        // Sizes outside two to four, negative ones included, must give no seats at all rather than
        // a shortened or extended list.
        QTest::newRow("no table of one") << 1 << QList<int>{};
        QTest::newRow("no table of five") << 5 << QList<int>{};
        QTest::newRow("no table of none") << 0 << QList<int>{};
        QTest::newRow("no table of a negative size") << -4 << QList<int>{};
    }
    void seatsInPlayPutTwoPlayersOpposite()
    {
        QFETCH(int, maxPlayer);
        QFETCH(QList<int>, seats);
        QList<int> got;
        for (int seat : seatsInPlay(maxPlayer))
            got.append(seat);
        QCOMPARE(got, seats);
    }
};

// No window system is needed, as the GUI-less main starts only a core application. The class is
// declared in this source file, so the moc include has to follow it here.
QTEST_GUILESS_MAIN(TestRulesBoard)
#include "tst_rules_board.moc"
