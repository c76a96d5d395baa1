#pragma once

#include <QtGlobal>

#include <array>
#include <random>

namespace ludo::rules {

// The only source of chance the rules use, so every game can be replayed from its seed.
class Rng
{
public:
    virtual ~Rng() = default;
    // A number in [low, high); low when the range is empty (a one-entry list yields its entry).
    virtual int range(int low, int high) = 0;
};

// The 32-bit Mersenne Twister: exactly the sequence of std::mt19937 for the same seed. It refills and
// tempers a whole block of 624 numbers at a time, without branches, so that a draw is a load.
class MersenneTwister32
{
public:
    explicit MersenneTwister32(quint32 seed) { this->seed(seed); }

    void seed(quint32 seed)
    {
        m_state[0] = seed;
        for (int i = 1; i < StateSize; ++i)
            m_state[i] = 1812433253u * (m_state[i - 1] ^ (m_state[i - 1] >> 30)) + quint32(i);
        m_next = StateSize;
    }

    quint32 operator()()
    {
        if (m_next >= StateSize) [[unlikely]]
            refill();
        return m_output[m_next++];
    }

private:
    static constexpr int StateSize = 624;
    static constexpr int Shift = 397;

    static quint32 twist(quint32 low, quint32 high, quint32 far)
    {
        const quint32 y = (low & 0x80000000u) | (high & 0x7fffffffu);
        return far ^ (y >> 1) ^ ((0u - (y & 1u)) & 0x9908b0dfu);
    }
    void refill()
    {
        int k = 0;
        for (; k < StateSize - Shift; ++k)
            m_state[k] = twist(m_state[k], m_state[k + 1], m_state[k + Shift]);
        for (; k < StateSize - 1; ++k)
            m_state[k] = twist(m_state[k], m_state[k + 1], m_state[k + Shift - StateSize]);
        m_state[StateSize - 1] = twist(m_state[StateSize - 1], m_state[0], m_state[Shift - 1]);
        for (k = 0; k < StateSize; ++k) {
            quint32 z = m_state[k];
            z ^= z >> 11;
            z ^= (z << 7) & 0x9d2c5680u;
            z ^= (z << 15) & 0xefc60000u;
            z ^= z >> 18;
            m_output[k] = z;
        }
        m_next = 0;
    }

    std::array<quint32, StateSize> m_state{};
    std::array<quint32, StateSize> m_output{};
    int m_next = StateSize;
};

// The default source: the Mersenne Twister (std::mt19937's sequence) with an unbiased bounded draw,
// identical on every platform.
class SeededRng final : public Rng
{
public:
    explicit SeededRng(quint32 seed) : m_engine(seed) {}

    void seed(quint32 seed) { m_engine.seed(seed); }
    // Defined here so that callers holding the seeded source itself draw without a virtual call.
    int range(int low, int high) override
    {
        if (high <= low + 1)
            return low;
        // Multiply-shift with rejection of the short leftover band (Lemire): no modulo bias, one draw
        // almost always.
        const quint32 span = quint32(high - low);
        quint64 product = quint64(m_engine()) * span;
        quint32 leftover = quint32(product);
        if (leftover < span) [[unlikely]] {
            const quint32 threshold = (0u - span) % span;
            while (leftover < threshold) {
                product = quint64(m_engine()) * span;
                leftover = quint32(product);
            }
        }
        return low + int(product >> 32);
    }

private:
    MersenneTwister32 m_engine;
};

// Adapts any object with the same range(low, high) operation (the game table's own source).
template <typename Source>
class RngOf final : public Rng
{
public:
    explicit RngOf(Source &source) : m_source(source) {}
    int range(int low, int high) override { return m_source.range(low, high); }

private:
    Source &m_source;
};

} // namespace ludo::rules
