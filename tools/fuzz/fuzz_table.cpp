// Feeds untrusted table events and room broadcasts through the client's online table: the event
// controller decodes them and the game table acts on them, headless on a manual clock. Each input
// is a list of lines, each line one envelope (a broadcast when the first byte of the line is 'B');
// between lines the clock moves on, so walks, rolls and timers run into whatever comes next. After
// every line each pawn stands on the board or at home and sits on at most one cell.

#include "FuzzCommon.h"

#include "game/pieces/Cell.h"
#include "game/pieces/Pawn.h"
#include "game/session/LEventController.h"
#include "game/table/LGameController.h"
#include "game/table/LPlayerController.h"
#include "platform/json/Json.h"
#include "platform/Scheduler.h"
#include "records/EventVocabulary.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <memory>

using namespace ludo;

namespace {

const QString Room = QStringLiteral("R1");
const QString Me = QStringLiteral("U1");

Scheduler *tableClock()
{
    static Scheduler *manual = [] {
        auto *s = new Scheduler(Scheduler::Driver::Manual);
        Scheduler::setInstance(s);
        return s;
    }();
    return manual;
}

BaseDataModel event(LEventCode code, const QJsonValue &data)
{
    BaseDataModel envelope;
    envelope.Type = RequestType::EVENT;
    envelope.RoomId = Room;
    envelope.Method = eventMethod(code);
    envelope.Data = data;
    envelope.Status = true;
    return envelope;
}

QJsonObject seat(const QString &user, int pos)
{
    return QJsonObject{{QStringLiteral("UserId"), user}, {QStringLiteral("Pos"), pos},
                       {QStringLiteral("state"), QStringLiteral("ACTIVE")}};
}

void checkBoard(const LGameController &table)
{
    for (Pawn *pawn : table.Pawns())
        LUDO_FUZZ_CHECK(pawn->Position() >= -1 && pawn->Position() <= 56);
    for (Pawn *pawn : table.Pawns()) {
        int cells = 0;
        for (Cell *cell : table.cellList())
            cells += int(cell->PawnList().count(pawn));
        LUDO_FUZZ_CHECK(cells <= 1);
    }
}

void play(QByteArrayView bytes)
{
    Scheduler *manual = tableClock();
    LGameController::Options options;
    options.animated = false;
    options.seed = 1;
    auto table = std::make_unique<LGameController>(options);
    LEventController events(nullptr, table.get(), Me);
    RoomInfo room;
    room.RoomId = Room;
    events.SetActiveRoom(room);
    TableInfoModel info;
    info.gameType = GameType::ONLINE;
    info.MaxPlayer = 2;
    table->OpenOnline(info, Me);
    manual->advance(0);
    // Two seats, started, so that turns and moves have pawns to act on.
    events.EventResponse(event(LEventCode::SEAT_POSITION, QJsonArray{QJsonObject{{"Pos", 0}}, QJsonObject{{"Pos", 2}}}));
    events.EventResponse(event(LEventCode::SET_PLAYER_DATA, QJsonArray{seat(Me, 0), seat(QStringLiteral("U2"), 2)}));
    events.EventResponse(event(LEventCode::GAME_START_RESPONSE, {}));

    for (QByteArrayView line : QByteArray::fromRawData(bytes.data(), bytes.size()).split('\n')) {
        if (line.isEmpty())
            continue;
        if (line.front() == 'B') {
            if (const auto broadcast = json::read<BroadcastDataModel>(line.sliced(1)))
                events.OnBroadcastResponse(*broadcast);
        } else if (auto envelope = json::read<BaseDataModel>(line)) {
            if (envelope->RoomId.isNull())
                envelope->RoomId = Room;
            events.EventResponse(*envelope);
        }
        // The local user's taps, when the table offers them, answer what the server asked.
        table->tapDice();
        for (int pos = 0; pos < 4; ++pos) {
            for (int id = 0; id < 4; ++id)
                table->tapPawn(pos, id);
        }
        manual->advance(0.7);
        checkBoard(*table);
    }
    manual->advance(30);
    checkBoard(*table);
    table.reset();
    manual->runUntilIdle(60);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startQt(argc, argv);
    (void)tableClock();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return fuzz::dispatch(data, size, {play});
}
