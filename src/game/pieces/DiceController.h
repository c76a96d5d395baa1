#pragma once

#include <QObject>

#include <array>
#include <functional>

namespace ludo {

class Random;

// A seat's die. In a running game it never decides the number: the engine arms it with the
// number of the coming roll and the die only reveals it. Only a die armed with 0 draws one itself.
class DiceController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int face READ face NOTIFY faceChanged)                   // face shown: 0 idle, 1..6 numbered
    Q_PROPERTY(int rollFrame READ rollFrame NOTIFY rollFrameChanged)    // roll animation frame shown, -1 when not rolling
    Q_PROPERTY(bool rolling READ isRolling NOTIFY rollFrameChanged)     // the roll animation runs
    Q_PROPERTY(int shownFace READ shownFace NOTIFY shownFaceChanged)    // face drawn (tumbling while rolling)
    Q_PROPERTY(double rollTilt READ rollTilt NOTIFY rollFrameChanged)   // wobble in degrees (0 when still)
    Q_PROPERTY(double scale READ scale NOTIFY scaleChanged)             // drawn scale (grows to ~1.5 and back while rolling)
    Q_PROPERTY(bool interactable READ isInteractable NOTIFY interactableChanged) // a tap rolls
    Q_PROPERTY(int diceNumber READ DiceNumber NOTIFY diceNumberChanged) // number of the coming roll, 0 = none given
    Q_PROPERTY(int frameCount READ frameCount CONSTANT)                 // frames of the roll animation

public:
    using RollHandler = std::function<void(int)>;

    static constexpr int RollFrames = 14;
    static constexpr double FrameTime = 0.01;
    static constexpr double RollDuration = RollFrames * FrameTime;

    explicit DiceController(QObject *parent = nullptr);

    int face() const { return m_face; }
    int rollFrame() const { return m_rollFrame; }
    bool isRolling() const { return m_rollFrame >= 0; }
    int shownFace() const;
    double rollTilt() const;
    double scale() const { return m_scale; }
    bool isInteractable() const { return m_interactable; }
    int DiceNumber() const { return m_diceNumber; }
    int frameCount() const { return RollFrames; }
    bool IsAllowToRoll() const { return m_allowToRoll; }

    // The source a die armed with 0 draws from; without one such a die shows 1.
    void setRandom(Random *random) { m_random = random; }
    void setAnimated(bool animated) { m_animated = animated; }

    void Init(int diceNumber, RollHandler onClickDice, bool isBotPlayer, bool isAllowToRoll);
    // What a tap does; also the computer's automatic roll.
    void OnClickDiceButton();
    // The roll animation; reports the die's stored number (not `number`) when it ends.
    void Roll(int number, RollHandler onDiceRolled = {});
    // Stops a roll animation still running, without reporting.
    void StopRoll();
    void Reset(bool isDefaultImage);
    void SetDiceSprite(int diceNumber);
    void SetIsInteractable(bool on);
    void SetDiceNumber(int number);

    // A tap from the view.
    Q_INVOKABLE void tap();

Q_SIGNALS:
    void faceChanged();
    void rollFrameChanged();
    void shownFaceChanged();
    void scaleChanged();
    void interactableChanged();
    void diceNumberChanged();
    // The die reported a number (after a roll or at once when rolling is not allowed).
    void rolled(int number);

private:
    void setFace(int face);
    void setRollFrame(int frame);
    void setScale(double scale);
    void rollStep(int frame, double scale, bool turned, int number, RollHandler done);

    static constexpr std::array<int, 6> Numbers{1, 2, 3, 4, 5, 6};
    // The faces a roll tumbles through, so that neighbouring frames always differ.
    static constexpr std::array<int, 6> TumbleFaces{3, 5, 2, 6, 1, 4};

    int m_face = 0;
    int m_rollFrame = -1;
    double m_scale = 1;
    bool m_interactable = false;
    int m_diceNumber = 0;
    bool m_allowToRoll = true;
    bool m_animated = true;
    RollHandler m_onClickDice;
    Random *m_random = nullptr;
    quint64 m_rollTimer = 0;
};

} // namespace ludo
