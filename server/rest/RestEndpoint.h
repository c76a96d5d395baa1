#pragma once

#include "records/LobbyRecords.h"
#include "records/StartupRecords.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace ludo::server {

namespace http {
class HttpRouter;
}

class ProfileStore;
struct DeviceReport;
class TournamentApi;

// The form posts: the start-up check "api/authorize", the device report "api/update-device-info",
// the bet list "api/bet-list" and the encrypted tournament endpoint. Every path is routed in both forms: as written, and as a
// path that began with // arrives (its first segment taken for a host, so /api/authorize arrives
// as /authorize).
class RestEndpoint
{
public:
    // The hub's own top-level paths: no route of ours may take them.
    static QStringList reservedPaths();
    // The path of the tournament endpoint from its configured address; "/api/method" by default.
    static QString tournamentPath(const QString &tournamentApiUrl);
    // The path as it arrives when sent with a leading //; empty when nothing would be left.
    static QString collapsedPath(const QString &path);
    // Empty when the tournament endpoint may have that path, otherwise why not.
    static QString checkTournamentPath(const QString &path);

    RestEndpoint(MaintenanceUpdateModel startup, ProfileStore &profiles, TournamentApi &tournaments,
                 QString tournamentPath);

    // The user (and device) an "Authorization: Bearer <UserToken>" header proves; an empty
    // userId when it proves nobody. Without one set, no bearer proves anyone.
    struct Bearer
    {
        QString userId;
        QString deviceId; // empty for a token that names no device
    };
    using BearerCheck = std::function<Bearer(const QString &token)>;
    void setBearerCheck(BearerCheck check) { m_bearer = std::move(check); }
    Bearer bearerOf(const QByteArray &authorization) const;
    QString bearerUser(const QByteArray &authorization) const { return bearerOf(authorization).userId; }
    // Also told of every device report kept, with the device the bearer named.
    using DeviceRecorder = std::function<void(const Bearer &, const DeviceReport &)>;
    void setDeviceRecorder(DeviceRecorder recorder) { m_recordDevice = std::move(recorder); }

    // "api/bet-list": the entry levels of a lobby key for the user the bearer proves.
    using BetList = std::function<QList<OnlineGameBetResModel>(const QString &userId, const QString &lobbyKey)>;
    void setBetList(BetList betList) { m_betList = std::move(betList); }

    static inline const QString Unauthorised = QStringLiteral("Unauthorised request!");

    // Empty on success, otherwise why the routes cannot be added (nothing is added then).
    QString install(http::HttpRouter &router);

    static constexpr qsizetype MaxTextField = 128;
    static constexpr qsizetype DeviceTextField = 100;

private:
    MaintenanceUpdateModel m_startup;
    ProfileStore &m_profiles;
    TournamentApi &m_tournaments;
    QString m_tournamentPath;
    BearerCheck m_bearer;
    DeviceRecorder m_recordDevice;
    BetList m_betList;
};

} // namespace ludo::server
