#pragma once

#include "tables/OnlineTableDialog.h"

namespace ludo {

// The online table dialog the lobby opens for two (classic) or four (one goti) players: the
// variant toggles Classic / One Goti, the player count and colour toggles, and the entry levels the
// server lists for the combination ("getonlinegamebetlist"). A short balance toasts and opens the
// shop.
class OnlineGameSettingsController : public OnlineTableDialog
{
    Q_OBJECT
    Q_PROPERTY(bool classic READ classic NOTIFY tableChanged)
public:
    OnlineGameSettingsController(TableServices services, QObject *parent = nullptr);

    // Opens the dialog with a new record (CLASSIC, red, playersCount) and asks for its list. The
    // count toggles show the count the record has.
    Q_INVOKABLE void InitDialog(int playersCount);

    bool classic() const { return m_classic; }
    // The variant toggles: the mode changes, the count stays, and a new list is asked for.
    Q_INVOKABLE void selectClassic();
    Q_INVOKABLE void selectOneGoti();

protected:
    void requestBets() override;
    void shortBalance() override;
    GameMode chosenMode() const override { return m_classic ? GameMode::CLASSIC : GameMode::QUICK; }

private:
    void selectVariant(bool classic);
    bool m_classic = true;
};

} // namespace ludo
