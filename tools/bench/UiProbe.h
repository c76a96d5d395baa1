#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ludo::bench {

// One program to start and what to measure of it.
struct ProbeTarget
{
    QString program;
    QStringList arguments;
    bool wantsDataFolder = false; // appends "--data <a fresh temporary folder>"
};

struct ProbeOptions
{
    double settleSeconds = 6; // from the first frame to the start of the measurement
    double seconds = 5;       // the measurement
    double startTimeout = 30; // for the first frame
    bool verbose = false;     // pass the program's error output through
};

// What one run of one program showed.
struct ProbeResult
{
    double cpuPercent = 0;   // of one core, over the measurement
    double fps = 0;          // frames shown per second, over the measurement
    double firstFrameMs = 0; // from starting the process to its first frame
    double firstFrameCpuMs = 0; // processor time the process used to its first frame (0: unknown)
    double peakMB = 0;       // the peak resident memory (VmHWM) at the end of the measurement
    double mapped = 0;       // shared objects mapped at the first frame
};

// Starts target offscreen on the software renderer with the frame report on
// (platform/FrameReport), lets it settle, measures it and ends it. Empty on failure, with the
// reason in *error.
std::optional<ProbeResult> probe(const ProbeTarget &target, const ProbeOptions &options, QString *error);

// Only the start: starts target the same way, takes the first frame's figures (firstFrameMs,
// firstFrameCpuMs, mapped; peakMB is the peak so far) and ends it at once.
std::optional<ProbeResult> probeStart(const ProbeTarget &target, const ProbeOptions &options, QString *error);

} // namespace ludo::bench
