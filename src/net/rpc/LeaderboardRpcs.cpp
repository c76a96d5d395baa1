// The leaderboard RPCs; every answer follows the common rule (see the table in RpcController.cpp).
#include "net/rpc/RpcController.h"

namespace ludo::net {

void RpcController::GetLeaderboardRules(Answer<NoticeModel> OnResponse)
{
    send(RPC::LEADERBOARD_RULES, QJsonValue(), std::move(OnResponse));
}

void RpcController::GetLeaderboardWinList(const StringMap &data, Answer<LeaderBoardWin> OnResponse)
{
    send(RPC::GET_WIN_LEADERBOARD_LIST, mapData(data), std::move(OnResponse));
}

// One request, two answers: this month's list and, under its own name, last month's.
void RpcController::GetLeaderboardList(const StringMap &data, Answer<LeaderboardDataModel> OnResponse,
                                       Answer<QList<LeaderBoardPrevious>> OnPrevMonth)
{
    m_pending.keep(RPC::GET_LEADERBOARD_LIST_PREVIOUS, std::move(OnPrevMonth));
    send(RPC::GET_LEADERBOARD_LIST, mapData(data), std::move(OnResponse));
}

} // namespace ludo::net
