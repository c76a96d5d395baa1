#pragma once

#include <QString>

namespace ludo {

// Method names of the tournament API.
class ApiMethod
{
public:
    static inline const QString GET_LIVE_TOURNAMENT_LIST = QStringLiteral("livetournamentlist");
    static inline const QString GET_COMPLETED_TOURNAMENT_LIST = QStringLiteral("completedtournamentlist");
    static inline const QString GET_TOURNAMENT_DETAILS = QStringLiteral("tournamentdetails");
    static inline const QString GET_TOURNAMENT_WINNING_LIST = QStringLiteral("tournamentwinninglist");
    static inline const QString GET_TOURNAMENT_LEADERBOARD_LIST = QStringLiteral("tournamentleaderboardlist");
    static inline const QString JOIN_TOURNAMENT = QStringLiteral("jointournament");
    static inline const QString CURRENT_GAME = QStringLiteral("currentgame");
};

// Address prefixes of pictures and pages. Nothing fills them: picture paths are used as received.
class Base
{
public:
    static inline QString URL;
    static inline QString PROFILE_PIC_URL;
    static inline QString CLUB_PIC_URL;
    static inline QString NOTICE_PIC_URL;
};

} // namespace ludo
