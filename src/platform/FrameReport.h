#pragma once

#include <QElapsedTimer>
#include <QObject>

class QSocketNotifier;

namespace ludo {

// Tells a measuring tool (tools/bench, ludo-bench-ui) how a window draws, when the environment
// variable LUDO_BENCH_REPORT is set. The program then writes "ludo-bench first-frame <monotonic ns>
// <processor ns>" on its standard output when the window shows its first frame (the time of the
// system's monotonic clock and the processor time the process has used; then
// "ludo-bench mapped <count>", the
// shared objects mapped by then), and answers each line "frames" on its
// standard input with "ludo-bench frames <count>". Answering on request, instead of reporting
// every so often, keeps an idle program asleep while it is measured.
//
// It works on any object with a frameSwapped() signal (a QQuickWindow), so this layer needs no
// Qt Quick.
class FrameReport : public QObject
{
    Q_OBJECT
public:
    static bool requested();
    // Counts the frames of window from now on; the report lives as long as the window.
    static FrameReport *attach(QObject *window);

    qint64 frames() const { return m_frames; }

private Q_SLOTS:
    void onFrame();

private:
    explicit FrameReport(QObject *window);
    void onInput();

    qint64 m_frames = 0;
    QSocketNotifier *m_input = nullptr;
    QByteArray m_pending;
};

} // namespace ludo
