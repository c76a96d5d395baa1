#pragma once

#include <QMetaType>

namespace ludo {

// Which play buttons the lobby shows (the flags) and in which order (the positions); sent by the
// server inside the profile. The defaults are the layout of a record made on the device.
struct LobbyGames
{
    Q_GADGET
    Q_PROPERTY(qint32 Classic MEMBER Classic)
    Q_PROPERTY(qint32 Turbo MEMBER Turbo)
    Q_PROPERTY(qint32 Private MEMBER Private)
    Q_PROPERTY(qint32 Offline MEMBER Offline)
    Q_PROPERTY(qint32 ClassicFixTime MEMBER ClassicFixTime)
    Q_PROPERTY(qint32 Tournament MEMBER Tournament)
    Q_PROPERTY(qint32 SholoGuti MEMBER SholoGuti)
    Q_PROPERTY(bool IsClassicActive MEMBER IsClassicActive)
    Q_PROPERTY(bool IsTurboActive MEMBER IsTurboActive)
    Q_PROPERTY(bool IsPrivateActive MEMBER IsPrivateActive)
    Q_PROPERTY(bool IsOfflineActive MEMBER IsOfflineActive)
    Q_PROPERTY(bool IsClassicFixTimeActive MEMBER IsClassicFixTimeActive)
    Q_PROPERTY(bool IsTournamentActive MEMBER IsTournamentActive)
    Q_PROPERTY(bool IsSholoGutiActive MEMBER IsSholoGutiActive)
    Q_PROPERTY(bool IsTwoGoti MEMBER IsTwoGoti)
    Q_PROPERTY(bool IsOneGoti MEMBER IsOneGoti)
    Q_PROPERTY(qint32 OneGoti MEMBER OneGoti)
    Q_PROPERTY(qint32 TwoGoti MEMBER TwoGoti)

public:
    qint32 Classic = 0;
    qint32 Turbo = 1;
    qint32 Private = 2;
    qint32 Offline = 3;
    qint32 ClassicFixTime = 4;
    qint32 Tournament = 5;
    qint32 SholoGuti = 6;
    bool IsClassicActive = false;
    bool IsTurboActive = false;
    bool IsPrivateActive = false;
    bool IsOfflineActive = false;
    bool IsClassicFixTimeActive = false;
    bool IsTournamentActive = false;
    bool IsSholoGutiActive = false;
    bool IsTwoGoti = false;
    bool IsOneGoti = false;
    qint32 OneGoti = 7;
    qint32 TwoGoti = 8;

    bool operator==(const LobbyGames &) const = default;
};

} // namespace ludo

Q_DECLARE_METATYPE(ludo::LobbyGames)
