#pragma once

#include "records/EventRecords.h"
#include "records/LGameRecords.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace ludo {

// A chat line at a seat's corner; it goes 4 s after it was shown, or when the next line of that
// seat replaces it. Its text is shown as plain text, never as markup.
class ChatBubble : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int position READ position CONSTANT)   // seat number of the sender
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    ChatBubble(int position, QString text, QObject *parent)
        : QObject(parent), m_position(position), m_text(std::move(text)) {}
    int position() const { return m_position; }
    QString text() const { return m_text; }

private:
    int m_position;
    QString m_text;
};

// A line of the chat panel's history.
class ChatLine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)       // the sender's name as seated
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(bool mine READ mine CONSTANT)          // the local user's own line (its echo)

public:
    ChatLine(QString name, QString text, bool mine, QObject *parent)
        : QObject(parent), m_name(std::move(name)), m_text(std::move(text)), m_mine(mine) {}
    QString name() const { return m_name; }
    QString text() const { return m_text; }
    bool mine() const { return m_mine; }

private:
    QString m_name;
    QString m_text;
    bool m_mine;
};

// An emoji thrown from one seat to another: it flies for 0.3 s, then plays its frames three times
// over and goes. Several may fly at once.
class EmojiFlight : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int from READ from CONSTANT)                 // seat number of the thrower
    Q_PROPERTY(int to READ to CONSTANT)                     // seat number of the target
    Q_PROPERTY(int emoji READ emoji CONSTANT)               // an Emoji value
    Q_PROPERTY(double progress READ progress NOTIFY changed) // along the flight, 0..1
    Q_PROPERTY(int frame READ frame NOTIFY changed)         // frame played, -1 before the play

public:
    static constexpr double FlightTime = 0.3;
    static constexpr double PlayDelay = 0.05;
    static constexpr double FrameTime = 0.02;
    static constexpr int FrameCount = 12;
    static constexpr int Repeats = 3;

    EmojiFlight(int from, int to, Emoji emoji, QObject *parent)
        : QObject(parent), m_from(from), m_to(to), m_emoji(int(emoji)) {}
    int from() const { return m_from; }
    int to() const { return m_to; }
    int emoji() const { return m_emoji; }
    double progress() const { return m_progress; }
    int frame() const { return m_frame; }
    void setState(double progress, int frame);

Q_SIGNALS:
    void changed();

private:
    int m_from;
    int m_to;
    int m_emoji;
    double m_progress = 0;
    int m_frame = -1;
};

// Chat and emoji at an online table. A line is sent as the broadcast "ChatMessage" and shown only
// when it comes back from the server, the sender's own included; lines and emoji from players
// without a seat are not shown. Chat needs the player's consent (the stored chat setting), asked
// the first time the chat button is tapped.
class ChatPanelController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)      // chat is offered at this table
    Q_PROPERTY(bool chatEnabled READ chatEnabled NOTIFY chatEnabledChanged) // the player allows chat
    Q_PROPERTY(double buttonOpacity READ buttonOpacity NOTIFY chatEnabledChanged) // 1.0 enabled, 0.4 not
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)                   // the chat panel is shown
    Q_PROPERTY(bool enableQuestionVisible READ enableQuestionVisible NOTIFY openChanged) // "Chat Setting" question
    Q_PROPERTY(QString enableQuestionText READ enableQuestionText CONSTANT)
    Q_PROPERTY(QStringList quickMessages READ quickMessages CONSTANT)      // one-tap lines
    Q_PROPERTY(QStringList emojiNames READ emojiNames CONSTANT)            // Emoji names by value
    Q_PROPERTY(int emojiTarget READ emojiTarget NOTIFY emojiTargetChanged) // seat whose emoji list is open, -1
    // That seat's player as the player dialog shows it: name ("Name (UserId)"), coins, hasStats,
    // earnings, winRate ("55%"), twoPlayerWins, fourPlayerWins, privateWins.
    Q_PROPERTY(QVariantMap emojiTargetInfo READ emojiTargetInfo NOTIFY emojiTargetChanged)
    Q_PROPERTY(QList<QObject *> bubbles READ bubbles NOTIFY bubblesChanged) // ChatBubbles shown
    Q_PROPERTY(QList<QObject *> lines READ lines NOTIFY linesChanged)       // ChatLines, oldest first
    Q_PROPERTY(QList<QObject *> flights READ flights NOTIFY flightsChanged) // EmojiFlights

public:
    static constexpr double BubbleTime = 4.0;
    static constexpr int MaxLength = 200;
    static constexpr int HistoryLength = 30;

    explicit ChatPanelController(QObject *parent = nullptr);
    ~ChatPanelController() override;

    void setLocalUserId(const QString &userId) { m_localUserId = userId; }
    void setAvailable(bool available);
    void setChatEnabled(bool enabled);

    bool available() const { return m_available; }
    bool chatEnabled() const { return m_chatEnabled; }
    double buttonOpacity() const { return m_chatEnabled ? 1.0 : 0.4; }
    bool isOpen() const { return m_open; }
    bool enableQuestionVisible() const { return m_question; }
    static QString enableQuestionText();
    QStringList quickMessages() const { return m_quick; }
    static QStringList emojiNames();
    int emojiTarget() const { return m_emojiTarget; }
    QVariantMap emojiTargetInfo() const;
    QList<QObject *> bubbles() const;
    QList<QObject *> lines() const;
    QList<QObject *> flights() const;

    // SET_PLAYER_DATA and STANDUP_RESPONSE: who sits where.
    void applyPlayers(const QList<LPlayerData> &players);
    void applyStandUp(const PlayerInfoModel &data);
    // The broadcasts, as the server relays them.
    void applyChat(const ChatModel &chat);
    void applyEmoji(const EmojiDataModel &emoji);

    // Taps.
    Q_INVOKABLE void tapChatButton();
    Q_INVOKABLE void answerEnableChat(bool yes);
    Q_INVOKABLE void close();
    // Sends the text unless it is empty or only white space; closes the panel.
    Q_INVOKABLE void send(const QString &text);
    Q_INVOKABLE void openEmojiList(int pos);
    Q_INVOKABLE void closeEmojiList();
    Q_INVOKABLE void sendEmoji(int emoji);

Q_SIGNALS:
    void availableChanged();
    void chatEnabledChanged();
    void openChanged();
    void emojiTargetChanged();
    void bubblesChanged();
    void linesChanged();
    void flightsChanged();
    void sendChatRequested(const QString &message);
    void sendEmojiRequested(const ludo::EmojiDataModel &emoji);
    // The player answered the chat question with yes: store the setting.
    void chatSettingChosen(bool enabled);

private:
    struct Seated
    {
        int pos = -1;
        QString name;
        double coins = 0;
        QString hud;
    };
    void removeBubbleAt(int pos);
    void setOpen(bool open, bool question);

    QString m_localUserId;
    bool m_available = false;
    bool m_chatEnabled = false;
    bool m_open = false;
    bool m_question = false;
    int m_emojiTarget = -1;
    QStringList m_quick;
    QHash<QString, Seated> m_seated;
    QList<ChatBubble *> m_bubbles;
    QList<ChatLine *> m_lines;
    QList<EmojiFlight *> m_flights;
};

} // namespace ludo
