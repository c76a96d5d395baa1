/*
 * Puts a game session between a scripted server, clock, network and reachability switch, and
 * checks what it sends, which callbacks it runs and what the player is shown. Each test builds its
 * own Rig, so connection state starts afresh, while preferences and the log are reached through
 * static calls outside it. The usual path is to connect the rig, call the session, let the queued
 * work run with settle(), then play the server's part with push() or answer() and compare.
 * Requests are read back with sent() under the hub method's name. Order matters: an answer is
 * pushed after the request it belongs to has gone out, and the server's up or silent switch is set
 * before the step it should affect.
 */
#include "support/NetRig.h"

#include "net/session/DeviceIdentity.h"
#include "records/GlobalEventCode.h"
#include "records/PlayerAppScreen.h"

#include <QSignalSpy>
#include <QTest>

using namespace ludo;
using namespace ludo::net;
using namespace ludo::net::test;
using signalr::ConnectionState;

namespace {

// Fills in the three fields that decide routing and leaves the others at their defaults. The
// method defaults to a non-empty text because an empty one is a case of its own:
// answersPlayerScreen() expects an error in the log for it.
BaseDataModel envelope(RequestType type, const QString &roomId, const QString &method = QStringLiteral("m"))
{
    BaseDataModel e;
    e.Type = type;
    e.RoomId = roomId;
    e.Method = method;
    return e;
}

// Serves both as the payload of a room answer and as a value to write into the active room.
// Without a msg the text stays null, which suits the requests, where no answer text exists yet.
RoomInfo roomOf(const QString &lobbyId, const QString &roomId, const QString &msg = {})
{
    RoomInfo room;
    room.LobbyId = lobbyId;
    room.RoomId = roomId;
    room.Msg = msg;
    return room;
}

// Requests carry JSON as text inside JSON, so tests call this once for each nested layer. Text
// that isn't an object gives an empty object, so a malformed layer shows up as a failed comparison
// further on and not as a crash.
QJsonObject parse(const QString &text)
{
    return json::parseObject(text.toUtf8()).value_or(QJsonObject());
}

} // namespace

// Qt Test runs each private slot as a test, except init() and cleanup(), which it calls around
// them, and the slots ending in _data, which supply the rows for the slot of the same name.
class TestSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each data row too, so logContains() can't be satisfied, or upset, by a message
    // that an earlier row left behind.
    void init()
    {
        Log::setEnabled(true);
        Log::clearRecent();
    }
    // Qt Test calls this even after a failed check has returned early from the test, so logging
    // doesn't stay on.
    void cleanup() { Log::setEnabled(false); }

    // Each envelope reaches exactly one listener; a table event of another room reaches none.
    void routesEnvelopesByType_data()
    {
        QTest::addColumn<RequestType>("type");
        QTest::addColumn<QString>("activeRoom");
        QTest::addColumn<QString>("envelopeRoom");
        // Holds the word the expected listener writes down; an empty text means that none of the
        // three may be called.
        QTest::addColumn<QString>("listener");
        QTest::newRow("API") << RequestType::API << "r-1"
                             << "other"
                             << "api";
        // The rooms differ on purpose: with the API row it shows that the room check applies to
        // table events and not to these types.
        QTest::newRow("RPC ignores the room") << RequestType::RPC << "r-1"
                                              << "other"
                                              << "rpc";
        QTest::newRow("EVENT of the active room") << RequestType::EVENT << "r-1"
                                                  << "r-1"
                                                  << "event";
        QTest::newRow("EVENT of another room") << RequestType::EVENT << "r-1"
                                               << "r-2"
                                               << "";
        QTest::newRow("EVENT while in no room") << RequestType::EVENT << ""
                                                << "r-2"
                                                << "";
        // Two null ids count as the same room, so the event is delivered. In the row before, the
        // envelope names a room the player isn't in, and it is dropped.
        QTest::newRow("EVENT, both ids absent") << RequestType::EVENT << QString() << QString() << "event";
        // Here the rooms do match, so it is the type and not the room check that keeps the
        // envelope from the three listeners.
        QTest::newRow("GLOBAL goes its own way") << RequestType::GLOBAL << "r-1"
                                                 << "r-1"
                                                 << "";
    }
    void routesEnvelopesByType()
    {
        QFETCH(RequestType, type);
        QFETCH(QString, activeRoom);
        QFETCH(QString, envelopeRoom);
        QFETCH(QString, listener);

        Rig rig;
        QVERIFY(rig.connect());
        // The room id is written straight into the session's own room object, which saves a join
        // and its answer.
        rig.session->ActiveRoom()->RoomId = activeRoom;
        // One shared list for all three listeners lets a single comparison catch a wrong listener,
        // a second delivery and a delivery where none is due.
        QStringList heard;
        rig.session->AttachApi([&heard](const BaseDataModel &) { heard << QStringLiteral("api"); });
        rig.session->AttachRpc([&heard](const BaseDataModel &) { heard << QStringLiteral("rpc"); });
        rig.session->AttachEvent([&heard](const BaseDataModel &) { heard << QStringLiteral("event"); });

        QVERIFY(rig.answer(envelope(type, envelopeRoom)));
        QCOMPARE(heard, listener.isEmpty() ? QStringList() : QStringList{listener});
    }

    // Detaching the table layer takes its broadcast listener too.
    void detachingTheTableLayerTakesItsBroadcastListener()
    {
        Rig rig;
        QVERIFY(rig.connect());
        // The same broadcast is pushed twice. The first push proves that the listener was
        // attached, the second that DetachEvent() removed it, so the count must stop at 1; a count
        // of 0 would mean it had never worked.
        int broadcasts = 0;
        rig.session->AttachPublicBroadcast([&broadcasts](const BroadcastDataModel &) { ++broadcasts; });
        QVERIFY(rig.push(QStringLiteral("OnPublicBroadcast"), BroadcastDataModel{}));
        rig.session->DetachEvent();
        QVERIFY(rig.push(QStringLiteral("OnPublicBroadcast"), BroadcastDataModel{}));
        QCOMPARE(broadcasts, 1);
    }

    // The server asks which screen the player is on; only a record with both ids is answered.
    void answersPlayerScreen_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("lobbyId");
        QTest::addColumn<QString>("roomId");
        QTest::addColumn<bool>("answered");
        QTest::newRow("with both ids") << "200"
                                       << "l-1"
                                       << "r-1" << true;
        QTest::newRow("without ids") << "200"
                                     << ""
                                     << "" << false;
        QTest::newRow("without a room id") << "200"
                                           << "l-1"
                                           << "" << false;
        // This code begins with the same three digits as the answered one, so the row would fail
        // if the method were matched by its beginning instead of as a whole.
        QTest::newRow("the update code is not answered") << "2001"
                                                         << "l-1"
                                                         << "r-1" << false;
        QTest::newRow("no method") << ""
                                   << "l-1"
                                   << "r-1" << false;
    }
    void answersPlayerScreen()
    {
        QFETCH(QString, method);
        QFETCH(QString, lobbyId);
        QFETCH(QString, roomId);
        QFETCH(bool, answered);

        Rig rig;
        QVERIFY(rig.connect());
        // The scene has to be current before the question arrives, since the reply reports it as
        // the player's screen.
        rig.scenes.LoadScene(Constant::SCENE_LOBBY);
        PlayerAppScreen asked;
        asked.UserId = QStringLiteral("u-7");
        asked.Pos = 2;
        asked.LobbyId = lobbyId;
        asked.RoomId = roomId;
        // The envelope itself gets a null room id; the ids under test travel in Data alone. The
        // reply is expected to carry them on its own envelope as well.
        BaseDataModel e = envelope(RequestType::GLOBAL, {}, method);
        e.Data = json::toObject(asked);
        QVERIFY(rig.push(QStringLiteral("GlobalEventResponse"), e));

        const QList<QJsonObject> sent = rig.sent(QStringLiteral("OnGlobalEvent"));
        QCOMPARE(sent.size(), answered ? 1 : 0);
        // An envelope without a method is reported in the log as well as left unanswered; the
        // other unanswered rows aren't checked for a message.
        if (method.isEmpty())
            QVERIFY(logContains(QStringLiteral("Something went wrong please check RPC response data")));
        // Rows without a reply must stop here, because first() on an empty list is not allowed.
        if (!answered)
            return;
        const BaseDataModel reply = json::fromObject<BaseDataModel>(sent.first());
        QCOMPARE(reply.Type, RequestType::GLOBAL);
        QCOMPARE(reply.Method, QStringLiteral("200"));
        QCOMPARE(reply.LobbyId, lobbyId);
        QCOMPARE(reply.RoomId, roomId);
        QCOMPARE(reply.ActionCode, 0);
        // The reply returns the question's record with the screen filled in. Comparing whole
        // records makes sure that the user id and position come back unchanged.
        PlayerAppScreen expected = asked;
        expected.AppScreen = Constant::SCENE_LOBBY;
        QCOMPARE(json::fromObject<PlayerAppScreen>(reply.Data.toObject()), expected);
    }

    // The close a switch causes is not news; OnConnect runs once the user is signed in there.
    void switchServerSignsTheUserInOnTheNewServer_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::newRow("user accepted") << true;
        QTest::newRow("user refused") << false;
    }
    void switchServerSignsTheUserInOnTheNewServer()
    {
        QFETCH(bool, accepted);
        Rig rig;
        // The switch signs the user in by itself and takes the id from the stored profile, so the
        // profile must be there before SwitchServer() is called.
        PreferenceManager::SetUserProfile(sampleProfile());
        QVERIFY(rig.connect());

        int connected = 0;
        QStringList failures;
        rig.session->SwitchServer(
            false, QStringLiteral("tables.test:7000"), [&connected]() { ++connected; },
            [&failures](const QString &why) { failures << why; });
        // The flag is already set when SwitchServer() returns, before any queued work has run.
        QVERIFY(rig.session->IsSwitchingServer());
        rig.settle();
        // After settling, the old connection has closed and the new one is up. The switch counts
        // as over at this point, although the sign-in is still unanswered and the caller's success
        // action is still waiting.
        QVERIFY(!rig.toasts.contains(Constant::MESSAGE_DISCONNECTED_FROM_SERVER));
        QCOMPARE(rig.session->ConnectionState(), ConnectionState::Connected);
        QVERIFY(!rig.session->IsSwitchingServer());
        QVERIFY(rig.session->GetServerAddress().contains(QStringLiteral("tables.test:7000")));

        const QList<QJsonObject> users = rig.sent(QStringLiteral("ConnectUser"));
        QCOMPARE(users.size(), 1);
        QCOMPARE(users.first().value(QStringLiteral("UserId")).toString(), QStringLiteral("u-7"));
        LobbyInfo lobby;
        lobby.LobbyId = QStringLiteral("lobby-1");
        // Both rows push the same payload, so the method name alone decides which of the two
        // callbacks runs.
        QVERIFY(rig.push(accepted ? QStringLiteral("OnConnectUser") : QStringLiteral("OnConnectUserFailed"),
                         lobby));
        QCOMPARE(connected, accepted ? 1 : 0);
        // Exactly one callback may run: an accepted user gives one success and no failure text, a
        // refused one gives no success and one failure text.
        QCOMPARE(failures, accepted ? QStringList() : QStringList{Constant::MESSAGE_CONNET_USER_FAILED});
    }

    // A server answer may name any host: the connection (and the user's token with it) moves only to
    // the configured server's host or a plugin host of the settings; any other is refused at once
    // and the connection stays where it is.
    void switchServerOnlyToAllowedHosts_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("a plugin host") << "tables.test:7000" << true;
        // Scheme, capitals and trailing slash must not matter: the address is reduced to its host,
        // and hosts are compared without regard to case.
        QTest::newRow("a plugin host, as a URL in capitals") << "https://BACKUP.test/" << true;
        // The port takes no part in the comparison; the host alone decides.
        QTest::newRow("the server's own host, another port") << "game.test:5001" << true;
        QTest::newRow("another host") << "evil.test:7000" << false;
        // An allowed name is merely the beginning of this host, so the row holds only if the
        // complete host is compared.
        QTest::newRow("a plugin host's look-alike") << "tables.test.evil.test" << false;
        QTest::newRow("no host") << "" << false;
    }
    void switchServerOnlyToAllowedHosts()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        Rig rig;
        PreferenceManager::SetUserProfile(sampleProfile());
        QVERIFY(rig.connect());
        // Remembered so that the end of the test can show that a refused switch left the address
        // as it was.
        const QString before = rig.session->GetServerAddress();
        QStringList failures;
        rig.session->SwitchServer(false, address, {}, [&failures](const QString &why) { failures << why; });
        // The decision is made inside the call, so the flag can be read without settling. Allowed
        // rows end here, as carrying a switch through is covered by the tests around this one.
        QCOMPARE(rig.session->IsSwitchingServer(), allowed);
        if (allowed)
            return;
        // The refusal reaches the caller before settle() runs, so code that calls SwitchServer()
        // must be ready for its failure callback during the call itself.
        QCOMPARE(failures, QStringList{QStringLiteral("Invalid server address!")});
        rig.settle();
        QCOMPARE(rig.session->ConnectionState(), ConnectionState::Connected);
        QCOMPARE(rig.session->GetServerAddress(), before);
        QVERIFY(rig.sent(QStringLiteral("ConnectUser")).size() <= 1);
    }

    // A switch to a server that cannot be reached, or that is lost before it answers the sign-in,
    // ends: the caller hears it once, the switch is over and the reconnect schedule looks after the
    // connection again (it tries the new server, and reconnects once it is there).
    void switchServerThatFailsEnds_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("the server refuses") << false;
        QTest::newRow("lost before the sign-in is answered") << true;
    }
    void switchServerThatFailsEnds()
    {
        QFETCH(bool, reachable);
        Rig rig;
        PreferenceManager::SetUserProfile(sampleProfile());
        QVERIFY(rig.connect());
        QSignalSpy reconnected(rig.session.get(), &SignalRConnection::ReconnectedToServer);

        int connected = 0;
        QStringList failures;
        // Set after the first connection is up, so in the unreachable row the server turns down
        // the switch and not the rig's own connect.
        rig.server.up = reachable;
        rig.session->SwitchServer(
            false, QStringLiteral("tables.test:7000"), [&connected]() { ++connected; },
            [&failures](const QString &why) { failures << why; });
        rig.settle();
        // In the reachable row the switch gets as far as the sign-in and then waits. The server
        // goes down before the connection is ended; in the other order a reconnect could succeed
        // and hide the state checked below.
        if (reachable) {
            QCOMPARE(rig.sent(QStringLiteral("ConnectUser")).size(), 1);
            QVERIFY(failures.isEmpty());
            rig.server.up = false;
            QVERIFY(rig.server.endConnection());
        } else {
            // The one close here is the switch's own, so the player isn't told about a lost
            // connection; the caller's failure callback reports the outcome.
            QVERIFY(!rig.toasts.contains(Constant::MESSAGE_DISCONNECTED_FROM_SERVER));
        }
        // Both rows join again here and must end alike: one failure text, no success, no switch
        // under way, a closed connection and a reconnect waiting for its time.
        QCOMPARE(failures, QStringList{Constant::MESSAGE_CONNET_USER_FAILED});
        QCOMPARE(connected, 0);
        QVERIFY(!rig.session->IsSwitchingServer());
        QCOMPARE(rig.session->ConnectionState(), ConnectionState::Closed);
        QVERIFY(rig.session->isReconnectScheduled());

        // The two rows have made different numbers of attempts by now, so the next one is measured
        // against this count.
        const int before = rig.server.count(QStringLiteral("negotiate"));
        // One second brings exactly one more attempt. The server is still down, so it fails, but
        // its address shows that a failed switch keeps the new server and doesn't go back to the
        // old one.
        rig.clock.advance(1.0);
        QCOMPARE(rig.server.count(QStringLiteral("negotiate")), before + 1);
        QVERIFY(rig.server.requests.last().url.toString().contains(QStringLiteral("tables.test:7000")));
        rig.server.up = true;
        // Five seconds leave room for the next scheduled attempt, which now succeeds; the exact
        // delay is not part of the check.
        rig.clock.advance(5.0);
        QCOMPARE(rig.session->ConnectionState(), ConnectionState::Connected);
        QCOMPARE(reconnected.size(), 1);
        // A late answer to the sign-in changes nothing: the switch ended once.
        QVERIFY(rig.push(QStringLiteral("OnConnectUser"), LobbyInfo{}));
        QCOMPARE(connected, 0);
        QCOMPARE(failures.size(), 1);
    }

    // A newer switch takes over: the older one's caller hears it failed, the newer one goes on.
    void newerSwitchTakesOver()
    {
        Rig rig;
        PreferenceManager::SetUserProfile(sampleProfile());
        QVERIFY(rig.connect());
        // A silent server gives no answer, neither success nor refusal, which keeps the first
        // switch under way until the second one arrives.
        rig.server.silent = true;
        QStringList heard;
        rig.session->SwitchServer(
            false, QStringLiteral("first.test:7000"), [&heard]() { heard << "first connected"; },
            [&heard](const QString &why) { heard << "first: " + why; });
        rig.settle();
        // Answers are turned on again before the second call, so the newer switch can complete
        // while the older one is still unfinished.
        rig.server.silent = false;
        rig.session->SwitchServer(
            false, QStringLiteral("second.test:7000"), [&heard]() { heard << "second connected"; },
            [&heard](const QString &why) { heard << "second: " + why; });
        // The older caller is told inside the second SwitchServer() call, before any settling. The
        // switching flag stays set, since it now stands for the newer switch.
        QCOMPARE(heard, QStringList{"first: " + Constant::MESSAGE_CONNET_USER_FAILED});
        QVERIFY(rig.session->IsSwitchingServer());
        rig.settle();
        // The newer switch is over once its connection is up, yet its success action still waits
        // for the sign-in answer pushed below. That answer must not reach the older caller.
        QVERIFY(!rig.session->IsSwitchingServer());
        QVERIFY(rig.session->GetServerAddress().contains(QStringLiteral("second.test:7000")));
        QVERIFY(rig.push(QStringLiteral("OnConnectUser"), LobbyInfo{}));
        QCOMPARE(heard, (QStringList{"first: " + Constant::MESSAGE_CONNET_USER_FAILED, "second connected"}));
    }

    // Requests made before the connection is up all go out, in the order they were made.
    void requestsWhileConnectingAllGoOut()
    {
        Rig rig;
        TableInfoModel table;
        table.LobbyName = QStringLiteral("ONLINE_CLASSIC_2_10");
        // The rig isn't connected here: this first request starts the connection, and the two
        // after it have to wait for the same one.
        rig.session->JoinGame(table, GameJoinMode::CreateAndJoin, {}, {}, true);
        rig.session->RaiseEvent(QStringLiteral("12"), QJsonValue(), 0, RequestType::EVENT);
        rig.session->PublicBroadcast(QStringLiteral("ChatMessage"), QJsonObject{{"Message", "hi"}});
        // Nothing has been settled yet, so the connection is still at its first step and all three
        // requests are waiting.
        QCOMPARE(rig.session->ConnectionState(), ConnectionState::Negotiating);
        rig.settle();
        QStringList methods;
        for (const FakeServer::Invocation &i : rig.server.invocations)
            methods << i.method;
        // Comparing the full list checks the order as well as the count; a lost, doubled or
        // overtaking request would each change it.
        QCOMPARE(methods, (QStringList{"JoinRoom", "OnRequestEvent", "PublicBroadcast"}));
        // Three waiting requests must share one connection attempt and not start one each.
        QCOMPARE(rig.server.count(QStringLiteral("negotiate")), 1);
    }

    // The profile a room gets says who sits there and nothing more.
    void roomProfileCarriesOnlyWhoSitsThere_data()
    {
        // Chooses the path through the session, because a join by table settings, a join by ids
        // and a leave each build the player's profile into a request.
        QTest::addColumn<QString>("operation");
        QTest::newRow("join by table settings") << "table";
        QTest::newRow("join by ids") << "ids";
        QTest::newRow("leave") << "leave";
    }
    void roomProfileCarriesOnlyWhoSitsThere()
    {
        QFETCH(QString, operation);
        Rig rig;
        // The private fields get recognisable values, so that the text search at the end can find
        // them wherever they turn up.
        UserProfileModel stored = sampleProfile();
        stored.PPic = QStringLiteral("avatar-3");
        stored.LoginId = QStringLiteral("rani-login");
        stored.Email = QStringLiteral("rani@example.org");
        stored.Name = QStringLiteral("Rani Full Name");
        stored.ReferredBy = QStringLiteral("ref-1");
        PreferenceManager::SetUserProfile(stored);
        QVERIFY(rig.connect());

        QString sentProfile;
        if (operation == QLatin1String("leave")) {
            rig.session->LeaveRoom(QStringLiteral("l-1"), QStringLiteral("r-1"), {});
            rig.settle();
            const QList<QJsonObject> leaves = rig.sent(QStringLiteral("LeaveRoom"));
            QCOMPARE(leaves.size(), 1);
            // A leave holds the profile one level down: PlayerInfo is JSON text with a profile
            // entry, which is JSON text again and is parsed at the comparison.
            sentProfile = parse(leaves.first().value(QStringLiteral("PlayerInfo")).toString())
                              .value(QStringLiteral("profile"))
                              .toString();
        } else {
            if (operation == QLatin1String("table"))
                rig.session->JoinGame(TableInfoModel{}, GameJoinMode::RandomJoin, {}, {}, true);
            else
                rig.session->JoinGame(QStringLiteral("l-1"), QStringLiteral("r-1"), QStringLiteral("lobby"),
                                      QStringLiteral("room"), QStringLiteral("LudoPlugin"), false, {}, {});
            rig.settle();
            const QList<QJsonObject> joins = rig.sent(QStringLiteral("JoinRoom"));
            QCOMPARE(joins.size(), 1);
            // A join holds it deeper: roomOptions is JSON text, PlayerProperties an object inside
            // it, and profile JSON text once more.
            sentProfile = parse(joins.first().value(QStringLiteral("roomOptions")).toString())
                              .value(QStringLiteral("PlayerProperties"))
                              .toObject()
                              .value(QStringLiteral("profile"))
                              .toString();
        }
        // Whole objects are compared, so an extra key fails the test just as a wrong value does. A
        // field added to the room profile has to be added here on purpose.
        const QJsonObject expected{{QStringLiteral("UserId"), QStringLiteral("u-7")},
                                   {QStringLiteral("UName"), QStringLiteral("rani")},
                                   {QStringLiteral("PPic"), QStringLiteral("avatar-3")}};
        QCOMPARE(parse(sentProfile), expected);
        // Nor anywhere else in what went to the server, or into the log.
        QString everything;
        // Arguments are recorded as they were sent, encrypted, so each is decrypted first; a
        // search of the raw text would find nothing and prove nothing.
        for (const FakeServer::Invocation &i : rig.server.invocations)
            everything += decrypt(i.arguments.first().toString());
        // Each of these values has to be non-empty, because contains() is true for an empty text
        // and the check would fail. Those not set above come from sampleProfile().
        for (const QString &kept : {stored.MobNo, stored.LoginId, stored.Email, stored.Name, stored.Pin,
                                    stored.Guid, stored.ReferredBy}) {
            QVERIFY2(!everything.contains(kept), qPrintable(kept));
            QVERIFY2(!logContains(kept), qPrintable(kept));
        }
    }

    // Only the first close after a connect says so.
    void disconnectedToastOncePerConnection()
    {
        Rig rig;
        QVERIFY(rig.connect());
        // The server goes down before the connection ends, so that the reconnect attempts fail as
        // well and produce further closes.
        rig.server.up = false;
        QVERIFY(rig.server.endConnection());
        rig.settle();
        QCOMPARE(rig.toasts.count(Constant::MESSAGE_DISCONNECTED_FROM_SERVER), 1);
        QVERIFY(rig.loaderShown());
        QCOMPARE(rig.loaderText(), Constant::MESSAGE_CONNECTING_TO_SERVER);
        rig.clock.advance(1.0); // the reconnect attempt fails and closes again
        // One negotiation belongs to the first connect and at least one to the retry. This proves
        // that a second failure really took place before the toast count is compared again.
        QVERIFY(rig.server.count(QStringLiteral("negotiate")) >= 2);
        QCOMPARE(rig.toasts.count(Constant::MESSAGE_DISCONNECTED_FROM_SERVER), 1);
    }

    // Without internet, Connect() opens a dialog and asks the server for nothing. Its button
    // repeats the attempt with the caller's original callback, so one Connect() call still ends in
    // one success.
    void connectWithoutInternetOffersReconnect()
    {
        Rig rig;
        rig.reachability.set(false);
        int connected = 0;
        rig.session->Connect([&connected]() { ++connected; }, {});
        rig.settle();
        const InfoDialogController &info = rig.dialogs.InfoDialog();
        QVERIFY(info.isVisible());
        QCOMPARE(info.title(), QStringLiteral("Tips"));
        QCOMPARE(info.message(), Constant::MESSAGE_INTERNET_CONNECTION_ERROR);
        QCOMPARE(info.buttonText(), QStringLiteral("Reconnect"));
        QVERIFY(info.iconVisible());
        QCOMPARE(rig.server.count(QStringLiteral("negotiate")), 0);

        // The internet must be back before the button is clicked, as the click starts a new
        // attempt at once.
        rig.reachability.set(true);
        rig.dialogs.InfoDialog().clickAction();
        rig.settle();
        QCOMPARE(connected, 1);
    }

    // The internet watch repeats its warning; a server switch keeps quiet about it.
    void internetLossWarns_data()
    {
        QTest::addColumn<bool>("switching");
        QTest::newRow("online") << false;
        QTest::newRow("switching servers") << true;
    }
    void internetLossWarns()
    {
        QFETCH(bool, switching);
        Rig rig;
        QVERIFY(rig.connect());
        if (switching) {
            rig.server.silent = true; // the switch stays under way
            rig.session->SwitchServer(true, {}, {}, {});
            rig.settle();
            rig.dialogs.HideLoader();
        }
        // Connecting or switching may already have shown toasts, so the difference from this count
        // is what matters.
        const int before = rig.toasts.size();
        rig.reachability.set(false);
        // Half a second is enough for the watch to notice the loss, and short enough that one
        // warning is expected and not a repeated one.
        rig.clock.advance(0.5);
        QCOMPARE(rig.toasts.size() - before, switching ? 0 : 1);
        if (!switching) {
            QCOMPARE(rig.toasts.last(), Constant::MESSAGE_INTERNET_CONNECTION_ERROR);
            QCOMPARE(rig.loaderText(), Constant::MESSAGE_CONNECTING_TO_SERVER);
        }
    }

    // The IP echo is asked over https, or over http only where the installation allows it.
    void ipEchoFollowsTheHttpsRule_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowHttp");
        QTest::addColumn<bool>("asked");
        QTest::newRow("https") << "https://ip.test/" << false << true;
        QTest::newRow("http refused") << "http://ip.test/" << false << false;
        QTest::newRow("http allowed") << "http://ip.test/" << true << true;
        // The permission is given here and the address is refused all the same: it opens http and
        // no other scheme.
        QTest::newRow("other scheme") << "ftp://ip.test/" << true << false;
    }
    void ipEchoFollowsTheHttpsRule()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowHttp);
        QFETCH(bool, asked);
        Rig rig;
        // Counted as a difference, so that calls made while the rig was being set up don't disturb
        // the result.
        const qsizetype before = rig.network.calls.size();
        rig.device.lookUp(QUrl(address), allowHttp);
        QCOMPARE(rig.network.calls.size() - before, asked ? 1 : 0);
    }

    // The sign-in record is gathered from several places: the user id from the caller, the token
    // from the preferences, the IP address from the echo's reply and the device id from
    // DeviceIdentity.
    void connectUserSendsTheStoredIdentity()
    {
        Rig rig;
        PreferenceManager::SetUserToken(QStringLiteral("token-of-u7"));
        rig.device.lookUp(QUrl(QStringLiteral("https://ip.test/")));
        QVERIFY(rig.network.last());
        // The echo answers with the bare address as text. It has to arrive before ConnectUser() is
        // called, since the record is filled with what is known by then.
        rig.network.last()->reply->respond("203.0.113.7");
        QVERIFY(rig.connect());

        int refused = 0;
        rig.session->ConnectUser(QStringLiteral("u-7"), {}, [&refused]() { ++refused; });
        rig.settle();
        const QList<QJsonObject> users = rig.sent(QStringLiteral("ConnectUser"));
        QCOMPARE(users.size(), 1);
        Actor expected;
        expected.UserId = QStringLiteral("u-7");
        expected.UserToken = QStringLiteral("token-of-u7");
        expected.IpAddress = QStringLiteral("203.0.113.7");
        expected.DeviceId = DeviceIdentity::GetDeviceId();
        // Comparing whole records also checks the fields not set above, which must be at their
        // defaults.
        QCOMPARE(json::fromObject<Actor>(users.first()), expected);
        // The fallback of -1 tells an absent key from a zero: a missing Lat would read as -1 and
        // fail, so the request must really contain the number 0.
        QCOMPARE(users.first().value(QStringLiteral("Lat")).toDouble(-1), 0.0);
        QCOMPARE(users.first().value(QStringLiteral("Long")).toDouble(-1), 0.0);
        QVERIFY(!logContains(QStringLiteral("token-of-u7")));

        QVERIFY(rig.push(QStringLiteral("OnConnectUserFailed"), LobbyInfo{}));
        QCOMPARE(refused, 1);
    }

    // The join request carries the table, the player's room profile, the HUD figures and the
    // joiner flag as the platform's JSON: enumerations as numbers.
    void joinGameByTableSettings_data()
    {
        QTest::addColumn<GameJoinMode>("mode");
        // The join mode goes out as a digit in text form. An empty text marks the row in which no
        // request is expected.
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("isPublic");
        QTest::newRow("random join") << GameJoinMode::RandomJoin << "2" << true;
        QTest::newRow("create and join") << GameJoinMode::CreateAndJoin << "1" << false;
        QTest::newRow("join sends nothing") << GameJoinMode::Join << "" << true;
    }
    void joinGameByTableSettings()
    {
        QFETCH(GameJoinMode, mode);
        QFETCH(QString, method);
        QFETCH(bool, isPublic);

        Rig rig;
        PreferenceManager::SetUserProfile(sampleProfile());
        QVERIFY(rig.connect());
        TableInfoModel table;
        table.LobbyName = QStringLiteral("ONLINE_CLASSIC_2_10");
        table.RoomName = QStringLiteral("ONLINE_CLASSIC_10");
        table.gameType = GameType::ONLINE;
        table.gameMode = GameMode::TURBO;
        table.MaxPlayer = 2;
        table.PlayerTTL = 30;
        table.RoomTTL = 60;
        table.IsNewJoiner = false;
        // Both callbacks raise the same counter. It must still be 0 after settling, because
        // sending a request isn't an answer, and a mode that sends nothing runs neither callback.
        int actions = 0;
        rig.session->JoinGame(
            table, mode, [&actions](const ServerManager::RoomRef &) { ++actions; },
            [&actions](const ServerManager::RoomRef &) { ++actions; }, isPublic);
        rig.settle();
        QCOMPARE(actions, 0);

        const QList<QJsonObject> joins = rig.sent(QStringLiteral("JoinRoom"));
        QCOMPARE(joins.size(), method.isEmpty() ? 0 : 1);
        if (method.isEmpty())
            return;
        const QJsonObject join = joins.first();
        QCOMPARE(join.value(QStringLiteral("Method")).toString(), method);
        QCOMPARE(join.value(QStringLiteral("lobby")).toString(), table.LobbyName);
        QCOMPARE(join.value(QStringLiteral("Plugin")).toString(), table.Plugin);
        // Flags travel as the words True and False with a capital, not as JSON booleans;
        // IsNewJoiner below follows the same rule.
        QCOMPARE(join.value(QStringLiteral("IsPublicRoom")).toString(),
                 isPublic ? QStringLiteral("True") : QStringLiteral("False"));
        // isNull() is true for an explicit null and false for an absent key, so a random join must
        // send roomName as null, while creating a room must send a value.
        QCOMPARE(join.value(QStringLiteral("roomName")).isNull(), mode == GameJoinMode::RandomJoin);

        const QJsonObject options = parse(join.value(QStringLiteral("roomOptions")).toString());
        QCOMPARE(options.value(QStringLiteral("MaxPlayers")).toInt(), 2);
        QCOMPARE(options.value(QStringLiteral("PlayerTtl")).toInt(), 30);
        QCOMPARE(options.value(QStringLiteral("EmptyRoomTtl")).toInt(), 60);
        // Three layers lie between the request and the table: roomOptions is text,
        // CustomRoomProperties an object in it, and TableInfo text again.
        const QJsonObject tableJson = parse(options.value(QStringLiteral("CustomRoomProperties"))
                                                .toObject()
                                                .value(QStringLiteral("TableInfo"))
                                                .toString());
        // Comparing JSON values and not converted ones makes the type count: the mode has to be a
        // number, and the unset TId an empty text instead of null or an absent key.
        QCOMPARE(tableJson.value(QStringLiteral("gameMode")), QJsonValue(int(GameMode::TURBO)));
        QCOMPARE(tableJson.value(QStringLiteral("TId")), QJsonValue(QStringLiteral("")));

        const QJsonObject players = options.value(QStringLiteral("PlayerProperties")).toObject();
        QCOMPARE(players.value(QStringLiteral("IsNewJoiner")).toString(), QStringLiteral("False"));
        const QJsonObject profile = parse(players.value(QStringLiteral("profile")).toString());
        QCOMPARE(profile.value(QStringLiteral("UserId")).toString(), QStringLiteral("u-7"));
        const QJsonObject hud = parse(players.value(QStringLiteral("HudData")).toString());
        QCOMPARE(hud.value(QStringLiteral("GWon")).toString(), QStringLiteral("12"));
    }

    // A failed join, a switch and a leave clear the ids of the one room object everybody holds.
    void roomAnswersClearTheActiveRoomInPlace_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("join failed") << "OnRoomJoinFailed";
        QTest::newRow("switched") << "OnSwitchRoom";
        QTest::newRow("left") << "OnLeaveRoom";
    }
    void roomAnswersClearTheActiveRoomInPlace()
    {
        QFETCH(QString, answer);
        Rig rig;
        QVERIFY(rig.connect());

        ServerManager::RoomRef held;
        ServerManager::RoomRef failed;
        // The callback keeps the pointer it is given, as a game screen might, so the test can see
        // later whether that same object was changed or replaced.
        const auto keep = [&held](const ServerManager::RoomRef &room) { held = room; };
        const auto keepFailed = [&failed](const ServerManager::RoomRef &room) { failed = room; };
        rig.session->JoinGame(QStringLiteral("l-1"), QStringLiteral("r-1"), QStringLiteral("lobby"),
                              QStringLiteral("room"), QStringLiteral("LudoPlugin"), true, keep, keepFailed);
        rig.settle();
        // Joining by ids is a method of its own, 3, next to the 1 and 2 of the joins by table
        // settings.
        QCOMPARE(rig.sent(QStringLiteral("JoinRoom")).first().value(QStringLiteral("Method")).toString(),
                 QStringLiteral("3"));
        QVERIFY(
            rig.push(QStringLiteral("OnRoomJoined"), roomOf(QStringLiteral("l-1"), QStringLiteral("r-1"))));
        QVERIFY(held);
        // This compares pointers, so it proves that the join handed out the session's own room
        // object and not an equal copy.
        QCOMPARE(held, rig.session->ActiveRoom());
        QCOMPARE(held->RoomId, QStringLiteral("r-1"));

        // The failed-join row sends no further request. Its answer runs the failure callback given
        // to JoinGame() earlier, which is still waiting even though that join has been answered
        // with success.
        ServerManager::RoomRef answered;
        if (answer == QLatin1String("OnSwitchRoom"))
            rig.session->SwitchRoom(QStringLiteral("l-1"), QStringLiteral("r-1"),
                                    [&answered](const ServerManager::RoomRef &room) { answered = room; });
        else if (answer == QLatin1String("OnLeaveRoom"))
            rig.session->LeaveRoom([&answered](const ServerManager::RoomRef &room) { answered = room; });
        rig.settle();
        QVERIFY(
            rig.push(answer, roomOf(QStringLiteral("l-1"), QStringLiteral("r-1"), QStringLiteral("why"))));

        // The pointer must be unchanged and its ids empty. Replacing the object would leave
        // earlier holders with the old ids.
        QCOMPARE(held, rig.session->ActiveRoom());
        QVERIFY(held->RoomId.isEmpty());
        QVERIFY(held->LobbyId.isEmpty());
        if (answer == QLatin1String("OnRoomJoinFailed"))
            answered = failed;
        QVERIFY(answered);
        // The callback's room still has the id r-1 while the held one is empty, so callers receive
        // the answer as a separate record and can tell which room it was about.
        QCOMPARE(answered->Msg, QStringLiteral("why"));
        QCOMPARE(answered->RoomId, QStringLiteral("r-1"));
    }

    // Two leaves out at once (the table's own and its caller's) get two answers: the waiting action
    // runs once, not once per answer.
    void twoLeaveAnswersRunTheWaitingActionOnce()
    {
        Rig rig;
        QVERIFY(rig.connect());
        int first = 0, second = 0;
        // Both requests go out, but there is one place for a waiting action: the second call's
        // action displaces the first, which therefore never runs. The first answer uses the action
        // up and the second finds none, giving 0 and 1.
        rig.session->LeaveRoom(QStringLiteral("l-1"), QStringLiteral("r-1"), [&first](const ServerManager::RoomRef &) { ++first; });
        rig.session->LeaveRoom(QStringLiteral("l-1"), QStringLiteral("r-1"), [&second](const ServerManager::RoomRef &) { ++second; });
        rig.settle();
        QCOMPARE(rig.sent(QStringLiteral("LeaveRoom")).size(), 2);
        QVERIFY(rig.push(QStringLiteral("OnLeaveRoom"), roomOf(QStringLiteral("l-1"), QStringLiteral("r-1"), QStringLiteral("Left"))));
        QVERIFY(rig.push(QStringLiteral("OnLeaveRoom"),
                         roomOf(QStringLiteral("l-1"), QStringLiteral("r-1"), QStringLiteral("Not a member of this room"))));
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
    }

    // The ids of ActiveRoom are read when the request goes out, not when it was asked for.
    void leaveActiveRoomUsesTheIdsAtSending()
    {
        Rig rig;
        *rig.session->ActiveRoom() = roomOf(QStringLiteral("l-old"), QStringLiteral("r-old"));
        // No connection exists yet, so this request starts one and waits. Changing the room below,
        // before settling, makes the two possible moments of reading the ids give different
        // results.
        rig.session->LeaveRoom({});
        *rig.session->ActiveRoom() = roomOf(QStringLiteral("l-new"), QStringLiteral("r-new"));
        rig.settle(); // the connection comes up and the request goes
        const QList<QJsonObject> leaves = rig.sent(QStringLiteral("LeaveRoom"));
        QCOMPARE(leaves.size(), 1);
        QCOMPARE(leaves.first().value(QStringLiteral("RoomId")).toString(), QStringLiteral("r-new"));
        QCOMPARE(leaves.first().value(QStringLiteral("LobbyId")).toString(), QStringLiteral("l-new"));
        QVERIFY(leaves.first().contains(QStringLiteral("PlayerInfo")));
    }

    void rejoinWithoutAConnectionFailsWithNoRoom()
    {
        config::DeploymentSettings settings = rigSettings();
        // With no server address a connection can't be made, so the rejoin fails before anything
        // is sent.
        settings.serverAddress.clear();
        Rig rig(settings);
        bool called = false;
        // Starts as a real room, so that the null expected at the end must have come from the
        // callback; called shows separately that it ran.
        ServerManager::RoomRef room = std::make_shared<RoomInfo>();
        rig.session->ReJoinRoom(roomOf(QStringLiteral("l-1"), QStringLiteral("r-1")), {},
                                [&](const ServerManager::RoomRef &r) {
                                    called = true;
                                    room = r;
                                });
        rig.settle();
        QVERIFY(called);
        QVERIFY(!room);
        QVERIFY(rig.server.invocations.isEmpty());
        QVERIFY(logContains(QStringLiteral("ServerManager::Failed to connect server")));
    }

    void rejoinShowsTheSynchronizingLoader()
    {
        Rig rig;
        QVERIFY(rig.connect());
        // Hides what connecting may have left on screen, so the text read next belongs to the
        // rejoin.
        rig.dialogs.HideLoader();
        rig.session->ReJoinRoom(roomOf(QStringLiteral("l-1"), QStringLiteral("r-1")), {}, {});
        // No settle() is needed: the connection is already up, so both the loader and the request
        // are there when the call returns. A rejoin goes out as method 4.
        QCOMPARE(rig.loaderText(), Constant::MESSAGE_SYNCHRONIZING_GAME);
        const QList<QJsonObject> rejoins = rig.sent(QStringLiteral("ReJoinRoom"));
        QCOMPARE(rejoins.size(), 1);
        QCOMPARE(rejoins.first().value(QStringLiteral("Method")).toString(), QStringLiteral("4"));
    }
};

// Starts a core application without a GUI, which is enough for the event loop the tests use. The
// generated moc code is included below because a class with Q_OBJECT is declared in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
