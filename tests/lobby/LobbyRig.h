/*
 * Puts a lobby controller on top of the shared network rig, with recording fakes in place of the
 * screens it opens. A test sets the rig's flags, stores its preferences, calls the lobby, answers
 * the requests it sent and then reads the recorded lists. The service callbacks read the flags
 * when they are called, so a test may change them between two presses. The lobby holds raw
 * pointers to the RPC controller and the fakes, so it is built last and destroyed first.
 */
#pragma once

#include "support/NetRig.h"

#include "lobby/LobbyController.h"
#include "net/rpc/RpcController.h"
#include "services/core/InformationScreens.h"
#include "services/core/ScreenEntries.h"

#include <QStringList>

namespace ludo::lobby::test {

using namespace ludo::net;
using namespace ludo::net::test;

// Records every screen the lobby opens; the welcome bonus is claimed and the number proved at once
// when the test says so.
struct FakeEntries : ScreenEntries
{
    // Labels in the order of the calls. Tests compare the whole list, so an unexpected extra
    // screen fails them too.
    QStringList opened;
    bool claimBonus = false;
    bool proveNumber = false;
    void OpenShop() override { opened << "shop"; }
    void OpenWithdrawAmount() override { opened << "withdraw"; }
    void OpenWithdrawHistory() override { opened << "withdraw history"; }
    void OpenWelcomeBonus(std::function<void()> onClaim) override
    {
        opened << "welcome bonus";
        // The callback runs inside this call, after the label is recorded, so whatever it opens
        // comes later in the list. With claimBonus false it is dropped.
        if (claimBonus && onClaim)
            onClaim();
    }
    void OpenKyc() override { opened << "kyc"; }
    void OpenProfile() override { opened << "profile"; }
    void OpenProfileModification() override { opened << "profile modification"; }
    void OpenMobileVerification(std::function<void()> onVerified) override
    {
        opened << "mobile verification";
        if (proveNumber && onVerified)
            onVerified();
    }
    void OpenSettings() override { opened << "settings"; }
    void OpenTournaments(const QString &id) override { opened << "tournaments " + id; }
    void OpenOnlineGameSettings(int players) override { opened << QStringLiteral("online %1").arg(players); }
    void OpenTurboTimerSettings(GameMode mode) override
    {
        // Every mode other than TURBO is recorded as "timer".
        opened << (mode == GameMode::TURBO ? "turbo" : "timer");
    }
    void OpenPrivateGameSettings() override { opened << "private"; }
    void OpenComputerGameSettings() override { opened << "computer"; }
    void OpenOfflineGameSettings() override { opened << "offline"; }
    void Share(const QString &file, const QString &subject, const QString &text) override
    {
        opened << "share";
        shared = {file, subject, text};
    }
    // File, subject and text of the last share, at indexes 0 to 2; empty until something is
    // shared.
    QStringList shared;
};

// Records notices, the number of banners and the leaderboard. The other calls leave no trace, and
// the badge count stays 0.
struct FakeInfo : InformationScreens
{
    QStringList opened;
    void OpenNotice(const QString &title, const QString &text) override { opened << title + ": " + text; }
    void OpenServerNotice() override {}
    int NoticeBadgeCount() const override { return 0; }
    void OpenBanners(const QList<BannerDataModel> &banners) override
    {
        opened << QStringLiteral("banners %1").arg(banners.size());
    }
    void OpenGameRules(GameMode) override {}
    void OpenGameDetails(GameWinType) override {}
    void OpenWebPage(const QString &, const QString &) override {}
    void OpenVideo(const QString &) override {}
    void OpenLeaderboard() override { opened << "leaderboard"; }
};

// The lobby over the in-memory game server on the manual clock.
struct LobbyRig : Rig
{
    std::unique_ptr<RpcController> rpc;
    FakeEntries entries;
    FakeInfo info;
    std::unique_ptr<LobbyController> lobby;
    bool internet = true;
    bool intact = true;
    QList<QUrl> openedUrls;
    int music = 0;

    // With connectNow false the lobby is built without connect(), for tests of what it opens
    // without the server's help.
    explicit LobbyRig(bool connectNow = true)
    {
        RpcController::Options options;
        options.network = &network;
        options.allowHttp = true;
        options.server = session.get();
        options.scheduler = &clock;
        rpc = std::make_unique<RpcController>(options);
        rpc->activate();
        settle();
        if (connectNow)
            connect();
        LobbyServices s;
        s.rpc = rpc.get();
        s.server = session.get();
        s.dialogs = &dialogs;
        s.application = &application;
        s.scenes = &scenes;
        s.scheduler = &clock;
        s.entries = &entries;
        s.info = &info;
        s.allowHttp = true;
        s.music = [this] { ++music; };
        s.internet = [this] { return internet; };
        s.deviceIntact = [this] { return intact; };
        // Returning true reports the address as opened; nothing leaves the test.
        s.openUrl = [this](const QUrl &url) {
            openedUrls << url;
            return true;
        };
        s.shareFolder = storeInstall.dir.filePath(QStringLiteral("share"));
        lobby = std::make_unique<LobbyController>(s);
    }
    ~LobbyRig()
    {
        // The lobby goes while the RPC controller, the fakes and the base rig's session, clock and
        // dialogs are all still there.
        lobby.reset();
        rpc.reset();
    }

    // The RPC names sent so far, oldest first.
    QStringList methods() const
    {
        QStringList out;
        for (const BaseDataModel &e : envelopes())
            out << e.Method;
        return out;
    }
    // Wraps the data in an RPC answer, successful and without a message unless told otherwise.
    bool answerRpc(const QString &method, const QJsonValue &data, bool status = true, const QString &message = {})
    {
        return answer(rpcAnswer(method, status, data, message));
    }
};

} // namespace ludo::lobby::test
