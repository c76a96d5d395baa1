#pragma once

#include <QtGlobal>
#include <random>

namespace ludo {

// Integers in [low, high), reproducible from a seed: one source per game table, so tests and the
// simulator replay the same games.
class Random
{
public:
    explicit Random(quint64 seed = std::random_device{}()) : m_engine(seed) {}

    void seed(quint64 seed) { m_engine.seed(seed); }
    // A number in [low, high); low when the range is empty.
    int range(int low, int high)
    {
        if (high <= low + 1)
            return low;
        return low + int(m_engine() % quint64(high - low)); // bias is below 2^-50 for dice ranges
    }
    double unit() { return double(m_engine() >> 11) * 0x1.0p-53; }

private:
    std::mt19937_64 m_engine;
};

} // namespace ludo
