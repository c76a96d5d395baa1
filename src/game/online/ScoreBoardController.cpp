/*
 * Keeps the points and mover labels of four fixed seats and plays short effects over them. The
 * table record sets the variant and seat count, the player records map user ids to seats, and
 * point records are then resolved through that map, so points for a user who is not in it are
 * skipped. Table and player records may come in either order, since each refreshes the panels from
 * what is known so far. Effects and badges are temporary objects: each is listed while its
 * animation runs, then taken off the list and deleted.
 */
#include "game/online/ScoreBoardController.h"

#include "platform/Tween.h"

namespace ludo {

void SeatScore::setPanel(bool visible, const QString &mover)
{
    if (m_visible == visible && m_mover == mover)
        return;
    m_visible = visible;
    m_mover = mover;
    Q_EMIT changed();
}

void SeatScore::setPoints(int points)
{
    if (m_points == points)
        return;
    m_points = points;
    Q_EMIT changed();
}

// The difference is passed without a sign, and the gain flag picks the prefix: 5 with gain false
// reads "-5".
ScoreEffect::ScoreEffect(int position, int difference, bool gain, QObject *parent)
    : QObject(parent),
      m_position(position),
      m_text((gain ? QStringLiteral("+%1") : QStringLiteral("-%1")).arg(difference)),
      m_gain(gain)
{
}

// Sets all three values under one signal, so an animation step causes a single update.
void ScoreEffect::setLook(double scale, double rise, double opacity)
{
    m_scale = scale;
    m_rise = rise;
    m_opacity = opacity;
    Q_EMIT changed();
}

void SeatBadge::setLook(double scale, double rise, double toCorner, double opacity)
{
    m_scale = scale;
    m_rise = rise;
    m_toCorner = toCorner;
    m_opacity = opacity;
    Q_EMIT changed();
}

ScoreBoardController::ScoreBoardController(QObject *parent) : QObject(parent)
{
    // The seats are made once and not replaced, so the list index equals the seat number.
    for (int pos = 0; pos < 4; ++pos)
        m_seats.append(new SeatScore(pos, this));
}

QString ScoreBoardController::moverText(int maxPlayer, int pos)
{
    static const QStringList names{QStringLiteral("1st Mover"), QStringLiteral("2nd Mover"),
                                   QStringLiteral("3rd Mover"), QStringLiteral("4th Mover")};
    // The check comes before the list is indexed; the branches below rely on it.
    if (pos < 0 || pos > 3)
        return {};
    // Two players use seats 0 and 2, so seat 2 is the second mover, and seats 1 and 3 get no
    // label.
    if (maxPlayer == 2)
        return pos == 0 ? names[0] : pos == 2 ? names[1] : QString();
    if (maxPlayer == 3)
        return pos < 3 ? names[pos] : QString();
    return names[pos];
}

bool ScoreBoardController::hasPoints(GameMode mode)
{
    return mode == GameMode::TURBO || mode == GameMode::CLASSICFIXTIME;
}

QList<QObject *> ScoreBoardController::seats() const
{
    // A list of SeatScore pointers does not convert to a list of QObject pointers, so a new list
    // is built from its elements.
    return {m_seats.begin(), m_seats.end()};
}

SeatScore *ScoreBoardController::seat(int pos) const
{
    // Gives null for a seat number outside the list, which callers use to skip bad positions.
    return pos >= 0 && pos < m_seats.size() ? m_seats[pos] : nullptr;
}

QList<QObject *> ScoreBoardController::effects() const
{
    return {m_effects.begin(), m_effects.end()};
}

QList<QObject *> ScoreBoardController::badges() const
{
    return {m_badges.begin(), m_badges.end()};
}

void ScoreBoardController::applyTable(const TableInfoModel &table)
{
    m_maxPlayer = table.MaxPlayer;
    const bool visible = hasPoints(table.gameMode);
    if (m_visible != visible) {
        m_visible = visible;
        Q_EMIT visibleChanged();
    }
    // Players seated before the table's record arrived get their panels now.
    for (const int pos : std::as_const(m_positionOf))
        seat(pos)->setPanel(m_visible, moverText(m_maxPlayer, pos));
}

void ScoreBoardController::applyPlayers(const QList<LPlayerData> &players)
{
    for (const LPlayerData &player : players) {
        SeatScore *score = seat(player.Pos);
        if (!score)
            continue;
        // Only positions that passed the check above enter the map, which is why applyTable() can
        // use seat() on them without testing for null.
        m_positionOf.insert(player.UserId, player.Pos);
        // Before a table record this uses the defaults, hidden and four seats; applyTable() then
        // sets the panel again.
        score->setPanel(m_visible, moverText(m_maxPlayer, player.Pos));
    }
}

void ScoreBoardController::applyStandUp(const PlayerInfoModel &data)
{
    // Hides the panel but hands back its own label, so only the visibility changes.
    if (SeatScore *score = seat(data.Pos))
        score->setPanel(false, score->moverText());
    m_positionOf.remove(data.UserId);
}

void ScoreBoardController::applyPoints(const QList<PlayerPointsDataModel> &points)
{
    // Read once before the loop, so the flag covers every record of this list.
    const bool effects = !m_fromBackground;
    for (const PlayerPointsDataModel &record : points) {
        const auto found = m_positionOf.constFind(record.UserId);
        SeatScore *score = found == m_positionOf.cend() ? nullptr : seat(*found);
        if (!score)
            continue;
        // The old value is taken before setPoints() overwrites it, as the effect shows the change
        // between the two.
        const int last = score->points();
        // Going from 10 to 25 plays "+15" and from 25 to 20 plays "-5"; an unchanged value plays
        // nothing.
        if (effects && (last > 0 || record.Points > 0) && record.Points != last) {
            const bool gain = record.Points > last;
            playEffect(score->position(), gain ? record.Points - last : last - record.Points, gain);
        }
        score->setPoints(record.Points);
    }
    // Cleared even if the list was empty, so the next list plays its effects again.
    m_fromBackground = false;
}

void ScoreBoardController::playEffect(int pos, int difference, bool gain)
{
    // The three tweens overlap, so each changes one value and passes the other two back as they
    // are; writing fixed values would undo the others' work. The last one ends 2.5 s after the
    // start.
    auto *effect = new ScoreEffect(pos, difference, gain, this);
    m_effects.append(effect);
    Q_EMIT effectsChanged();
    // Grows from 0.5 to 1.3 in 0.7 s with a bounce and rises 190 units in 1 s; after 1.5 s it fades
    // out over 1 s and goes.
    Sequence(effect)
        .append(Tween::custom(effect, 0.7, [effect](double t) { effect->setLook(0.5 + 0.8 * t, effect->rise(), effect->opacity()); })
                    .ease(QEasingCurve::OutBounce))
        .join(Tween::custom(effect, 1.0, [effect](double t) { effect->setLook(effect->scale(), EffectRise * t, effect->opacity()); }))
        .join(Tween::custom(effect, 1.0, [effect](double t) { effect->setLook(effect->scale(), effect->rise(), 1 - t); }).delay(1.5))
        .onComplete([this, effect] {
            // The effect leaves the list and the change is announced before it is deleted, so
            // readers of the list do not meet a dead pointer. deleteLater() waits for the event
            // loop, as this callback still belongs to the effect's own animation.
            m_effects.removeOne(effect);
            Q_EMIT effectsChanged();
            effect->deleteLater();
        })
        .start();
}

} // namespace ludo

namespace ludo {

void ScoreBoardController::playWinBoxBadge(int pos)
{
    // Nothing plays on variants without points, or for a seat number out of range.
    if (!m_visible || !seat(pos))
        return;
    // These steps follow one another, so each can set every value itself: the scale goes to 0.5 +
    // 0.7 = 1.2, holds, and returns to 1.2 - 0.7 = 0.5, after 2.3 s in all.
    SeatBadge *badge = addBadge(pos, true);
    // Grows from 0.5 to 1.2 in 0.8 s with a bounce; after 1 s it shrinks back to 0.5 on its way
    // to the mover's corner, both in 0.5 s.
    Sequence(badge)
        .append(Tween::custom(badge, 0.8, [badge](double t) { badge->setLook(0.5 + 0.7 * t, 0, 0, 1); })
                    .ease(QEasingCurve::OutBounce))
        .appendInterval(1.0)
        .append(Tween::custom(badge, 0.5, [badge](double t) { badge->setLook(1.2 - 0.7 * t, 0, t, 1); }))
        .onComplete([this, badge] { removeBadge(badge); })
        .start();
}

void ScoreBoardController::playExtraRoll(int pos)
{
    // Unlike the win-box badge, this one does not depend on the score panels being shown.
    if (!seat(pos))
        return;
    // The tweens overlap as in playEffect(), so each keeps the values it does not drive. The scale
    // ends at 0.5 + 1.5 = 2, and the fade ends 2.7 s after the start.
    SeatBadge *badge = addBadge(pos, false);
    // Grows from 0.5 to 2 in 0.7 s with a bounce and rises 190 units in 0.5 s; after 1.2 s it fades
    // out over 1.5 s.
    Sequence(badge)
        .append(Tween::custom(badge, 0.7, [badge](double t) { badge->setLook(0.5 + 1.5 * t, badge->rise(), 0, badge->opacity()); })
                    .ease(QEasingCurve::OutBounce))
        .join(Tween::custom(badge, 0.5, [badge](double t) { badge->setLook(badge->scale(), EffectRise * t, 0, badge->opacity()); }))
        .join(Tween::custom(badge, 1.5, [badge](double t) { badge->setLook(badge->scale(), badge->rise(), 0, 1 - t); }).delay(1.2))
        .onComplete([this, badge] { removeBadge(badge); })
        .start();
}

// Each call adds a new badge, so several can play at one seat at the same time.
SeatBadge *ScoreBoardController::addBadge(int pos, bool winBox)
{
    auto *badge = new SeatBadge(pos, winBox, this);
    m_badges.append(badge);
    Q_EMIT badgesChanged();
    return badge;
}

void ScoreBoardController::removeBadge(SeatBadge *badge)
{
    // Same order as for effects: off the list, announced, then deleted later.
    m_badges.removeOne(badge);
    Q_EMIT badgesChanged();
    badge->deleteLater();
}

} // namespace ludo
