#pragma once

#include "info/InfoDialog.h"

#include "records/LobbyRecords.h"
#include "records/Vocabulary.h"

#include <QList>
#include <QVariantList>

namespace ludo {

// The user's own past games of one kind ("2 Player Win", "4 Player Win", "Private Game Win"): one
// row per entry of the server's answer, in its order, with its date, entry, rank and winnings
// shown as the server wrote them.
class GameDetailsDialogController : public InfoDialog
{
    Q_OBJECT
    Q_PROPERTY(QVariantList rows READ rowsForView NOTIFY rowsChanged)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY rowsChanged)
public:
    GameDetailsDialogController(InfoServices services, QObject *parent = nullptr);

    void InitDialog(GameWinType gameWinType);
    Q_INVOKABLE void InitDialogByName(const QString &gameWinType);

    const QList<GameDetails> &rows() const { return m_rows; }
    QVariantList rowsForView() const;
    bool isEmpty() const { return m_rows.isEmpty(); }

    static QString titleFor(GameWinType type);

Q_SIGNALS:
    void rowsChanged();

private:
    void setRows(const QList<GameDetails> &rows);
    QList<GameDetails> m_rows;
    int m_request = 0;
};

} // namespace ludo
