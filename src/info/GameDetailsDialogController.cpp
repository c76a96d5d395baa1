/*
 * Fetches the past games of one kind and offers them to QML as a list of maps. InitDialog empties
 * the list, sends a numbered request and opens the panel without waiting; the answer fills the
 * rows later through setRows, whose signal makes the view read rowsForView again.
 */
#include "info/GameDetailsDialogController.h"

#include "net/rpc/RpcController.h"

#include <QMetaEnum>
#include <QPointer>
#include <QVariantMap>

namespace ludo {

GameDetailsDialogController::GameDetailsDialogController(InfoServices services, QObject *parent)
    : InfoDialog(std::move(services), parent)
{
}

QString GameDetailsDialogController::titleFor(GameWinType type)
{
    switch (type) {
    case GameWinType::TWO_PLAYER: return QStringLiteral("2 Player Win");
    case GameWinType::FOUR_PLAYER: return QStringLiteral("4 Player Win");
    case GameWinType::PRIVATE: return QStringLiteral("Private Game Win");
    }
    // A value outside the three named ones gets an empty title.
    return {};
}

void GameDetailsDialogController::setRows(const QList<GameDetails> &rows)
{
    m_rows = rows;
    Q_EMIT rowsChanged();
}

void GameDetailsDialogController::InitDialog(GameWinType gameWinType)
{
    // Cleared first so that rows of the previously shown kind do not stand under the new title
    // while the answer is on its way.
    setRows({});
    // If a second opening raises the counter to 2 while request 1 is pending, answer 1 no longer
    // matches and is dropped. The QPointer covers an answer that comes after the dialog is gone.
    const int request = ++m_request;
    if (services().rpc) {
        QPointer<GameDetailsDialogController> self(this);
        services().rpc->GetGameWinDetails(gameWinType, [self, request](const QList<GameDetails> &rows) {
            // Only the latest opening's answer fills the list.
            if (self && self->m_request == request)
                self->setRows(rows);
        });
    }
    openPanel();
    setTitle(titleFor(gameWinType));
}

void GameDetailsDialogController::InitDialogByName(const QString &gameWinType)
{
    bool ok = false;
    // The name must match the enumerator exactly, letter case included; otherwise ok is false and
    // the two-player list opens.
    const int value = QMetaEnum::fromType<GameWinType>().keyToValue(gameWinType.toLatin1().constData(), &ok);
    InitDialog(ok ? GameWinType(value) : GameWinType::TWO_PLAYER);
}

QVariantList GameDetailsDialogController::rowsForView() const
{
    QVariantList out;
    for (const GameDetails &d : m_rows)
        out << QVariantMap{{QStringLiteral("date"), d.Date},
                           {QStringLiteral("bet"), d.Bet},
                           {QStringLiteral("rank"), d.WinRank},
                           {QStringLiteral("amount"), d.WinAmt}};
    return out;
}

} // namespace ludo
