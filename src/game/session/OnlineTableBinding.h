#pragma once

#include "records/TableInfoModel.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace ludo {

class LEventController;
class LGameController;
class OnlineTablePanels;
class OnlineTableSession;
class ToastController;

// Connects an online table's session to the panels around its board: every side-panel record the
// event controller decodes, and the table's own steps (its settings, the start, a stand-up, the
// locked even/odd choice, moves), go to the panel that shows them; every panel tap goes back out
// as the session's event. "Flash" messages and the panels' toasts go to the shared toast line, the
// panels' sounds (searching, ticks, the bet collection, the clock's warning) to the sound effects.
// The stored chat and sound settings are where the panels start from and where their choices go.
//
// Made with the table and its session, before the table opens; it outlives neither.
class OnlineTableBinding : public QObject
{
    Q_OBJECT
public:
    OnlineTableBinding(OnlineTableSession *session, OnlineTablePanels *panels, ToastController *toast,
                       QObject *parent = nullptr);

    // Opens the table through the session, the matchmaking panel searching when the table searches
    // for opponents; false when the table is not an online one.
    bool open(const TableInfoModel &table);

    OnlineTablePanels *panels() const { return m_panels; }

Q_SIGNALS:
    // The tournament end dialog's "Play Again": the table leaves its room; whoever opened it buys
    // the next entry of that tournament.
    void tournamentPlayAgainWanted(const QString &tournamentId);

private:
    void connectRecords();
    void connectTable();
    void connectTaps();
    void connectSounds();
    void applyTable(const TableInfoModel &table);
    void showToast(const QString &text);
    bool isMine(int pos) const;

    QPointer<OnlineTableSession> m_session;
    QPointer<LEventController> m_events;
    QPointer<LGameController> m_table;
    OnlineTablePanels *m_panels;
    QPointer<ToastController> m_toast;
};

} // namespace ludo
