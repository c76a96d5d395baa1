/*
 * Runs the lobby while it is on screen: it shows the stored profile, coins, player counts and play
 * buttons, and routes button presses to other screens. Activate subscribes to server and
 * application signals, starts the count poll and requests fresh data; Deactivate undoes this, and
 * late answers check m_active or a guarded pointer before touching the lobby. The profile is read
 * anew from preferences at each use rather than kept here. Recovery is a chain: OnReconnectUser
 * reopens the connection, connectUser signs the user in, and one "Connecting" loader covers both.
 */
#include "lobby/LobbyController.h"

#include "net/rpc/RpcController.h"
#include "net/session/ServerManager.h"
#include "platform/Log.h"
#include "records/WalletRecords.h"
#include "services/core/AllowedUrl.h"
#include "services/core/ApplicationManager.h"
#include "services/core/InformationScreens.h"
#include "services/core/SceneManager.h"
#include "services/core/ScreenEntries.h"
#include "services/feedback/ApplicationDialogManager.h"
#include "services/images/ImageCache.h"
#include "services/localization/LocalizationManager.h"
#include "services/preferences/Constant.h"
#include "services/preferences/PreferenceManager.h"
#include "services/share/AppIcon.h"

#include <QPointer>
#include <QUrl>
#include <QVariantMap>

namespace ludo {

namespace {

// With nothing stored this gives a default record, so callers can read fields without a check; an
// empty UserId then marks the missing profile.
UserProfileModel storedProfile() { return PreferenceManager::GetUserProfile().value_or(UserProfileModel{}); }

// A key's text in the current language, or the English one where no manager runs (tests).
QString text(const char *key, const char *english)
{
    return LocalizationManager::Instance() ? LocalizationManager::Text(QLatin1String(key)) : QLatin1String(english);
}

} // namespace

LobbyController::LobbyController(const LobbyServices &services, QObject *parent)
    : QObject(parent), m_services(services)
{
    // Count labels contain translated text, so a language change has to make the view read them
    // again.
    if (LocalizationManager *l10n = LocalizationManager::Instance())
        connect(l10n, &LocalizationManager::languageChanged, this, &LobbyController::countsChanged);
}

LobbyController::~LobbyController()
{
    // The poll goes with this object (its context); the services may already be gone.
    for (const QMetaObject::Connection &c : std::as_const(m_subscriptions))
        disconnect(c);
}

// An injected set of entry points wins over the process-wide one. Both can be missing, so callers
// test the result for null.
ScreenEntries *LobbyController::entries() const
{
    return m_services.entries ? m_services.entries : ScreenEntries::Instance();
}

InformationScreens *LobbyController::info() const
{
    return m_services.info ? m_services.info : InformationScreens::Instance();
}

QObject *LobbyController::imagesObject() const { return m_services.images; }

bool LobbyController::fun() const { return Constant::IsFun; }

bool LobbyController::guest() const { return storedProfile().userType == UserProfileModel::UserType::Guest; }

// Not simply the opposite of guest(): a profile without a UserId is not registered either,
// whatever its type. Signing in and refreshing the profile depend on this.
bool LobbyController::registered() const
{
    const UserProfileModel profile = storedProfile();
    return !profile.UserId.isEmpty() && profile.userType != UserProfileModel::UserType::Guest;
}

bool LobbyController::internet() const
{
    // The injected probe decides alone when there is one. With neither probe nor server the lobby
    // counts as offline.
    if (m_services.internet)
        return m_services.internet();
    return m_services.server && m_services.server->GetInternetStatus();
}

bool LobbyController::connected() const
{
    return m_services.server && m_services.server->ConnectionState() == signalr::ConnectionState::Connected;
}

void LobbyController::clickSound() const
{
    if (m_services.click)
        m_services.click();
}

void LobbyController::toast(const QString &message) const
{
    if (m_services.application)
        m_services.application->ShowToast(message, true);
}

QString LobbyController::playersText(const QString &count) const
{
    return text("lobby.players", "Players: %1").arg(count.isEmpty() ? QStringLiteral("0") : count);
}

// --- activation ---

void LobbyController::Activate()
{
    // Activating twice without this would connect each signal again and start a second count poll.
    if (m_active)
        Deactivate();
    m_active = true;
    Q_EMIT activeChanged();

    if (m_services.music)
        m_services.music();
    // Back from a tournament's table: its details again, on the leaderboard.
    if (const std::optional<QString> tournament = PreferenceManager::GetTournamentId();
        tournament && !tournament->isEmpty()) {
        if (ScreenEntries *e = entries())
            e->OpenTournaments(*tournament);
    }
    OrganizePlayButtons(storedProfile().LobbyGames);
    setNoticeBadge(PreferenceManager::GetNoticeCounter());
    if (m_services.rpc) {
        QPointer<LobbyController> self(this);
        // The lobby may be left before the balance arrives; then no bonus or verification screen
        // may open over the next scene.
        m_services.rpc->GetUserCoinBalance([self](const UserCoinBalanceResModel &balance) {
            if (self && self->m_active)
                self->afterBalance(balance);
        });
    }
    subscribe();
    if (m_services.scheduler) {
        // GetOnlinePlayers takes no callback here; counts come back as EventGetOnlinePlayers,
        // which subscribe() has connected just before.
        m_countPoll = m_services.scheduler->every(
            FirstCountDelay, CountPeriod,
            [this] {
                if (m_services.rpc)
                    m_services.rpc->GetOnlinePlayers();
            },
            this);
    }
    InitProfile();

    if (internet()) {
        if (m_services.application && m_services.application->IsOfflineMode()) {
            // Offline mode has to end before the reconnection, because connectUser gives up while
            // it is set. If the connection is already up, OnReconnectUser returns at once and the
            // block below does the refresh.
            m_services.application->SetOfflineMode(false);
            OnReconnectUser();
        }
        if (connected() && m_services.rpc) {
            // The notice is fetched on an activation that finds the flag unset; the next line sets
            // it, so returning to the lobby does not ask again while it stays set.
            if (!Constant::IsFun && !Constant::IsLobbyConnectionInitialized)
                GetNoticeData();
            Constant::IsLobbyConnectionInitialized = true;
            m_services.rpc->GetGiftList({});
            if (registered() && !(m_services.application && m_services.application->IsOfflineMode()))
                refreshProfileFromServer();
        }
    }
    if (!fun())
        ShowBannerDialog();
    Q_EMIT profileChanged();
    if (m_services.dialogs)
        m_services.dialogs->HideLoader();
}

void LobbyController::Deactivate()
{
    // Everything up to the last step also works on a lobby that is not active, so a second call
    // changes nothing more: the list is empty, the poll and loader handles are 0, and
    // activeChanged is not emitted.
    for (const QMetaObject::Connection &c : std::as_const(m_subscriptions))
        disconnect(c);
    m_subscriptions.clear();
    if (m_services.scheduler && m_countPoll)
        m_services.scheduler->cancel(m_countPoll);
    m_countPoll = 0;
    hideConnecting();
    m_reconnecting = false;
    m_lostWhileShown = false;
    if (m_active) {
        m_active = false;
        Q_EMIT activeChanged();
    }
}

void LobbyController::subscribe()
{
    using net::RpcController;
    if (RpcController *rpc = m_services.rpc) {
        // SetUserCoins and InitProfile take no signal arguments: they read the stored profile, so
        // the new values must be in preferences before the signal is emitted.
        m_subscriptions << connect(rpc, &RpcController::EventWithdrawAmount, this, &LobbyController::SetUserCoins)
                        << connect(rpc, &RpcController::EventUpdateCoinAfterPurchase, this, &LobbyController::SetUserCoins)
                        << connect(rpc, &RpcController::EventDelegateEditProfile, this, &LobbyController::InitProfile)
                        << connect(rpc, &RpcController::EventDelegateClaimGiftRes, this, &LobbyController::InitProfile)
                        << connect(rpc, &RpcController::EventDelegateProfilePicUpdated, this, &LobbyController::InitProfile)
                        << connect(rpc, &RpcController::EventUserProfileUpdated, this, &LobbyController::InitProfile)
                        << connect(rpc, &RpcController::EventGetOnlinePlayers, this, &LobbyController::UpdatedOnlinePlayers)
                        << connect(rpc, &RpcController::OnBannerResponse, this,
                                   [this](const QList<BannerDataModel> &banners) {
                                       if (!banners.isEmpty() && !fun())
                                           if (InformationScreens *i = info())
                                               i->OpenBanners(banners);
                                   });
    }
    if (net::ServerManager *server = m_services.server) {
        m_subscriptions << connect(server, &net::SignalRConnection::InternetStateChange, this,
                                   &LobbyController::OnInternetStateChange)
                        << connect(server, &net::SignalRConnection::ConnectionStateChanged, this,
                                   [this](signalr::HubConnection *, signalr::ConnectionState from,
                                          signalr::ConnectionState to) {
                                       // Only a connection this screen saw drop is signed in again
                                       // here; every other connect is its caller's.
                                       using State = signalr::ConnectionState;
                                       // std::exchange reads and clears the flag in one step, so
                                       // one drop leads to one sign-in. A first connect finds the
                                       // flag false and does nothing; moves between two states
                                       // other than Connected leave it as it is.
                                       if (from == State::Connected && to != State::Connected)
                                           m_lostWhileShown = true;
                                       else if (to == State::Connected && std::exchange(m_lostWhileShown, false))
                                           OnReconnectedToServer();
                                   });
    }
    if (ApplicationManager *application = m_services.application)
        m_subscriptions << connect(application, &ApplicationManager::OnApplicationForground, this,
                                   &LobbyController::OnReconnectUser);
}

void LobbyController::afterBalance(const UserCoinBalanceResModel &balance)
{
    // The amount comes from the stored profile; the balance answer is used below for its
    // verification flag alone.
    SetUserCoins();
    ScreenEntries *e = entries();
    if (!e)
        return;
    const bool bonusLive = PreferenceManager::GetContactUsData().IsBonusLive;
    QPointer<LobbyController> self(this);
    switch (lobby::afterActivation(fun(), balance.IsMobileVerified, bonusLive)) {
    case lobby::AfterActivation::Nothing:
        return;
    case lobby::AfterActivation::WelcomeBonus:
        OfferWelcomeBonus();
        return;
    case lobby::AfterActivation::MobileVerification:
        e->OpenMobileVerification({});
        return;
    }
}

void LobbyController::OfferWelcomeBonus()
{
    ScreenEntries *e = entries();
    if (!e)
        return;
    QPointer<LobbyController> self(this);
    e->OpenWelcomeBonus([self, e] {
        if (!self || !self->m_services.rpc)
            return;
        // Checked when the player accepts, not when the offer opens, so a number verified in
        // between is claimed for directly.
        if (storedProfile().IsMobileVerified) {
            self->m_services.rpc->ClaimWelcomeBonus();
            return;
        }
        e->OpenMobileVerification([self] {
            if (!self || !self->m_services.rpc)
                return;
            QPointer<net::RpcController> rpc(self->m_services.rpc);
            // After verification the server is asked whether the bonus was claimed already, and
            // the claim is sent just when it was not. The callback guards the RPC object instead
            // of the lobby, so the claim goes through even if the lobby is gone by then.
            rpc->GetUserData(storedProfile().UserId, [rpc](const UserProfileModel &profile) {
                if (rpc && !profile.IsClaimedBonus)
                    rpc->ClaimWelcomeBonus();
            });
        });
    });
}

void LobbyController::refreshProfileFromServer()
{
    if (!m_services.rpc)
        return;
    QPointer<LobbyController> self(this);
    // The record in the answer is not read: InitProfile takes the stored one. The banners are
    // tried again because their condition, IsProfileLock, may have changed with it.
    m_services.rpc->GetUserData(storedProfile().UserId, [self](const UserProfileModel &) {
        if (self && self->m_active) {
            self->InitProfile();
            self->ShowBannerDialog();
        }
    });
}

// --- the profile ---

void LobbyController::InitProfile()
{
    const UserProfileModel profile = storedProfile();
    // The layout follows the profile as it is now: a profile the server sent after activation
    // (the first sign-in's) brings its own.
    OrganizePlayButtons(profile.LobbyGames);
    m_userName = lobby::displayName(profile.UName.isEmpty() ? profile.Name : profile.UName);
    const QString picture = profile.PPic.trimmed();
    m_avatarUrl.clear();
    m_avatarIndex = 0;
    if (lobby::isBuiltInAvatar(picture)) {
        // Built-in avatars are numbered; any other short name gets a steady one of ours.
        bool numeric = false;
        const int n = picture.toInt(&numeric);
        // The index stays within 0 to 7: the name "13" gives 13 % 8 = 5, and "-3" gives 3 because
        // the sign is dropped first.
        m_avatarIndex = numeric ? qAbs(n) % 8 : int(qHash(picture) % 8);
    } else {
        QString address = picture;
        // A bare file name is put under the server's profile folder, while a full address is used
        // as it stands. If allowedUrl refuses the result, the URL stays empty and the index stays
        // 0, the values set above.
        if (QUrl(address).isRelative())
            address = PreferenceManager::GetContactUsData().BaseUrl + QStringLiteral("uploads/profile/") + picture;
        if (allowedUrl(address, m_services.allowHttp))
            m_avatarUrl = address;
    }
    SetUserCoins();
    Q_EMIT profileChanged();
    // An incomplete profile, with no mobile number or with state "0", sends the player to the
    // profile form. InitProfile is also a signal slot, so the form is requested again on later
    // profile events until both are filled in.
    if (!fun() && !profile.UserId.isEmpty() && (profile.MobNo.isEmpty() || profile.StateId == QLatin1String("0"))) {
        if (ScreenEntries *e = entries())
            e->OpenProfileModification();
    }
}

void LobbyController::SetUserCoins()
{
    const QString coins = lobby::coinsText(storedProfile().Coins);
    if (coins == m_coins)
        return;
    m_coins = coins;
    Q_EMIT profileChanged();
}

void LobbyController::UpdatedOnlinePlayers(const OnlinePlayers &players)
{
    if (players == m_counts)
        return;
    m_counts = players;
    Q_EMIT countsChanged();
}

void LobbyController::OrganizePlayButtons(const LobbyGames &games)
{
    const QList<lobby::PlayEntry> ordered = lobby::OrganizePlayButtons(games);
    // Activate and InitProfile both come through here, often with the same layout; the comparison
    // keeps the view from rebuilding its buttons for nothing.
    if (ordered == m_entries)
        return;
    m_entries = ordered;
    Q_EMIT playEntriesChanged();
}

QVariantList LobbyController::playEntriesModel() const
{
    QVariantList model;
    // Hidden entries are left out and the order is kept: visible, hidden, visible gives the first
    // and the third.
    for (const lobby::PlayEntry &e : m_entries) {
        if (e.visible)
            model << QVariantMap{{QStringLiteral("name"), e.name}};
    }
    return model;
}

void LobbyController::setNoticeBadge(bool shown)
{
    if (m_noticeBadge == shown)
        return;
    m_noticeBadge = shown;
    Q_EMIT noticeBadgeChanged();
}

// --- notice and banners ---

void LobbyController::GetNoticeData()
{
    if (!m_services.rpc)
        return;
    QPointer<LobbyController> self(this);
    m_services.rpc->GetNoticeData({}, [self](const NoticeModel &notice) {
        // IsShowNotice works as a one-time permit, tested when the answer arrives. It is cleared
        // before opening, so of two requests under way just the first answer opens a dialog;
        // without information screens it stays set.
        if (!self || !Constant::IsShowNotice || Constant::IsFun)
            return;
        if (InformationScreens *i = self->info()) {
            Constant::IsShowNotice = false;
            i->OpenNotice(QStringLiteral("Notice"), notice.Msg);
        }
    });
}

void LobbyController::ShowBannerDialog()
{
    if (fun() || !storedProfile().IsProfileLock)
        return;
    const QList<BannerDataModel> banners = PreferenceManager::GetBannerData();
    if (banners.isEmpty())
        return;
    if (InformationScreens *i = info())
        i->OpenBanners(banners);
}

// --- buttons ---

bool LobbyController::onlineEntryAllowed()
{
    // Where no device check is supplied the device counts as intact.
    const bool intact = !m_services.deviceIntact || m_services.deviceIntact();
    switch (lobby::onlineEntryCheck(internet(), guest(), intact)) {
    case lobby::EntryRefusal::None:
        return true;
    case lobby::EntryRefusal::NoInternet:
        toast(Constant::MESSAGE_INTERNET_CONNECTION_ERROR);
        return false;
    case lobby::EntryRefusal::Guest:
        if (m_services.dialogs) {
            // The answer to this press is no in both cases: "Yes" merely loads the login scene,
            // and the player has to choose the entry again after signing in.
            QPointer<LobbyController> self(this);
            m_services.dialogs->ShowConfirmationDialog(
                GuestAlertTitle, GuestAlertText, QStringLiteral("Yes"), QStringLiteral("No"),
                [self] {
                    if (self && self->m_services.scenes)
                        self->m_services.scenes->LoadScene(Constant::SCENE_LOGIN);
                },
                {});
        }
        return false;
    case lobby::EntryRefusal::Integrity:
        toast(IntegrityToast);
        return false;
    }
    return false;
}

// Online games go through onlineEntryAllowed, which shows its own message on refusal; the
// computer, offline and tournament entries open without it. An unknown name makes the click sound
// and does nothing else.
void LobbyController::play(const QString &entry)
{
    using namespace lobby;
    ScreenEntries *e = entries();
    clickSound();
    if (!e)
        return;
    if (entry == BtnPlayOnlineGame || entry == BtnPlayOneGoti) {
        if (onlineEntryAllowed())
            e->OpenOnlineGameSettings(entry == BtnPlayOnlineGame ? 2 : 4);
    } else if (entry == BtnPlayTimer || entry == BtnPlayTurbo) {
        if (onlineEntryAllowed())
            e->OpenTurboTimerSettings(entry == BtnPlayTimer ? GameMode::CLASSICFIXTIME : GameMode::TURBO);
    } else if (entry == BtnPlayPrivateGame) {
        if (onlineEntryAllowed())
            e->OpenPrivateGameSettings();
    } else if (entry == BtnPlayVsComputerGame) {
        e->OpenComputerGameSettings();
    } else if (entry == BtnPlayOfflineGame) {
        e->OpenOfflineGameSettings();
    } else if (entry == BtnPlayTournament) {
        e->OpenTournaments(QString());
    }
}

void LobbyController::BtnAddCoin()
{
    clickSound();
    if (ScreenEntries *e = entries()) {
        // With IsKycOnDeposit set, a player without KYC is sent there first and reaches the shop
        // on a later press.
        if (Constant::IsKycOnDeposit && !storedProfile().IsKYC)
            e->OpenKyc();
        else
            e->OpenShop();
    }
}

void LobbyController::BtnWithdrawAmount()
{
    clickSound();
    if (!m_services.rpc)
        return;
    QPointer<LobbyController> self(this);
    m_services.rpc->GetUserCoinBalance([self](const UserCoinBalanceResModel &balance) {
        if (!self)
            return;
        ScreenEntries *e = self->entries();
        if (!e)
            return;
        // Runs after verification has ended and reads the KYC state at that moment, which is why
        // both verify routes can share it.
        const auto byKyc = [e] {
            if (storedProfile().IsKYC)
                e->OpenWithdrawAmount();
            else
                e->OpenKyc();
        };
        switch (lobby::withdrawalRoute(balance.IsMobileVerified, storedProfile().IsKYC)) {
        case lobby::WithdrawalRoute::Withdraw:
            e->OpenWithdrawAmount();
            return;
        case lobby::WithdrawalRoute::Kyc:
            e->OpenKyc();
            return;
        case lobby::WithdrawalRoute::VerifyThenWithdraw:
        case lobby::WithdrawalRoute::VerifyThenKyc:
            e->OpenMobileVerification(byKyc);
            return;
        }
    });
}

void LobbyController::BtnWithdrawHistory()
{
    clickSound();
    if (ScreenEntries *e = entries())
        e->OpenWithdrawHistory();
}

void LobbyController::BtnKyc()
{
    if (ScreenEntries *e = entries())
        e->OpenKyc();
}

void LobbyController::BtnProfile()
{
    clickSound();
    if (!internet()) {
        toast(Constant::MESSAGE_INTERNET_CONNECTION_ERROR);
        return;
    }
    if (guest()) {
        onlineEntryAllowed(); // the guest's prompt
        return;
    }
    if (ScreenEntries *e = entries())
        e->OpenProfile();
}

void LobbyController::BtnLeaderboard()
{
    clickSound();
    if (InformationScreens *i = info())
        i->OpenLeaderboard();
}

void LobbyController::BtnSettings()
{
    clickSound();
    if (ScreenEntries *e = entries())
        e->OpenSettings();
}

void LobbyController::BtnNotice()
{
    clickSound();
    setNoticeBadge(false);
    PreferenceManager::SetNoticeCounter();
    // Set before the request, since GetNoticeData drops the answer while the flag is false.
    Constant::IsShowNotice = true;
    GetNoticeData();
}

void LobbyController::BtnShare()
{
    clickSound();
    if (!internet()) {
        toast(Constant::MESSAGE_INTERNET_CONNECTION_ERROR);
        return;
    }
    // Our icon as "capture.png" in the temporary cache folder.
    const QString file = AppIcon::writeCapture(m_services.shareFolder.isEmpty() ? AppIcon::temporaryCacheFolder()
                                                                                 : m_services.shareFolder);
    const ContactModel contact = PreferenceManager::GetContactUsData();
    if (ScreenEntries *e = entries())
        e->Share(file, QStringLiteral("Let's Play ") + contact.BrandName,
                 contact.ShareLink + QLatin1Char(' ') + storedProfile().RefferCode);
}

bool LobbyController::openExternal(const QString &address)
{
    // A blank address is refused silently, as a channel with no link set; any other refusal is
    // logged without the address itself. Surrounding spaces are trimmed before opening.
    if (!allowedUrl(address, m_services.allowHttp)) {
        if (!address.trimmed().isEmpty())
            LUDO_LOG(QStringLiteral("LobbyController::refused to open an address of that scheme"));
        return false;
    }
    return m_services.openUrl && m_services.openUrl(QUrl(address.trimmed()));
}

void LobbyController::BtnWhatsapp() { openExternal(PreferenceManager::GetContactUsData().WhatsApp); }
void LobbyController::BtnYoutube() { openExternal(PreferenceManager::GetContactUsData().YouTube); }
void LobbyController::BtnTelegram() { openExternal(PreferenceManager::GetContactUsData().Telegram); }

// --- recovery ---

void LobbyController::showConnecting()
{
    // A non-zero handle means the lobby's loader is already up. A second one would overwrite the
    // handle, and the first could no longer be hidden.
    if (!m_services.dialogs || m_connecting)
        return;
    m_connecting = m_services.dialogs->ShowLoaderFor(Constant::MESSAGE_CONNECTING_TO_SERVER);
}

void LobbyController::hideConnecting()
{
    if (m_services.dialogs && m_connecting)
        m_services.dialogs->HideLoaderFor(m_connecting);
    m_connecting = 0;
}

void LobbyController::OnInternetStateChange(InternetState state)
{
    if (state == InternetState::Connect) {
        OnReconnectUser();
        return;
    }
    if (m_services.application && m_services.application->IsOfflineMode())
        return;
    // The session toasts the lost network itself; the lobby keeps its own "Connecting" until back.
    showConnecting();
}

void LobbyController::OnReconnectUser()
{
    net::ServerManager *server = m_services.server;
    // Reached on leaving offline mode, when the network returns and when the application comes to
    // the foreground, which may happen close together; m_reconnecting lets one attempt run at a
    // time.
    if (!server || connected() || m_reconnecting)
        return;
    m_reconnecting = true;
    showConnecting();
    QPointer<LobbyController> self(this);
    // Connect starts from the completion of Disconnect, so the old connection is closed before a
    // new one is opened. The server is captured as a plain pointer and must outlive both steps.
    server->Disconnect([self, server] {
        if (!self)
            return;
        server->Connect(
            [self] {
                if (!self)
                    return;
                // Cleared before the sign-in so that a drop during it can start a new attempt. The
                // loader stays up; connectUser takes it down.
                self->m_reconnecting = false;
                self->connectUser();
            },
            [self](const QString &) {
                if (!self)
                    return;
                self->m_reconnecting = false;
                LUDO_LOG(QStringLiteral("LobbyController::Failed to connect server"));
                self->hideConnecting();
                if (self->m_services.dialogs)
                    self->m_services.dialogs->HideLoader();
                self->toast(QStringLiteral("Failed to Connect to server"));
            });
    });
}

void LobbyController::OnReconnectedToServer()
{
    // The lobby's own reconnection signs the user in when it is up.
    if (m_reconnecting)
        return;
    showConnecting();
    connectUser();
}

void LobbyController::connectUser()
{
    net::ServerManager *server = m_services.server;
    const bool offline = m_services.application && m_services.application->IsOfflineMode();
    // There is no one to sign in for a guest, an empty profile or offline mode, so the loaders
    // raised by the caller are just taken down.
    if (!server || !registered() || offline) {
        hideConnecting();
        if (m_services.dialogs)
            m_services.dialogs->HideLoader();
        return;
    }
    QPointer<LobbyController> self(this);
    server->ConnectUser(
        storedProfile().UserId,
        [self] {
            if (!self)
                return;
            self->hideConnecting();
            // The session's own "Connecting" of the reconnection ends here too.
            if (self->m_services.dialogs)
                self->m_services.dialogs->HideLoader();
            if (self->m_active)
                self->refreshProfileFromServer();
        },
        [self] {
            if (self)
                self->userRefused();
        });
}

void LobbyController::userRefused()
{
    LUDO_LOG(QStringLiteral("LobbyController::Failed to connect user!"));
    hideConnecting();
    if (m_services.dialogs)
        m_services.dialogs->HideLoader();
    // An empty reason is treated as a passing failure and the player stays in the lobby; a reason
    // from the server leads to the login scene.
    const QString why = m_services.server ? m_services.server->LastConnectUserRefusal() : QString();
    if (why.isEmpty()) {
        toast(Constant::MESSAGE_CONNET_USER_FAILED);
        return;
    }
    // The server no longer takes this identity (the session expired): sign in again.
    toast(why);
    if (m_services.scenes)
        m_services.scenes->LoadScene(Constant::SCENE_LOGIN);
}

} // namespace ludo
