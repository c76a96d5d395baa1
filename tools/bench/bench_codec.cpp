// The generic record codec against a hand-written QJsonObject mapping of the same records, in the
// same run: encode (record to JSON text) and decode (JSON text to record).
#include "platform/json/Json.h"
#include "records/LobbyGames.h"
#include "records/TableInfoModel.h"
#include "records/UserProfileModel.h"

#include <QJsonDocument>
#include <QMetaEnum>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace ludo;
using UserType = UserProfileModel::UserType;

namespace {

// ----- sample records ----------------------------------------------------------------------------

TableInfoModel sampleTable()
{
    // Fields not set below, such as IsJoinRoom, PlayerTTL and TId, keep the defaults of the model,
    // so the sample mixes filled and untouched fields.
    TableInfoModel t;
    t.LobbyName = QStringLiteral("CLASSIC_4_10");
    t.RoomName = QStringLiteral("CLASSIC_4_10_ROOM");
    t.MaxPlayer = 4;
    t.gameType = GameType::ONLINE;
    t.gameMode = GameMode::CLASSICFIXTIME;
    t.pinColor = PinColor::green;
    t.BetAmount = 10;
    // A fraction, so that encoding and decoding handle a number that is not whole.
    t.WinAmount = 36.5;
    t.EvenOddCost = 2;
    t.EvenOddCount = 3;
    t.MaxTurnSkip = 3;
    t.IsEvenOddEnable = true;
    t.Plugin = QStringLiteral("LudoPluginTimer");
    t.LobbyId = QStringLiteral("8d2f6a0e-33b1-4d0c-9a3e-2f1c7b9d4e11");
    t.RoomId = QStringLiteral("c1f0b7d2-5e9a-4a61-8f3b-6d2e1a0c9b77");
    t.TableCharge = QStringLiteral("10%");
    t.IsSearchingEnable = true;
    return t;
}

// ReferredBy and IsClaimedBonus are left at their defaults; the other fields are filled, including
// the nested lobby record.
UserProfileModel sampleProfile()
{
    UserProfileModel p;
    p.Guid = QStringLiteral("5b9e2c4a-7d1f-4e8b-a3c6-0f2d9e1b7a55");
    p.LoginId = QStringLiteral("9876543210");
    p.Pin = QStringLiteral("4821");
    p.PPic = QStringLiteral("avatar_7.png");
    p.UName = QStringLiteral("Rohit_K");
    p.UserId = QStringLiteral("100245");
    p.Name = QStringLiteral("Rohit Kumar");
    p.MobNo = QStringLiteral("9876543210");
    p.Email = QStringLiteral("rohit@example.invalid");
    p.IsProfileLock = true;
    p.CountryId = QStringLiteral("101");
    p.StateId = QStringLiteral("21");
    p.Earnings = QStringLiteral("1250.50");
    p.Coins = 845.75;
    p.GWon = QStringLiteral("57");
    p.WinR = QStringLiteral("48%");
    p.TwoPWin = QStringLiteral("31");
    p.FourPWin = QStringLiteral("22");
    p.PvtTblWin = QStringLiteral("4");
    p.IsKYC = true;
    p.userType = UserType::Registered;
    p.RefferCode = QStringLiteral("ROHIT245");
    p.IsActive = true;
    // Filled by position, so it depends on the declaration order in LobbyGames: seven numbers,
    // nine flags of which only the seventh is false, then two more numbers. The numbers all
    // differ, so two numeric fields mixed up in the hand-written mapping show in
    // checkMappingsAgree().
    p.LobbyGames = LobbyGames{1, 2, 3, 4, 5, 6, 7, true, true, true, true, true, true, false, true, true, 8, 9};
    return p;
}

// ----- hand-written mapping ----------------------------------------------------------------------

QJsonValue text(const QString &s) { return s.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(s); }

// Writes an enum as its key name. A value without a key gives an empty string, because
// valueToKey() then returns null.
template <class E> QJsonValue enumName(E value)
{
    // One static per enum type, looked up on the first call, so the measured loops do not repeat
    // the lookup. E must be registered with Qt's meta-object system.
    static const QMetaEnum meta = QMetaEnum::fromType<E>();
    return QString::fromLatin1(meta.valueToKey(int(value)));
}

// Accepts a key name or a number. An unknown name, an unknown number, a missing key or another
// JSON type gives the fallback.
template <class E> E enumOf(const QJsonValue &v, E fallback)
{
    static const QMetaEnum meta = QMetaEnum::fromType<E>();
    if (v.isString()) {
        bool ok = false;
        // The ok flag is needed because keyToValue() returns -1 for an unknown name, which could
        // also be a real enum value.
        const int value = meta.keyToValue(v.toString().toLatin1().constData(), &ok);
        return ok ? E(value) : fallback;
    }
    // toInt(-1) gives -1 for a number that is not whole. With 1.5, valueToKey(-1) finds no key,
    // unless E has one for -1, and the fallback is used.
    if (v.isDouble() && meta.valueToKey(v.toInt(-1)))
        return E(v.toInt());
    // Also reached for a missing key, whose value is undefined and so neither a string nor a
    // number.
    return fallback;
}

// The counterpart of text(): a JSON null becomes a null string again.
QString textOf(const QJsonValue &v, const QString &fallback)
{
    if (v.isString())
        return v.toString();
    // isNull() is false for a missing key, so only an explicit null clears the field. {"TId":
    // null} gives a null string, while {} keeps the fallback.
    return v.isNull() ? QString() : fallback;
}

// The keys must be exactly those the codec writes, because checkMappingsAgree() compares whole
// objects and a missing, extra or misspelt key stops the program. The order of the inserts does
// not matter, as QJsonObject keeps its keys sorted. A new field in the model needs a line here and
// one in handTableFrom().
QJsonObject handTable(const TableInfoModel &t)
{
    QJsonObject o;
    o.insert(QLatin1StringView("LobbyName"), text(t.LobbyName));
    o.insert(QLatin1StringView("RoomName"), text(t.RoomName));
    o.insert(QLatin1StringView("MaxPlayer"), t.MaxPlayer);
    // Enums go out by name, not number; the agreement check holds the codec to the same form.
    o.insert(QLatin1StringView("gameType"), enumName(t.gameType));
    o.insert(QLatin1StringView("gameMode"), enumName(t.gameMode));
    o.insert(QLatin1StringView("pinColor"), enumName(t.pinColor));
    o.insert(QLatin1StringView("BetAmount"), t.BetAmount);
    o.insert(QLatin1StringView("WinAmount"), t.WinAmount);
    o.insert(QLatin1StringView("IsJoinRoom"), t.IsJoinRoom);
    o.insert(QLatin1StringView("EvenOddCost"), t.EvenOddCost);
    o.insert(QLatin1StringView("EvenOddCount"), t.EvenOddCount);
    o.insert(QLatin1StringView("MaxTurnSkip"), t.MaxTurnSkip);
    o.insert(QLatin1StringView("IsEnablePinIndex"), t.IsEnablePinIndex);
    o.insert(QLatin1StringView("IsEvenOddEnable"), t.IsEvenOddEnable);
    o.insert(QLatin1StringView("IsEnableAutoDiceRoll"), t.IsEnableAutoDiceRoll);
    o.insert(QLatin1StringView("PlayerTTL"), t.PlayerTTL);
    o.insert(QLatin1StringView("RoomTTL"), t.RoomTTL);
    // A null string is still written, as JSON null, so the key is present either way.
    o.insert(QLatin1StringView("Plugin"), text(t.Plugin));
    o.insert(QLatin1StringView("LobbyId"), text(t.LobbyId));
    o.insert(QLatin1StringView("RoomId"), text(t.RoomId));
    o.insert(QLatin1StringView("TableCharge"), text(t.TableCharge));
    o.insert(QLatin1StringView("IsSearchingEnable"), t.IsSearchingEnable);
    o.insert(QLatin1StringView("PluginUrl"), text(t.PluginUrl));
    o.insert(QLatin1StringView("TId"), text(t.TId));
    o.insert(QLatin1StringView("IsNewJoiner"), t.IsNewJoiner);
    o.insert(QLatin1StringView("IsClassicMode"), t.IsClassicMode);
    return o;
}

// Starts from a default record and passes the current value of each field as the fallback, so a
// missing key or a wrong type leaves the default in place. For example {"MaxPlayer": "4"} changes
// nothing, since toInt() does not convert strings.
TableInfoModel handTableFrom(const QJsonObject &o)
{
    TableInfoModel t;
    t.LobbyName = textOf(o.value(QLatin1StringView("LobbyName")), t.LobbyName);
    t.RoomName = textOf(o.value(QLatin1StringView("RoomName")), t.RoomName);
    t.MaxPlayer = o.value(QLatin1StringView("MaxPlayer")).toInt(t.MaxPlayer);
    // The fallback also tells the template which enum type to read.
    t.gameType = enumOf(o.value(QLatin1StringView("gameType")), t.gameType);
    t.gameMode = enumOf(o.value(QLatin1StringView("gameMode")), t.gameMode);
    t.pinColor = enumOf(o.value(QLatin1StringView("pinColor")), t.pinColor);
    t.BetAmount = o.value(QLatin1StringView("BetAmount")).toDouble(t.BetAmount);
    t.WinAmount = o.value(QLatin1StringView("WinAmount")).toDouble(t.WinAmount);
    t.IsJoinRoom = o.value(QLatin1StringView("IsJoinRoom")).toBool(t.IsJoinRoom);
    t.EvenOddCost = o.value(QLatin1StringView("EvenOddCost")).toInt(t.EvenOddCost);
    t.EvenOddCount = o.value(QLatin1StringView("EvenOddCount")).toInt(t.EvenOddCount);
    t.MaxTurnSkip = o.value(QLatin1StringView("MaxTurnSkip")).toInt(t.MaxTurnSkip);
    t.IsEnablePinIndex = o.value(QLatin1StringView("IsEnablePinIndex")).toBool(t.IsEnablePinIndex);
    t.IsEvenOddEnable = o.value(QLatin1StringView("IsEvenOddEnable")).toBool(t.IsEvenOddEnable);
    t.IsEnableAutoDiceRoll = o.value(QLatin1StringView("IsEnableAutoDiceRoll")).toBool(t.IsEnableAutoDiceRoll);
    t.PlayerTTL = o.value(QLatin1StringView("PlayerTTL")).toInt(t.PlayerTTL);
    t.RoomTTL = o.value(QLatin1StringView("RoomTTL")).toInt(t.RoomTTL);
    t.Plugin = textOf(o.value(QLatin1StringView("Plugin")), t.Plugin);
    t.LobbyId = textOf(o.value(QLatin1StringView("LobbyId")), t.LobbyId);
    t.RoomId = textOf(o.value(QLatin1StringView("RoomId")), t.RoomId);
    t.TableCharge = textOf(o.value(QLatin1StringView("TableCharge")), t.TableCharge);
    t.IsSearchingEnable = o.value(QLatin1StringView("IsSearchingEnable")).toBool(t.IsSearchingEnable);
    t.PluginUrl = textOf(o.value(QLatin1StringView("PluginUrl")), t.PluginUrl);
    t.TId = textOf(o.value(QLatin1StringView("TId")), t.TId);
    t.IsNewJoiner = o.value(QLatin1StringView("IsNewJoiner")).toBool(t.IsNewJoiner);
    t.IsClassicMode = o.value(QLatin1StringView("IsClassicMode")).toBool(t.IsClassicMode);
    return t;
}

// Builds the nested object that handProfile() stores under "LobbyGames".
QJsonObject handLobby(const LobbyGames &g)
{
    QJsonObject o;
    o.insert(QLatin1StringView("Classic"), g.Classic);
    o.insert(QLatin1StringView("Turbo"), g.Turbo);
    o.insert(QLatin1StringView("Private"), g.Private);
    o.insert(QLatin1StringView("Offline"), g.Offline);
    o.insert(QLatin1StringView("ClassicFixTime"), g.ClassicFixTime);
    o.insert(QLatin1StringView("Tournament"), g.Tournament);
    o.insert(QLatin1StringView("SholoGuti"), g.SholoGuti);
    o.insert(QLatin1StringView("IsClassicActive"), g.IsClassicActive);
    o.insert(QLatin1StringView("IsTurboActive"), g.IsTurboActive);
    o.insert(QLatin1StringView("IsPrivateActive"), g.IsPrivateActive);
    o.insert(QLatin1StringView("IsOfflineActive"), g.IsOfflineActive);
    o.insert(QLatin1StringView("IsClassicFixTimeActive"), g.IsClassicFixTimeActive);
    o.insert(QLatin1StringView("IsTournamentActive"), g.IsTournamentActive);
    o.insert(QLatin1StringView("IsSholoGutiActive"), g.IsSholoGutiActive);
    o.insert(QLatin1StringView("IsTwoGoti"), g.IsTwoGoti);
    o.insert(QLatin1StringView("IsOneGoti"), g.IsOneGoti);
    // A number, separate from the flag IsOneGoti above; the two keys differ only by the prefix.
    o.insert(QLatin1StringView("OneGoti"), g.OneGoti);
    o.insert(QLatin1StringView("TwoGoti"), g.TwoGoti);
    return o;
}

// Takes the record by value and uses what it holds as fallbacks, so {"Turbo": 5} changes Turbo and
// returns the other fields as they came in.
LobbyGames handLobbyFrom(const QJsonObject &o, LobbyGames g)
{
    g.Classic = o.value(QLatin1StringView("Classic")).toInt(g.Classic);
    g.Turbo = o.value(QLatin1StringView("Turbo")).toInt(g.Turbo);
    g.Private = o.value(QLatin1StringView("Private")).toInt(g.Private);
    g.Offline = o.value(QLatin1StringView("Offline")).toInt(g.Offline);
    g.ClassicFixTime = o.value(QLatin1StringView("ClassicFixTime")).toInt(g.ClassicFixTime);
    g.Tournament = o.value(QLatin1StringView("Tournament")).toInt(g.Tournament);
    g.SholoGuti = o.value(QLatin1StringView("SholoGuti")).toInt(g.SholoGuti);
    g.IsClassicActive = o.value(QLatin1StringView("IsClassicActive")).toBool(g.IsClassicActive);
    g.IsTurboActive = o.value(QLatin1StringView("IsTurboActive")).toBool(g.IsTurboActive);
    g.IsPrivateActive = o.value(QLatin1StringView("IsPrivateActive")).toBool(g.IsPrivateActive);
    g.IsOfflineActive = o.value(QLatin1StringView("IsOfflineActive")).toBool(g.IsOfflineActive);
    g.IsClassicFixTimeActive = o.value(QLatin1StringView("IsClassicFixTimeActive")).toBool(g.IsClassicFixTimeActive);
    g.IsTournamentActive = o.value(QLatin1StringView("IsTournamentActive")).toBool(g.IsTournamentActive);
    g.IsSholoGutiActive = o.value(QLatin1StringView("IsSholoGutiActive")).toBool(g.IsSholoGutiActive);
    g.IsTwoGoti = o.value(QLatin1StringView("IsTwoGoti")).toBool(g.IsTwoGoti);
    g.IsOneGoti = o.value(QLatin1StringView("IsOneGoti")).toBool(g.IsOneGoti);
    g.OneGoti = o.value(QLatin1StringView("OneGoti")).toInt(g.OneGoti);
    g.TwoGoti = o.value(QLatin1StringView("TwoGoti")).toInt(g.TwoGoti);
    return g;
}

// Follows the same rules as handTable(): the same keys as the codec, null strings as JSON null and
// enums by name. Most values are strings, so this record weighs text handling more than the table
// does.
QJsonObject handProfile(const UserProfileModel &p)
{
    QJsonObject o;
    o.insert(QLatin1StringView("Guid"), text(p.Guid));
    o.insert(QLatin1StringView("LoginId"), text(p.LoginId));
    o.insert(QLatin1StringView("Pin"), text(p.Pin));
    o.insert(QLatin1StringView("PPic"), text(p.PPic));
    o.insert(QLatin1StringView("UName"), text(p.UName));
    o.insert(QLatin1StringView("UserId"), text(p.UserId));
    o.insert(QLatin1StringView("Name"), text(p.Name));
    o.insert(QLatin1StringView("MobNo"), text(p.MobNo));
    o.insert(QLatin1StringView("Email"), text(p.Email));
    // Not set by sampleProfile(), so this line writes whatever default the model gives it.
    o.insert(QLatin1StringView("ReferredBy"), text(p.ReferredBy));
    o.insert(QLatin1StringView("IsProfileLock"), p.IsProfileLock);
    o.insert(QLatin1StringView("CountryId"), text(p.CountryId));
    o.insert(QLatin1StringView("StateId"), text(p.StateId));
    o.insert(QLatin1StringView("Earnings"), text(p.Earnings));
    o.insert(QLatin1StringView("Coins"), p.Coins);
    o.insert(QLatin1StringView("GWon"), text(p.GWon));
    o.insert(QLatin1StringView("WinR"), text(p.WinR));
    o.insert(QLatin1StringView("TwoPWin"), text(p.TwoPWin));
    o.insert(QLatin1StringView("FourPWin"), text(p.FourPWin));
    o.insert(QLatin1StringView("PvtTblWin"), text(p.PvtTblWin));
    o.insert(QLatin1StringView("IsKYC"), p.IsKYC);
    o.insert(QLatin1StringView("userType"), enumName(p.userType));
    o.insert(QLatin1StringView("RefferCode"), text(p.RefferCode));
    o.insert(QLatin1StringView("IsActive"), p.IsActive);
    o.insert(QLatin1StringView("IsClaimedBonus"), p.IsClaimedBonus);
    // The lobby record becomes an object inside the object, not a string of JSON.
    o.insert(QLatin1StringView("LobbyGames"), handLobby(p.LobbyGames));
    return o;
}

// Like handTableFrom(), keeps the default of a field whose key is missing or has the wrong type.
UserProfileModel handProfileFrom(const QJsonObject &o)
{
    UserProfileModel p;
    p.Guid = textOf(o.value(QLatin1StringView("Guid")), p.Guid);
    p.LoginId = textOf(o.value(QLatin1StringView("LoginId")), p.LoginId);
    p.Pin = textOf(o.value(QLatin1StringView("Pin")), p.Pin);
    p.PPic = textOf(o.value(QLatin1StringView("PPic")), p.PPic);
    p.UName = textOf(o.value(QLatin1StringView("UName")), p.UName);
    p.UserId = textOf(o.value(QLatin1StringView("UserId")), p.UserId);
    p.Name = textOf(o.value(QLatin1StringView("Name")), p.Name);
    p.MobNo = textOf(o.value(QLatin1StringView("MobNo")), p.MobNo);
    p.Email = textOf(o.value(QLatin1StringView("Email")), p.Email);
    p.ReferredBy = textOf(o.value(QLatin1StringView("ReferredBy")), p.ReferredBy);
    p.IsProfileLock = o.value(QLatin1StringView("IsProfileLock")).toBool(p.IsProfileLock);
    p.CountryId = textOf(o.value(QLatin1StringView("CountryId")), p.CountryId);
    p.StateId = textOf(o.value(QLatin1StringView("StateId")), p.StateId);
    p.Earnings = textOf(o.value(QLatin1StringView("Earnings")), p.Earnings);
    // Stored as a number, while Earnings above is a string and goes through textOf().
    p.Coins = o.value(QLatin1StringView("Coins")).toDouble(p.Coins);
    p.GWon = textOf(o.value(QLatin1StringView("GWon")), p.GWon);
    p.WinR = textOf(o.value(QLatin1StringView("WinR")), p.WinR);
    p.TwoPWin = textOf(o.value(QLatin1StringView("TwoPWin")), p.TwoPWin);
    p.FourPWin = textOf(o.value(QLatin1StringView("FourPWin")), p.FourPWin);
    p.PvtTblWin = textOf(o.value(QLatin1StringView("PvtTblWin")), p.PvtTblWin);
    p.IsKYC = o.value(QLatin1StringView("IsKYC")).toBool(p.IsKYC);
    p.userType = enumOf(o.value(QLatin1StringView("userType")), p.userType);
    p.RefferCode = textOf(o.value(QLatin1StringView("RefferCode")), p.RefferCode);
    p.IsActive = o.value(QLatin1StringView("IsActive")).toBool(p.IsActive);
    p.IsClaimedBonus = o.value(QLatin1StringView("IsClaimedBonus")).toBool(p.IsClaimedBonus);
    // Only a real object is read. With a missing key, a null or another type the nested record
    // keeps its defaults and none of its keys are looked up.
    if (const QJsonValue lobby = o.value(QLatin1StringView("LobbyGames")); lobby.isObject())
        p.LobbyGames = handLobbyFrom(lobby.toObject(), p.LobbyGames);
    return p;
}

// Writes no indentation or line breaks, so the hand-written encoding is not charged for extra
// whitespace.
QByteArray compact(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// Text that is not valid JSON, or whose top level is not an object, gives an empty object and no
// error. The hand-written readers would then return a default record.
QJsonObject parsed(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }

// ----- benchmarks --------------------------------------------------------------------------------

void TableInfo_Encode_Codec(benchmark::State &state)
{
    // Built before the loop, so only the encoding is timed.
    const TableInfoModel t = sampleTable();
    // The library decides how many rounds to run. DoNotOptimize keeps the compiler from dropping a
    // result that nothing reads.
    for (auto _ : state)
        benchmark::DoNotOptimize(json::write(t));
}

void TableInfo_Encode_Hand(benchmark::State &state)
{
    // The same record as in the codec run. The loop covers both steps, building the QJsonObject
    // and turning it into text.
    const TableInfoModel t = sampleTable();
    for (auto _ : state)
        benchmark::DoNotOptimize(compact(handTable(t)));
}

void TableInfo_Decode_Codec(benchmark::State &state)
{
    // Encoded once outside the loop. The hand-written run below gets its text from the same call,
    // so both decoders read the same input.
    const QByteArray text = json::write(sampleTable());
    for (auto _ : state)
        benchmark::DoNotOptimize(json::read<TableInfoModel>(text));
}

void TableInfo_Decode_Hand(benchmark::State &state)
{
    // Parsing the text is inside the loop here, since decoding is measured from text to record.
    const QByteArray text = json::write(sampleTable());
    for (auto _ : state)
        benchmark::DoNotOptimize(handTableFrom(parsed(text)));
}

void Profile_Encode_Codec(benchmark::State &state)
{
    // The larger record, with a nested one inside, shows how the cost grows beyond the flat table.
    const UserProfileModel p = sampleProfile();
    for (auto _ : state)
        benchmark::DoNotOptimize(json::write(p));
}

void Profile_Encode_Hand(benchmark::State &state)
{
    // The loop includes handLobby(), which builds a second QJsonObject in each round.
    const UserProfileModel p = sampleProfile();
    for (auto _ : state)
        benchmark::DoNotOptimize(compact(handProfile(p)));
}

void Profile_Decode_Codec(benchmark::State &state)
{
    // This text holds a nested object, so the codec has to fill a record within a record.
    const QByteArray text = json::write(sampleProfile());
    for (auto _ : state)
        benchmark::DoNotOptimize(json::read<UserProfileModel>(text));
}

void Profile_Decode_Hand(benchmark::State &state)
{
    // Each round parses the text and fills the profile and its lobby record.
    const QByteArray text = json::write(sampleProfile());
    for (auto _ : state)
        benchmark::DoNotOptimize(handProfileFrom(parsed(text)));
}

// The fill step alone, from an already parsed object: the part of decoding the codec owns.
void Profile_FromObject_Codec(benchmark::State &state)
{
    // Parsed before the loop, so the time to read JSON text does not hide the cost of filling the
    // record.
    const QJsonObject object = parsed(json::write(sampleProfile()));
    for (auto _ : state)
        benchmark::DoNotOptimize(json::fromObject<UserProfileModel>(object));
}

void Profile_FromObject_Hand(benchmark::State &state)
{
    // The loop leaves out parsed(), the only difference from Profile_Decode_Hand, so the gap
    // between the two is about the cost of parsing.
    const QJsonObject object = parsed(json::write(sampleProfile()));
    for (auto _ : state)
        benchmark::DoNotOptimize(handProfileFrom(object));
}

// Both mappings must agree, or the figures compare different work.
void checkMappingsAgree()
{
    // The check uses the same sample records as the benchmarks, so it covers the data that is
    // measured.
    const TableInfoModel t = sampleTable();
    const UserProfileModel p = sampleProfile();
    // First both encoders must give equal objects. Then each decoder reads the text written by the
    // other side and must return the sample, which catches an error that one side makes the same
    // way in both directions. Parsed objects are compared instead of text, so differences in
    // spacing or key order do not count.
    const bool same = parsed(json::write(t)) == handTable(t) && parsed(json::write(p)) == handProfile(p)
                      && handTableFrom(parsed(json::write(t))) == t
                      && json::read<TableInfoModel>(compact(handTable(t))) == t
                      && handProfileFrom(parsed(json::write(p))) == p
                      && json::read<UserProfileModel>(compact(handProfile(p))) == p;
    // Ends the program with status 1 before a single figure is printed.
    if (!same) {
        fprintf(stderr, "codec and hand-written mapping disagree\n");
        std::exit(1);
    }
}

} // namespace

// Registers the function under its own name, which appears in the report and can be picked with
// the library's filter option. Each codec run is followed by its hand-written partner, so the two
// figures stand next to each other.
BENCHMARK(TableInfo_Encode_Codec);
BENCHMARK(TableInfo_Encode_Hand);
BENCHMARK(TableInfo_Decode_Codec);
BENCHMARK(TableInfo_Decode_Hand);
BENCHMARK(Profile_Encode_Codec);
BENCHMARK(Profile_Encode_Hand);
BENCHMARK(Profile_Decode_Codec);
BENCHMARK(Profile_Decode_Hand);
// This pair times the filling alone; the decode pairs above include parsing.
BENCHMARK(Profile_FromObject_Codec);
BENCHMARK(Profile_FromObject_Hand);

// Written out instead of using BENCHMARK_MAIN(), because the mappings have to be checked before
// anything is timed.
int main(int argc, char **argv)
{
    checkMappingsAgree();
    // Takes the options it knows out of argc and argv, so what is left for the next check is the
    // program name and anything unknown.
    benchmark::Initialize(&argc, argv);
    // A mistyped option ends the run with status 1 instead of being ignored.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Runs the registered functions that match the options, then prints their figures.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
