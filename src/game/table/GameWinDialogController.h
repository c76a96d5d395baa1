#pragma once

#include "records/LGameRecords.h"
#include "records/Vocabulary.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace ludo {

class Avatar;
class Scheduler;

// One row of the standings.
class WinnerItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int rank READ rank CONSTANT)                 // the finishing rank
    Q_PROPERTY(QString rankText READ rankText CONSTANT)     // the rank
    Q_PROPERTY(QString nameText READ nameText CONSTANT)     // the player's name (plain text)
    Q_PROPERTY(QString amountText READ amountText CONSTANT) // "+25", "-10" or empty on local tables
    Q_PROPERTY(bool amountNegative READ amountNegative CONSTANT) // amount drawn red (0 or below, online)
    Q_PROPERTY(QString scoreText READ scoreText CONSTANT)   // "(points)" on timed/turbo tables, "-" otherwise
    Q_PROPERTY(QString picture READ picture CONSTANT)       // picture address ("default/User/<name>" for built-in ones)
    Q_PROPERTY(QString userId READ userId CONSTANT)         // the player's user identifier
    Q_PROPERTY(QObject *avatar READ avatarObject CONSTANT)  // the Avatar drawn for the picture and name
    Q_PROPERTY(bool mine READ isMine CONSTANT)              // the signed-in user's row (set before shown)

public:
    WinnerItem(const LWinningDataModel &data, GameMode gameMode, bool isLocalGame, QObject *parent = nullptr);

    int rank() const { return m_rank; }
    QString rankText() const { return m_rankText; }
    QString nameText() const { return m_nameText; }
    QString amountText() const { return m_amountText; }
    bool amountNegative() const { return m_amountNegative; }
    QString scoreText() const { return m_scoreText; }
    QString picture() const { return m_picture; }
    QString userId() const { return m_userId; }
    Avatar *avatar() const { return m_avatar; }
    QObject *avatarObject() const;
    bool isMine() const { return m_mine; }
    void setMine(bool mine) { m_mine = mine; }

private:
    int m_rank;
    QString m_rankText, m_nameText, m_amountText, m_scoreText, m_picture, m_userId;
    bool m_amountNegative = false;
    bool m_mine = false;
    Avatar *m_avatar;
};

// The final standings with the banner and the automatic return to the lobby.
class GameWinDialogController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)                  // the dialog is shown
    Q_PROPERTY(QList<QObject *> rows READ rowObjects NOTIFY rowsChanged)           // WinnerItem rows, in standings order
    Q_PROPERTY(int banner READ banner NOTIFY bannerChanged)                        // Banner: 0 none, 1 win, 2 lose, 3 victory
    Q_PROPERTY(bool bannerShown READ bannerShown NOTIFY bannerChanged)             // a banner is up
    Q_PROPERTY(bool bannerWon READ bannerWon NOTIFY bannerChanged)                 // win or victory (gold, rays)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY bannerChanged)            // "VICTORY", "YOU WON", ...
    Q_PROPERTY(double bannerScale READ bannerScale NOTIFY bannerChanged)           // banner scale (bounces to 1.3, settles at 1)
    Q_PROPERTY(double bannerProgress READ bannerProgress NOTIFY bannerChanged)     // banner between its start (0) and destination (1)
    Q_PROPERTY(bool particlesPlaying READ particlesPlaying NOTIFY particlesChanged) // celebration effects play
    Q_PROPERTY(QString entryAmountText READ entryAmountText NOTIFY visibleChanged) // rupee sign + the table's entry amount
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY secondsLeftChanged)         // whole seconds until the automatic return
    Q_PROPERTY(int myRank READ myRank NOTIFY rowsChanged)                          // rank of the signed-in user, 0 when absent
    Q_PROPERTY(bool playAgainOffered READ playAgainOffered NOTIFY playAgainOfferedChanged) // the play-again button is shown
    // The check of an online game's dice: empty text when there was nothing to check.
    Q_PROPERTY(QString fairText READ fairText NOTIFY fairChanged)                  // "Fair dice: verified (N rolls)" or the warning
    Q_PROPERTY(bool fairVerified READ fairVerified NOTIFY fairChanged)             // verified (false: the warning)
    Q_PROPERTY(bool fairDetailsShown READ fairDetailsShown NOTIFY fairChanged)     // the details are open
    Q_PROPERTY(QString fairHandId READ fairHandId NOTIFY fairChanged)              // the hand id
    Q_PROPERTY(QString fairSeed READ fairSeed NOTIFY fairChanged)                  // the revealed server seed (hex)
    Q_PROPERTY(QString fairHash READ fairHash NOTIFY fairChanged)                  // its committed SHA-256 (hex)

public:
    enum Banner { None = 0, Win = 1, Lose = 2, Victory = 3 };
    Q_ENUM(Banner)

    static constexpr int ReturnWithPrize = 30;
    static constexpr int ReturnWithoutPrize = 40;

    explicit GameWinDialogController(QObject *parent = nullptr);
    ~GameWinDialogController() override;

    bool isVisible() const { return m_visible; }
    QList<QObject *> rowObjects() const;
    const QList<WinnerItem *> &items() const { return m_items; }
    const QList<LWinningDataModel> &dataList() const { return m_dataList; }
    int banner() const { return m_banner; }
    bool bannerShown() const { return m_banner != None; }
    bool bannerWon() const { return m_banner == Win || m_banner == Victory; }
    QString bannerText() const;
    double bannerScale() const { return m_bannerScale; }
    double bannerProgress() const { return m_bannerProgress; }
    bool particlesPlaying() const { return m_particles; }
    QString entryAmountText() const { return m_entryAmountText; }
    int secondsLeft() const { return m_secondsLeft; }
    int myRank() const { return m_myRank; }
    // Whether this table may be played again (local tables and online matchmaking); set by whoever
    // opens the table. Without it playAgain() does nothing.
    bool playAgainOffered() const { return m_playAgainOffered; }
    void setPlayAgainOffered(bool offered);
    QString fairText() const { return m_fairText; }
    bool fairVerified() const { return m_fairVerified; }
    bool fairDetailsShown() const { return m_fairDetails; }
    QString fairHandId() const { return m_fairHandId; }
    QString fairSeed() const { return m_fairSeed; }
    QString fairHash() const { return m_fairHash; }
    // The result of the dice check for the coming standings; cleared by Hide().
    void setFairDice(bool verified, int rolls, const QString &handId, const QString &seed, const QString &hash);
    Q_INVOKABLE void toggleFairDetails();

    void setAnimated(bool animated) { m_animated = animated; }
    void setMyUserId(const QString &userId) { m_myUserId = userId; }
    void setEntryAmount(double betAmount);

    void InitDialog(const QList<LWinningDataModel> &dataList, std::function<void()> onBackToLobby, GameMode gameMode,
                    bool isLocalGame);
    void RestWinPartical();
    void ClearItem();
    void Hide();

    // Every way out (back, close, play again, the automatic return) stops the countdown and leaves
    // once: the first one runs OnBackToLobby, the ones after it nothing until the next InitDialog.
    Q_INVOKABLE void backToLobby();
    Q_INVOKABLE void close();
    // Marks the stored table searching, emits playAgainRequested (the listener decides which table
    // opens next) and leaves this one.
    Q_INVOKABLE void playAgain();

Q_SIGNALS:
    void visibleChanged();
    void rowsChanged();
    void bannerChanged();
    void particlesChanged();
    void secondsLeftChanged();
    void fairChanged();
    void playAgainOfferedChanged();
    void playAgainRequested(); // the stored table was marked searching and stored again: reload the table

private:
    static QString fairTextOf(bool verified, int rolls);
    void showBanner(Banner banner);
    void returnToLobby();
    void stopTimer();

    bool m_visible = false;
    QList<WinnerItem *> m_items;
    QList<LWinningDataModel> m_dataList;
    std::function<void()> m_onBackToLobby;
    int m_banner = None;
    double m_bannerScale = 1;
    double m_bannerProgress = 0;
    bool m_particles = false;
    QString m_entryAmountText;
    int m_secondsLeft = 0;
    int m_myRank = 0;
    QString m_fairText, m_fairHandId, m_fairSeed, m_fairHash;
    int m_fairRolls = 0;
    bool m_fairVerified = false;
    bool m_fairDetails = false;
    QString m_myUserId;
    bool m_animated = true;
    bool m_playAgainOffered = true;
    bool m_left = false; // a way out was taken since InitDialog
    quint64 m_timer = 0;
    QPointer<Scheduler> m_timerClock; // the clock the automatic return runs on
    QObject *m_bannerKey = nullptr;
};

} // namespace ludo
