#pragma once

#include "platform/Scheduler.h"
#include "records/EventRecords.h"

#include <QList>
#include <QObject>
#include <QString>

namespace ludo {

// The waiting room of a private table: the room code to share, the variant and the number of
// players, and the seconds until the server closes the room; when they are up the dialog goes and
// the table is left. The ready phase hides it. Leaving asks first, since the room closes when its
// creator leaves. Sharing asks for a picture of the screen with the code in a text
// (shareRequested; the composition root captures and opens the share sheet).
class PrivateRoomInfoDialogController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)
    Q_PROPERTY(QString roomCode READ roomCode NOTIFY infoChanged)
    Q_PROPERTY(QString gameMode READ gameMode NOTIFY infoChanged)       // as the server words it
    Q_PROPERTY(QString maxPlayer READ maxPlayer NOTIFY infoChanged)     // as the server words it
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY countdownChanged)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY countdownChanged) // plain seconds
    Q_PROPERTY(bool leaveQuestionVisible READ leaveQuestionVisible NOTIFY leaveQuestionChanged)
    Q_PROPERTY(QString leaveQuestionText READ leaveQuestionText CONSTANT)
    Q_PROPERTY(QString leaveQuestionTitle READ leaveQuestionTitle CONSTANT) // "Message"

public:
    explicit PrivateRoomInfoDialogController(QObject *parent = nullptr);
    ~PrivateRoomInfoDialogController() override;

    bool isVisible() const { return m_visible; }
    QString roomCode() const { return m_info.RoomCode; }
    QString gameMode() const { return m_info.GameMode; }
    QString maxPlayer() const { return m_info.MaxPlayer; }
    int secondsLeft() const { return m_seconds; }
    QString countdownText() const { return QString::number(m_seconds); }
    bool leaveQuestionVisible() const { return m_question; }
    static QString leaveQuestionText();
    static QString leaveQuestionTitle() { return QStringLiteral("Message"); }
    // What the share sheet gets beside the picture: "Let's Play " and the brand, and the invitation
    // with the web site, the room code, the variant and the players.
    static QString shareSubject(const QString &brandName);
    static QString shareText(const QString &website, const PrivateGameDataModel &info);
    // The shown room's invitation, from the stored contact record.
    QString shareSubject() const;
    QString shareText() const;

    // SET_PRIVATE_GAME_INFO: opens the dialog and starts its countdown afresh.
    void applyPrivateGameInfo(const PrivateGameDataModel &data);
    // SET_READY_BUTTON_IS_ENABLE: the room is full; the dialog and its countdown go.
    void applyReadyButtons(const QList<ReadyDataModel> &list);
    // GAME_START_RESPONSE.
    void applyGameStart();
    void hide();

    // Taps: the back button asks; yes hides the dialog and asks to leave.
    Q_INVOKABLE void tapBack();
    Q_INVOKABLE void answerLeave(bool yes);
    // The share button: asks for the picture and the share sheet while a room is shown.
    Q_INVOKABLE void share();

Q_SIGNALS:
    void visibleChanged();
    void infoChanged();
    void countdownChanged();
    void leaveQuestionChanged();
    void clockTicked();
    void leaveRequested();
    // One second after the countdown showed 0: the dialog hides and asks to leave (the server also
    // closes the room at its own deadline).
    void timeUp();
    void shareRequested(const QString &subject, const QString &text);

private:
    void stopCountdown();
    void setQuestion(bool shown);

    bool m_visible = false;
    PrivateGameDataModel m_info;
    int m_seconds = 0;
    Scheduler::Handle m_timer = 0;
    bool m_question = false;
};

// The ready button of a private table once it is full: "Press To Play Game!" pulsing until the
// player is ready, then "Cancel To Play". Each tap asks the server for the opposite state; the
// button follows the server's answer.
class ReadyButtonController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY changed)
    Q_PROPERTY(bool ready READ isReady NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool pulsing READ pulsing NOTIFY changed)     // shown and not ready

public:
    explicit ReadyButtonController(QObject *parent = nullptr);

    void setLocalUserId(const QString &userId) { m_localUserId = userId; }

    bool isVisible() const { return m_visible; }
    bool isReady() const { return m_ready; }
    QString text() const;
    bool pulsing() const { return m_visible && !m_ready; }

    // SET_READY_BUTTON_IS_ENABLE: for the local player's record, shown (reset to not ready) when
    // IsReady is false, hidden when true.
    void applyReadyButtons(const QList<ReadyDataModel> &list);
    // PLAYER_READY_STATUS_RESPONSE for the local player.
    void applyReadyStatus(const ReadyDataModel &data);
    void hide();

    Q_INVOKABLE void tap();

Q_SIGNALS:
    void changed();
    void readyRequested(bool ready);

private:
    void set(bool visible, bool ready);

    QString m_localUserId;
    bool m_visible = false;
    bool m_ready = false;
};

} // namespace ludo
