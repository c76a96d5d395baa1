#pragma once

#include <QtGlobal>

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

// The default source: std::mt19937 with an unbiased bounded draw, identical on every platform.
class SeededRng final : public Rng
{
public:
    explicit SeededRng(quint32 seed) : m_engine(seed) {}

    void seed(quint32 seed) { m_engine.seed(seed); }
    int range(int low, int high) override;

private:
    std::mt19937 m_engine;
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
