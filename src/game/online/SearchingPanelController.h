#pragma once

#include "platform/Scheduler.h"
#include "platform/Tween.h"
#include "records/EventRecords.h"
#include "records/LGameRecords.h"
#include "records/TableInfoModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace ludo {

class Avatar;

// One place of the matchmaking panel: searching (our built-in avatars roll through it), filled
// with a player, or not shown.
class SearchingSlot : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int index READ index CONSTANT)                       // 0 is the local player's
    Q_PROPERTY(bool shown READ shown NOTIFY changed)                // the place is shown
    Q_PROPERTY(bool searching READ searching NOTIFY changed)        // avatars roll through it
    Q_PROPERTY(bool filled READ filled NOTIFY changed)              // a player's picture stands in it
    Q_PROPERTY(QString name READ name NOTIFY changed)               // "???" while searching
    Q_PROPERTY(QObject *avatar READ avatarObject CONSTANT)          // the player's Avatar
    Q_PROPERTY(int rollAvatar READ rollAvatar NOTIFY rollChanged)   // built-in avatar coming in
    Q_PROPERTY(double rollPhase READ rollPhase NOTIFY rollChanged)  // 0 start .. 1 centre (the one before goes on to the end)
    Q_PROPERTY(bool rolled READ rolled NOTIFY rollChanged)          // an avatar has passed the centre
    Q_PROPERTY(QVariantList coins READ coins NOTIFY coinsChanged)   // per coin: flight 0..1 (1 arrived)

public:
    static constexpr double RollStep = 0.3;
    static constexpr double SettleTime = 0.4;
    static constexpr int CoinCount = 3;

    SearchingSlot(int index, QObject *parent);

    int index() const { return m_index; }
    bool shown() const { return m_shown; }
    bool searching() const { return m_searching; }
    bool filled() const { return m_filled; }
    QString name() const { return m_name; }
    Avatar *avatar() const { return m_avatar; }
    QObject *avatarObject() const;
    int rollAvatar() const { return m_rollAvatar; }
    double rollPhase() const { return m_rollPhase; }
    bool rolled() const { return m_rolled; }
    QVariantList coins() const { return m_coins; }

    void setAvatarCount(int count) { m_avatarCount = qMax(1, count); }
    void hide();
    // Shown and searching: "???", the first avatar at the centre, the next one rolling in.
    void startSearching();
    // A player took the place: the avatar coming in settles at the centre in 0.4 s, then the
    // player's picture stands there.
    void fill(const QString &name, const QString &picUrl);
    void setCoins(const QVariantList &coins);

Q_SIGNALS:
    void changed();
    void rollChanged();
    void coinsChanged();

private:
    void roll();
    void setRoll(int avatar, double phase, bool rolled);
    void stopMoving();

    int m_index;
    bool m_shown = false;
    bool m_searching = false;
    bool m_filled = false;
    QString m_name;
    Avatar *m_avatar;
    int m_avatarCount = 11;
    int m_rollAvatar = 0;
    double m_rollPhase = 0;
    bool m_rolled = false;
    QVariantList m_coins;
    Tween m_move;
};

// The matchmaking panel of an online table while it waits for opponents: the local player in
// place 0, a place per seat that rolls our avatars until a player takes it, the wait countdown
// ("mm:ss", only a display: the server decides when the game starts) and, when the game starts,
// every player's coins flying into the coin box.
class SearchingPanelController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)          // the panel is shown
    Q_PROPERTY(QString title READ title NOTIFY tableChanged)               // "CLASSIC > Entry Amount :10"
    Q_PROPERTY(int maxPlayer READ maxPlayer NOTIFY tableChanged)           // 2 uses places 0 and 1
    Q_PROPERTY(QList<QObject *> places READ placeObjects CONSTANT)         // SearchingSlots 0..3
    Q_PROPERTY(int avatarCount READ avatarCount CONSTANT)                  // built-in avatars that roll
    Q_PROPERTY(QString timerText READ timerText NOTIFY timerChanged)       // "01:05"
    Q_PROPERTY(bool timerRunning READ timerRunning NOTIFY timerChanged)
    Q_PROPERTY(bool collecting READ collecting NOTIFY collectChanged)      // coins fly to the box
    Q_PROPERTY(double coinBoxScale READ coinBoxScale NOTIFY collectChanged) // 0.5 .. 1
    Q_PROPERTY(bool soundOn READ soundOn NOTIFY soundChanged)              // the panel's sound toggle
    Q_PROPERTY(bool searchingSoundPlaying READ searchingSoundPlaying NOTIFY soundChanged) // the searching sound should play

public:
    static constexpr int AvatarCount = 11;
    static constexpr double CollectTime = 2.0;
    static constexpr double CoinFlight = 0.7;
    static constexpr double CoinStagger = 0.05;

    explicit SearchingPanelController(QObject *parent = nullptr);
    ~SearchingPanelController() override;

    // The colour of built-in avatar i (our drawn avatars are discs of distinct hues).
    Q_INVOKABLE QString avatarColor(int i) const;
    // "mm:ss" of a number of seconds.
    static QString timerTextOf(int seconds);
    static QString titleOf(const TableInfoModel &table);

    void setLocalUserId(const QString &userId) { m_localUserId = userId; }

    bool isVisible() const { return m_visible; }
    QString title() const { return m_title; }
    int maxPlayer() const { return m_maxPlayer; }
    QList<QObject *> placeObjects() const;
    SearchingSlot *slotAt(int index) const;
    int avatarCount() const { return AvatarCount; }
    QString timerText() const { return timerTextOf(m_seconds); }
    bool timerRunning() const { return m_timer != 0; }
    bool collecting() const { return m_collecting; }
    double coinBoxScale() const { return m_boxScale; }
    bool soundOn() const { return m_soundOn; }
    bool searchingSoundPlaying() const { return m_visible && m_soundOn && !m_collecting; }
    // The stored sound setting the toggle starts from.
    void setSoundOn(bool on);
    // The toggle: the new state is to be stored.
    Q_INVOKABLE void toggleSound();

    // Opens the panel for a new search at this table.
    void open(const TableInfoModel &table);
    // SET_PLAYER_DATA: the local player takes place 0; another player the place that holds it
    // already, else the first free one.
    void applyPlayers(const QList<LPlayerData> &players);
    // STANDUP_RESPONSE before the start: the player's place rolls again.
    void applyStandUp(const PlayerInfoModel &data);
    // SET_PRIVATE_GAME_INFO: the wait countdown from ActionTime.
    void applyPrivateGameInfo(const PrivateGameDataModel &data);
    // GAME_START_RESPONSE: the coin collection, then the panel hides and collected() follows
    // (2 s). A hidden panel does nothing.
    void applyGameStart();
    // Back from the background: the searching places start their roll afresh.
    void resumeFromBackground();
    void hide();

Q_SIGNALS:
    void visibleChanged();
    void tableChanged();
    void timerChanged();
    void collectChanged();
    void soundChanged();
    void soundSettingChosen(bool on);
    void clockTicked();
    // The bet collection begins (its sound plays).
    void collectionStarted();
    void collected();

private:
    struct Entry
    {
        QString userId;
        bool active = false;
    };
    int placeOf(int homeIndex) const;
    void join(int homeIndex, const LPlayerData &player);
    void startTimer(int seconds);
    void stopTimer();
    void setVisible(bool visible);

    QString m_localUserId;
    bool m_visible = false;
    QString m_title;
    int m_maxPlayer = 2;
    QList<SearchingSlot *> m_slots;
    Entry m_entries[4];
    int m_seconds = 0;
    Scheduler::Handle m_timer = 0;
    bool m_collecting = false;
    double m_boxScale = 0.5;
    Sequence m_collect;
    bool m_soundOn = false;
    Scheduler::Handle m_finish = 0;
};

} // namespace ludo
