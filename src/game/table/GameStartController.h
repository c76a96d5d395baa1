#pragma once

#include <QObject>

namespace ludo {

// The start countdown of a local game: 3, 2, 1, then the words "Game" and "Start". It does not
// hold the game; the first turn comes 3.5 s after it starts whatever it shows.
class GameStartController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible NOTIFY visibleChanged)          // the countdown is shown
    Q_PROPERTY(int number READ number NOTIFY numberChanged)                // number shown: 3, 2, 1; 0 = none
    Q_PROPERTY(int imageIndex READ imageIndex NOTIFY numberChanged)        // number image: 0 for 3, 1 for 2, 2 for 1; -1 none
    Q_PROPERTY(double numberOpacity READ numberOpacity NOTIFY numberStyleChanged) // opacity of the number
    Q_PROPERTY(double numberScaleX READ numberScaleX NOTIFY numberStyleChanged)   // horizontal scale of the number
    Q_PROPERTY(double numberScaleY READ numberScaleY NOTIFY numberStyleChanged)   // vertical scale of the number
    Q_PROPERTY(bool wordsVisible READ wordsVisible NOTIFY wordsChanged)    // "Game" and "Start" shown
    Q_PROPERTY(double wordsProgress READ wordsProgress NOTIFY wordsChanged) // words between start (0) and end (1) positions
    Q_PROPERTY(double wordsOpacity READ wordsOpacity NOTIFY wordsChanged)  // opacity of the words

public:
    static constexpr double NumberHold = 0.4;
    static constexpr double NumberFade = 0.5;
    static constexpr double NumberStep = 0.9;
    static constexpr double LastFade = 0.2;
    static constexpr double WordsMove = 0.5;
    static constexpr double WordsHold = 1.3;
    static constexpr double WordsFade = 0.7;

    explicit GameStartController(QObject *parent = nullptr);

    bool isVisible() const { return m_visible; }
    int number() const { return m_number; }
    int imageIndex() const { return m_number > 0 ? 3 - m_number : -1; }
    double numberOpacity() const { return m_numberOpacity; }
    double numberScaleX() const { return m_scaleX; }
    double numberScaleY() const { return m_scaleY; }
    bool wordsVisible() const { return m_wordsVisible; }
    double wordsProgress() const { return m_wordsProgress; }
    double wordsOpacity() const { return m_wordsOpacity; }

    void setAnimated(bool animated) { m_animated = animated; }
    void Start();
    void Stop();

Q_SIGNALS:
    void visibleChanged();
    void numberChanged();
    void numberStyleChanged();
    void wordsChanged();
    void finished();

private:
    void showNumber(int number);
    void showWords();
    void setNumberStyle(double opacity, double scaleX, double scaleY);
    void setWords(bool visible, double progress, double opacity);
    void setVisible(bool visible);

    bool m_visible = false;
    int m_number = 0;
    double m_numberOpacity = 1;
    double m_scaleX = 1;
    double m_scaleY = 1;
    bool m_wordsVisible = false;
    double m_wordsProgress = 0;
    double m_wordsOpacity = 0;
    bool m_animated = true;
    quint64 m_generation = 0;
};

} // namespace ludo
