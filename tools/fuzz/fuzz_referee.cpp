// Feeds untrusted table events through the referee's gate: one table of two players in a game on
// the manual clock, and each input a run of events (who, which code, what data) with time passing
// between them. Whatever arrives, the board stays one the rules can play on, and the table still
// comes to its end when the players fall silent. The chat cleaner and the emoji reader get their
// own ways in. The first byte picks the way in.

#include "FuzzCommon.h"

#include "platform/Scheduler.h"
#include "platform/json/Json.h"
#include "referee/ChatFilter.h"
#include "referee/Referee.h"

#include <QJsonDocument>

using namespace ludo;
using namespace ludo::server;

namespace {

struct NoOutput final : TableOutput
{
    void send(const QString &, LEventCode, const QJsonValue &) override {}
};

const LEventCode Codes[] = {LEventCode::GAME_INIT,          LEventCode::ON_DICE_ROLL,       LEventCode::ON_PAWN_CLICK,
                            LEventCode::GAME_LEAVE_REQUEST, LEventCode::ON_APPLICATION_FOCUS, LEventCode::PURCHASES_EVEN_ODD,
                            LEventCode::SET_EVEN_ODD,       LEventCode::SET_PLAYER_READY_STATUS, LEventCode::SET_AUTO_DICE_ROLL,
                            LEventCode::GAME_START,         LEventCode::STANDUP_REQUEST,    LEventCode::SET_WINNER};
const GameMode Modes[] = {GameMode::CLASSIC, GameMode::QUICK,          GameMode::TWOGOTI,   GameMode::TURBO,
                          GameMode::CLASSICFIXTIME, GameMode::DICE_TURBO, GameMode::TOURNAMENT};

void tableEvents(QByteArrayView input)
{
    if (input.size() < 2)
        return;
    Scheduler clock(Scheduler::Driver::Manual);
    NoOutput output;
    SeededDice dice{quint64(quint8(input[0]))};
    const GameMode mode = Modes[quint8(input[1]) % std::size(Modes)];
    const QString users[] = {QStringLiteral("u1"), QStringLiteral("u2"), QStringLiteral("u3")};
    {
        Referee referee(TableConfig::forVariant(GameType::ONLINE, mode, 2, 0, 0), clock, output, dice);
        referee.seat({users[0], QStringLiteral("One"), {}});
        referee.seat({users[1], QStringLiteral("Two"), {}});
        for (const QByteArray &line : input.sliced(2).toByteArray().split('\n')) {
            if (line.size() < 2)
                continue;
            const quint8 who = quint8(line[0]);
            const LEventCode code = Codes[quint8(line[1]) % std::size(Codes)];
            QJsonValue data;
            if (const auto object = json::parseObject(line.mid(2)))
                data = *object;
            else
                data = QString::fromUtf8(line.mid(2));
            // Most inputs speak for the sender they claim; the rest claim someone else.
            if (data.isObject() && (who & 0x80) == 0) {
                QJsonObject o = data.toObject();
                o.insert(QStringLiteral("UserId"), users[who % 3]);
                data = o;
            }
            referee.handle(users[who % 3], code, data);
            LUDO_FUZZ_CHECK(referee.board().isValid());
            clock.advance(double((who >> 2) & 0x1f) * 0.25);
            LUDO_FUZZ_CHECK(referee.board().isValid());
        }
        // Silent players are skipped out and the table closes: nothing can leave it stuck.
        clock.advance(20000);
        LUDO_FUZZ_CHECK(referee.state() == Referee::State::Closed);
    }
}

void chat(QByteArrayView input)
{
    const QString cleaned = plainChatText(QString::fromUtf8(input));
    LUDO_FUZZ_CHECK(cleaned.size() <= MaxChatLength);
    for (const QChar c : cleaned) {
        LUDO_FUZZ_CHECK(c != QLatin1Char('<') && c != QLatin1Char('>') && c != QLatin1Char('&'));
        LUDO_FUZZ_CHECK(c.category() != QChar::Other_Control);
    }
    LUDO_FUZZ_CHECK(plainChatText(cleaned) == cleaned);
}

void emoji(QByteArrayView input)
{
    const auto value = json::parseObject(QByteArray("{\"v\":" + input.toByteArray() + "}"));
    if (!value)
        return;
    const std::optional<int> kind = emojiKind(value->value(QLatin1String("v")));
    LUDO_FUZZ_CHECK(!kind || (*kind >= 0 && *kind <= 9));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    ludo::fuzz::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const ludo::fuzz::Decoder decoders[] = {tableEvents, chat, emoji};
    return ludo::fuzz::dispatch(data, size, decoders);
}
