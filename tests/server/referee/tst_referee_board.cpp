#include "rules/Board.h"

#include <QTest>

using namespace ludo::rules;

// The referee seats Pos p on corner p while every screen turns the board so that its own seat sits
// at corner 0. That shows the same squares shared on every screen only if the board is the same
// after a quarter turn: cell i of corner c + 1 is cell i of corner c turned, and as safe.
class TestRefereeBoard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pathsAreAQuarterTurnApart()
    {
        const Board &board = Board::classic();
        const auto turned = [](const CellData &cell, bool clockwise) {
            return clockwise ? std::pair{cell.column, GridSize - 1 - cell.row} : std::pair{GridSize - 1 - cell.column, cell.row};
        };
        // The direction of travel decides which way the corners follow each other.
        const CellData &start0 = board.cell(board.cellAt(0, 0));
        const CellData &start1 = board.cell(board.cellAt(1, 0));
        const bool clockwise = turned(start0, true) == std::pair{start1.row, start1.column};
        QVERIFY(clockwise || (turned(start0, false) == std::pair{start1.row, start1.column}));
        for (int corner = 0; corner < CornerCount; ++corner) {
            for (int index = 0; index < PathLength; ++index) {
                const CellData &here = board.cell(board.cellAt(corner, index));
                const CellData &next = board.cell(board.cellAt((corner + 1) % CornerCount, index));
                QCOMPARE(turned(here, clockwise), (std::pair{next.row, next.column}));
                QCOMPARE(next.isSafe, here.isSafe);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestRefereeBoard)
#include "tst_referee_board.moc"
