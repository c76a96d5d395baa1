/*
 * Holds the chat and emoji state of an online table and turns taps into requests. applyPlayers and
 * applyStandUp maintain m_seated, keyed by user id; applyChat and applyEmoji look the sender up
 * there, so a seat must be known before anything from its player can appear. Taps change the panel
 * state or emit a request signal, and a sent line or emoji is shown once it returns through the
 * apply methods. Bubbles, history lines and flights are children of the controller, taken off
 * their list first and then released with deleteLater.
 */
#include "game/online/ChatPanelController.h"

#include "platform/Log.h"
#include "platform/json/Json.h"
#include "records/HudDataModel.h"
#include "platform/Scheduler.h"
#include "platform/Tween.h"

#include <QMetaEnum>

namespace ludo {

namespace {
constexpr auto ClassName = "ChatPanelController";

// What the player may send and what is shown of a received line: at most MaxLength characters,
// without control characters (a line break would let one line fill the corner).
QString cleaned(const QString &text)
{
    QString out;
    out.reserve(qMin<qsizetype>(text.size(), ChatPanelController::MaxLength));
    for (const QChar c : text) {
        // The limit counts characters before trimming, so 10 leading spaces and 200 letters give
        // 190 letters.
        if (out.size() >= ChatPanelController::MaxLength)
            break;
        out.append(c.category() == QChar::Other_Control ? QChar(u' ') : c);
    }
    // Trimming comes last because replaced control characters are spaces by now: a text of line
    // breaks alone ends up empty, and both callers drop it.
    return out.trimmed();
}
} // namespace

// Progress and frame share one signal. While the frames play, progress stays at 1, so updates that
// land on the same frame emit nothing.
void EmojiFlight::setState(double progress, int frame)
{
    if (m_progress == progress && m_frame == frame)
        return;
    m_progress = progress;
    m_frame = frame;
    Q_EMIT changed();
}

ChatPanelController::ChatPanelController(QObject *parent)
    : QObject(parent),
      m_quick{QStringLiteral("Hello!"), QStringLiteral("Good luck!"), QStringLiteral("Well played!"),
              QStringLiteral("Hurry up!"), QStringLiteral("Oops!"), QStringLiteral("Thanks!")}
{
}

// The flights are deleted by the QObject base, after m_flights is gone. Their completion callback
// uses that list, so the tweens are stopped here first.
ChatPanelController::~ChatPanelController()
{
    for (EmojiFlight *flight : std::as_const(m_flights))
        Tween::killTweensOf(flight);
}

void ChatPanelController::setAvailable(bool available)
{
    if (m_available == available)
        return;
    m_available = available;
    // Takes down both the panel and the consent question; m_available is already false when
    // openChanged goes out.
    if (!available)
        setOpen(false, false);
    Q_EMIT availableChanged();
}

// Does not emit chatSettingChosen, so applying a stored setting does not ask for it to be stored
// again.
void ChatPanelController::setChatEnabled(bool enabled)
{
    if (m_chatEnabled == enabled)
        return;
    m_chatEnabled = enabled;
    Q_EMIT chatEnabledChanged();
}

QString ChatPanelController::enableQuestionText()
{
    return QStringLiteral("When chat is enable, other player may be able to see your messages. Do you want to enable chat option?");
}

// Names come in declaration order, so an index equals the value sendEmoji expects only while Emoji
// counts from 0 without gaps.
QStringList ChatPanelController::emojiNames()
{
    const QMetaEnum meta = QMetaEnum::fromType<Emoji>();
    QStringList names;
    for (int i = 0; i < meta.keyCount(); ++i)
        names.append(QString::fromLatin1(meta.key(i)));
    return names;
}

QList<QObject *> ChatPanelController::bubbles() const
{
    return {m_bubbles.begin(), m_bubbles.end()};
}

QList<QObject *> ChatPanelController::lines() const
{
    return {m_lines.begin(), m_lines.end()};
}

QList<QObject *> ChatPanelController::flights() const
{
    return {m_flights.begin(), m_flights.end()};
}

// Merges the records into m_seated: players missing from the list keep their seats. Records with a
// seat outside 0..3 or without a user id are skipped.
void ChatPanelController::applyPlayers(const QList<LPlayerData> &players)
{
    for (const LPlayerData &player : players) {
        if (player.Pos < 0 || player.Pos > 3 || player.UserId.isEmpty())
            continue;
        // A seat holds one player: whoever sat there before has gone.
        for (auto it = m_seated.begin(); it != m_seated.end();) {
            if (it->pos == player.Pos && it.key() != player.UserId)
                it = m_seated.erase(it);
            else
                ++it;
        }
        // The key is the user id, so a player who moves from seat 1 to seat 2 overwrites the old
        // entry and is not seated twice.
        m_seated.insert(player.UserId, {player.Pos, player.Name, player.Coins, player.HudData});
    }
}

// With no list open the target is -1, which no stored seat has, so the result is an empty map.
QVariantMap ChatPanelController::emojiTargetInfo() const
{
    for (auto it = m_seated.cbegin(); it != m_seated.cend(); ++it) {
        if (it->pos != m_emojiTarget)
            continue;
        // The two-argument arg fills both places in one pass, so a player name that contains "%2"
        // stays as typed. Fifteen significant digits keep 1500000 from turning into 1.5e+06.
        QVariantMap info{{QStringLiteral("name"), QStringLiteral("%1 (%2)").arg(it->name, it.key())},
                         {QStringLiteral("coins"), QString::number(it->coins, 'g', 15)}};
        // Empty or unreadable HUD data leaves hasStats false and the statistics keys out of the
        // map.
        const std::optional<HudDataModel> hud = it->hud.isEmpty() ? std::nullopt : json::read<HudDataModel>(it->hud.toUtf8());
        info.insert(QStringLiteral("hasStats"), hud.has_value());
        if (hud) {
            info.insert(QStringLiteral("earnings"), hud->Earnings);
            info.insert(QStringLiteral("winRate"), hud->WinR.isEmpty() ? QString() : hud->WinR + QStringLiteral("%"));
            info.insert(QStringLiteral("twoPlayerWins"), hud->TwoPWin);
            info.insert(QStringLiteral("fourPlayerWins"), hud->FourPWin);
            info.insert(QStringLiteral("privateWins"), hud->PvtTblWin);
        }
        return info;
    }
    return {};
}

void ChatPanelController::applyStandUp(const PlayerInfoModel &data)
{
    const auto found = m_seated.constFind(data.UserId);
    // The entry goes only if the seat matches too: a late stand-up from seat 1 must not remove a
    // player who now sits at seat 2. The seat's emoji list and bubble are cleared either way.
    if (found != m_seated.cend() && found->pos == data.Pos)
        m_seated.erase(found);
    if (m_emojiTarget == data.Pos)
        closeEmojiList();
    removeBubbleAt(data.Pos);
}

void ChatPanelController::applyChat(const ChatModel &chat)
{
    const auto found = m_seated.constFind(chat.UserId);
    if (!m_available || !m_chatEnabled || found == m_seated.cend())
        return;
    const QString text = cleaned(chat.Message);
    if (text.isEmpty())
        return;
    const int pos = found->pos;
    removeBubbleAt(pos);
    auto *bubble = new ChatBubble(pos, text, this);
    m_bubbles.append(bubble);
    Scheduler::Instance()->after(BubbleTime, [this, bubble] {
        // If a newer line or a stand-up has already removed this bubble, removeOne returns false
        // and the bubble is not released twice.
        if (m_bubbles.removeOne(bubble)) {
            Q_EMIT bubblesChanged();
            bubble->deleteLater();
        }
    }, bubble);
    Q_EMIT bubblesChanged();

    m_lines.append(new ChatLine(found->name, text, chat.UserId == m_localUserId, this));
    while (m_lines.size() > HistoryLength)
        m_lines.takeFirst()->deleteLater();
    Q_EMIT linesChanged();
}

// Starts a flight if the sender is seated, the target seat is taken and the value is a named
// Emoji. The chat setting is not consulted, so emoji fly even with chat off.
void ChatPanelController::applyEmoji(const EmojiDataModel &emoji)
{
    const auto from = m_seated.constFind(emoji.FromUserId);
    bool targetSeated = false;
    for (const Seated &seated : std::as_const(m_seated))
        targetSeated = targetSeated || seated.pos == emoji.ToUserPosition;
    LUDO_LOG(Log::timed(ClassName, QStringLiteral("Emoji From:::%1::To:::%2:::EmojiType:::%3")
                                       .arg(emoji.FromUserId, emoji.ToUserId).arg(int(emoji.emojiType))));
    const bool known = QMetaEnum::fromType<Emoji>().valueToKey(int(emoji.emojiType)) != nullptr;
    if (!m_available || from == m_seated.cend() || !targetSeated || !known)
        return;
    auto *flight = new EmojiFlight(from->pos, emoji.ToUserPosition, emoji.emojiType, this);
    m_flights.append(flight);
    Q_EMIT flightsChanged();
    // 0.02 s * 12 frames * 3 rounds = 0.72 s of play, after 0.3 s of flight and a 0.05 s pause.
    const double play = EmojiFlight::FrameTime * EmojiFlight::FrameCount * EmojiFlight::Repeats;
    Sequence(flight)
        .append(Tween::custom(flight, EmojiFlight::FlightTime, [flight](double t) { flight->setState(t, -1); }))
        .appendInterval(EmojiFlight::PlayDelay)
        .append(Tween::custom(flight, play, [flight](double t) {
            const int frames = EmojiFlight::FrameCount * EmojiFlight::Repeats;
            // Of 36 steps, t = 0.5 gives step 18, which is frame 6. At t = 1 the step would be 36
            // and wrap to frame 0; qMin holds it at 35, so the play ends on frame 11.
            flight->setState(1, qMin(frames - 1, int(t * frames)) % EmojiFlight::FrameCount);
        }))
        .onComplete([this, flight] {
            m_flights.removeOne(flight);
            Q_EMIT flightsChanged();
            flight->deleteLater();
        })
        .start();
}

// Without consent the tap shows the question in place of the panel. Answering no stores nothing,
// so the next tap asks again.
void ChatPanelController::tapChatButton()
{
    if (!m_available)
        return;
    if (m_chatEnabled)
        setOpen(true, false);
    else
        setOpen(false, true);
}

void ChatPanelController::answerEnableChat(bool yes)
{
    setOpen(false, false);
    if (!yes)
        return;
    // The panel does not open: the next tap opens it.
    setChatEnabled(true);
    Q_EMIT chatSettingChosen(true);
}

void ChatPanelController::close()
{
    setOpen(false, false);
}

void ChatPanelController::send(const QString &text)
{
    const QString line = cleaned(text);
    // A blank text returns before setOpen, so the panel stays open for another try.
    if (line.isEmpty())
        return;
    setOpen(false, false);
    Q_EMIT sendChatRequested(line);
}

// Works for a taken seat only. If another seat's list is open the target moves straight over, with
// one signal and no close in between.
void ChatPanelController::openEmojiList(int pos)
{
    bool seated = false;
    for (const Seated &s : std::as_const(m_seated))
        seated = seated || s.pos == pos;
    if (!m_available || !seated || m_emojiTarget == pos)
        return;
    m_emojiTarget = pos;
    Q_EMIT emojiTargetChanged();
}

void ChatPanelController::closeEmojiList()
{
    if (m_emojiTarget < 0)
        return;
    m_emojiTarget = -1;
    Q_EMIT emojiTargetChanged();
}

// Needs an open emoji list, since the target seat comes from it; a value that Emoji does not name
// is ignored and leaves the list open.
void ChatPanelController::sendEmoji(int emoji)
{
    const int target = m_emojiTarget;
    if (target < 0 || !QMetaEnum::fromType<Emoji>().valueToKey(emoji))
        return;
    EmojiDataModel data;
    data.FromUserId = m_localUserId;
    for (auto it = m_seated.cbegin(); it != m_seated.cend(); ++it) {
        if (it->pos == target)
            data.ToUserId = it.key();
    }
    data.ToUserPosition = target;
    data.emojiType = Emoji(emoji);
    // Closing resets m_emojiTarget to -1, which is why the seat was copied into target at the
    // start.
    closeEmojiList();
    Q_EMIT sendEmojiRequested(data);
}

void ChatPanelController::removeBubbleAt(int pos)
{
    // Runs backwards so that taking an entry out does not shift the ones still to be checked.
    for (int i = m_bubbles.size() - 1; i >= 0; --i) {
        if (m_bubbles[i]->position() == pos) {
            m_bubbles.takeAt(i)->deleteLater();
            Q_EMIT bubblesChanged();
        }
    }
}

// Panel and question change together under one openChanged. Callers set at most one of the two, so
// they are not shown at the same time.
void ChatPanelController::setOpen(bool open, bool question)
{
    if (m_open == open && m_question == question)
        return;
    m_open = open;
    m_question = question;
    Q_EMIT openChanged();
}

} // namespace ludo
