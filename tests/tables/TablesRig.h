/*
 * Wires the dialogs to a request controller that runs on the network, session and clock inherited
 * from Rig, and stores the profile and contact record they read. A test opens a dialog through one
 * of the accessors, settles so that its request goes out, and then answers it: answerBets replies
 * over the hub, answerRest replies to the HTTP post. The shop, click and table callbacks count
 * into the rig. Preferences and the InformationScreens instance are reached through statics, so
 * two rigs alive together would overwrite each other's set-up.
 */
#pragma once

// The table set-up dialogs on the client's real request layer over the in-memory hub, on the
// manual clock: the test answers the bet lists, records what the dialogs open elsewhere (shop,
// video, rules) and reads what they stored.

#include "support/NetRig.h"

#include "net/rpc/RpcController.h"
#include "services/core/InformationScreens.h"
#include "services/core/ScreenEntries.h"
#include "services/preferences/PreferenceManager.h"
#include "tables/LocalTableDialogs.h"
#include "tables/OnlineGameSettingsController.h"
#include "tables/OnlineTurboTimerController.h"
#include "tables/PrivateTableDialogs.h"
#include "tables/TableScreens.h"

#include <QJsonArray>

namespace ludo::tables::test {

using namespace ludo::net::test;
using ludo::net::RpcController;

// Stored as the contact record's BaseUrl. The final slash is part of it, since "api/bet-list" is
// appended directly.
inline const QString ServiceBase = QStringLiteral("https://service.test/");

// What the dialogs open in other features, counted.
struct Elsewhere : InformationScreens
{
    QStringList videos;
    QList<GameMode> rules;
    void OpenNotice(const QString &, const QString &) override {}
    void OpenServerNotice() override {}
    int NoticeBadgeCount() const override { return 0; }
    void OpenBanners(const QList<BannerDataModel> &) override {}
    void OpenGameRules(GameMode mode) override { rules << mode; }
    void OpenGameDetails(GameWinType) override {}
    void OpenWebPage(const QString &, const QString &) override {}
    void OpenVideo(const QString &url) override { videos << url; }
    void OpenLeaderboard() override {}
};

// Without an id one is made from the bet, 12.5 giving "bet-12.5", so levels with equal bets share
// it; a test about ties must pass its own ids.
inline OnlineGameBetResModel level(double bet, double win, const QString &playing = QStringLiteral("0"),
                                   bool locked = false, const QString &id = {})
{
    OnlineGameBetResModel l;
    l.BetId = id.isEmpty() ? QStringLiteral("bet-%1").arg(bet) : id;
    l.BetAmt = bet;
    l.WinAmt = win;
    l.OnlinePlayer = playing;
    l.IsLocked = locked;
    return l;
}

inline QJsonArray listOf(const QList<OnlineGameBetResModel> &levels)
{
    QJsonArray out;
    for (const OnlineGameBetResModel &l : levels)
        out << json::toObject(l);
    return out;
}

// The service callbacks capture this, so the rig has to stay where it was built.
struct TablesRig : Rig
{
    std::unique_ptr<RpcController> rpc;
    std::unique_ptr<TableScreens> screens;
    Elsewhere elsewhere;
    int shops = 0;
    int clicks = 0;
    int tablesOpened = 0;

    explicit TablesRig(double coins = 25)
    {
        RpcController::Options options;
        options.network = &network;
        options.server = session.get();
        options.scheduler = &clock;
        rpc = std::make_unique<RpcController>(options);
        rpc->activate();
        UserProfileModel profile = sampleProfile();
        profile.Coins = coins;
        PreferenceManager::SetUserProfile(profile);
        ContactModel contact;
        contact.BaseUrl = ServiceBase;
        contact.ClassicVideoUrl = QStringLiteral("https://media.test/classic.avi");
        contact.TurboVideoUrl = QStringLiteral("https://media.test/turbo.avi");
        PreferenceManager::SetContactUsData(QString::fromUtf8(json::write(contact)));
        // A plain pointer to a member goes into global state here; the destructor has to take it
        // back.
        InformationScreens::setInstance(&elsewhere);
        TableServices services;
        services.rpc = rpc.get();
        services.scenes = &scenes;
        services.application = &application;
        services.dialogs = &dialogs;
        services.clickSound = [this] { ++clicks; };
        services.openShop = [this] { ++shops; };
        // Counting and loading the scene together lets a test check both that a table was opened
        // and where the player ended up.
        services.openOnlineTable = [this] {
            ++tablesOpened;
            scenes.LoadScene(Constant::SCENE_GAME);
        };
        screens = std::make_unique<TableScreens>(services);
        connect();
        settle();
    }
    // The order matters: the global pointer goes first, then the screens, then the controller they
    // hold by raw pointer. Left to member order, elsewhere would be destroyed before the screens.
    ~TablesRig()
    {
        InformationScreens::setInstance(nullptr);
        screens.reset();
        rpc.reset();
    }

    OnlineGameSettingsController &online() { return screens->online(); }
    OnlineTurboTimerController &turbo() { return screens->turboTimer(); }
    PrivateGameSettingsController &privateTable() { return screens->privateTable(); }

    // The requests of one RPC the client sent, as their data, oldest first.
    QList<QJsonObject> requests(const QString &method) const
    {
        QList<QJsonObject> out;
        for (const BaseDataModel &e : envelopes()) {
            // Data that is no object still adds an empty entry, so the list's size remains the
            // number of requests sent.
            if (e.Method == method)
                out << (e.Data.isObject() ? e.Data.toObject() : QJsonObject());
        }
        return out;
    }
    bool answerBets(const QList<OnlineGameBetResModel> &levels)
    {
        return answer(rpcAnswer(QStringLiteral("getonlinegamebetlist"), true, listOf(levels)));
    }
    // Answers the latest api/bet-list post with a body.
    bool answerRest(const QByteArray &body, int status = 200)
    {
        // False means that nothing was posted or that the reply object is already gone.
        FakeNetwork::Call *call = network.last(QStringLiteral("api/bet-list"));
        if (!call || !call->reply)
            return false;
        call->reply->respond(body, status);
        settle();
        return true;
    }
    // Passing {} as data gives a null Data, which the "no Data" failure row relies on.
    static QByteArray restBody(bool status, const QJsonValue &data, const QString &message = {})
    {
        RpcResponseModel r;
        r.Method = QStringLiteral("bet-list");
        r.Status = status;
        r.Data = data;
        r.Message = message;
        return json::write(r);
    }
    // Past every pop.
    void pop() { clock.advance(1.0); }
};

} // namespace ludo::tables::test
