#pragma once

#include "records/Vocabulary.h"

#include <QList>
#include <QObject>
#include <QString>

namespace ludo {

class ApplicationManager;
class SceneManager;

// The local tables a person can open from the start-up screen (and from the lobby until the lobby
// has its own table dialogs): against the computer with 2 or 4 seats and a colour of one's own, or
// pass-and-play with 2 to 4 seats. play() stores the table the way those dialogs store it and
// opens the game table.
class QuickPlay : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool computer READ computer WRITE setComputer NOTIFY changed)
    Q_PROPERTY(int players READ players WRITE setPlayers NOTIFY changed)
    Q_PROPERTY(QList<int> playerChoices READ playerChoices NOTIFY changed)
    Q_PROPERTY(QString color READ colorName WRITE setColorName NOTIFY changed)
    Q_PROPERTY(QStringList colorChoices READ colorChoices CONSTANT)
    Q_PROPERTY(bool colorChoosable READ colorChoosable NOTIFY changed)
public:
    explicit QuickPlay(SceneManager &scenes, ApplicationManager *application = nullptr, QObject *parent = nullptr);

    bool computer() const { return m_computer; }
    // Pass-and-play tables always start with red.
    bool colorChoosable() const { return m_computer; }
    void setComputer(bool computer);
    int players() const { return m_players; }
    void setPlayers(int players);
    QList<int> playerChoices() const;
    QString colorName() const;
    void setColorName(const QString &name);
    QStringList colorChoices() const;

    // Opens the chosen table; false (and nothing opened) when it could not be stored.
    Q_INVOKABLE bool play();

Q_SIGNALS:
    void changed();

private:
    SceneManager &m_scenes;
    ApplicationManager *m_application;
    bool m_computer = true;
    int m_players = 4;
    PinColor m_color = PinColor::red;
};

} // namespace ludo
