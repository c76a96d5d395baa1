/*
 * Renders sound clips as numbers and packs them into WAV bytes. Small generators (tones, bells,
 * filtered noise) each return a buffer of doubles, shaped by an envelope that maps seconds to
 * loudness. A clip function layers such buffers at time offsets, where levels matter only relative
 * to each other, because a final step rescales the mix to a set peak and converts it to 16-bit
 * samples. The clip functions share no mutable state: each noise source and filter is created
 * where it is used, so changing one clip leaves the samples of the others alone.
 */
#include "SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>

namespace ludo::soundgen {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Rate = SampleRate;

using Buffer = std::vector<double>;

// Rounds to the nearest sample, so 0.06 s gives 1323 samples and 0.006 s (132.3) gives 132. The
// argument must not be negative, since the result is unsigned.
std::size_t samplesFor(double seconds) { return std::size_t(std::lround(seconds * Rate)); }
Buffer silence(double seconds) { return Buffer(samplesFor(seconds), 0.0); }

// Equal temperament around note 69 at 440 Hz: twelve steps double the frequency, so 81 gives 880
// Hz and 60 gives about 261.6 Hz.
double midiToHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// xorshift32: the same noise on every machine and every run.
class Noise
{
public:
    // Zero is a fixed point of the shift-and-xor steps and would give a constant output, so a zero
    // seed is replaced. From a nonzero state the steps never reach zero.
    explicit Noise(std::uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}
    double next() // [-1, 1)
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return double(m_state) / 2147483648.0 - 1.0;
    }
    // Shifts [-1, 1) to [0, 2), halves it and stretches it over [low, high). Each call uses up one
    // draw, so the order of calls decides which value goes where.
    double uniform(double low, double high) { return low + (next() + 1.0) * 0.5 * (high - low); }

private:
    std::uint32_t m_state;
};

// Second-order filter (the usual cookbook forms); coefficients may change per sample for sweeps.
class Biquad
{
public:
    void lowpass(double hz, double q) { set(hz, q, Kind::Low); }
    void highpass(double hz, double q) { set(hz, q, Kind::High); }
    void bandpass(double hz, double q) { set(hz, q, Kind::Band); }

    // Keeps the last two raw inputs and outputs rather than values mixed with coefficients, so the
    // coefficients can change between two calls while the signal history stays usable. The order
    // of the shifts matters: the older slot must be filled before the newer one is overwritten.
    double process(double x)
    {
        const double y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
        m_x2 = m_x1;
        m_x1 = x;
        m_y2 = m_y1;
        m_y1 = y;
        return y;
    }

private:
    enum class Kind { Low, High, Band };
    // Recomputes the coefficients only and leaves the history alone, which is what lets a sweep
    // call it for every sample. q must not be zero.
    void set(double hz, double q, Kind kind)
    {
        // Keeps the corner between 10 Hz and 9922.5 Hz, below half the sample rate (11025 Hz),
        // where sin(w) and with it alpha would fall to zero.
        hz = std::clamp(hz, 10.0, Rate * 0.45);
        const double w = 2.0 * Pi * hz / Rate;
        const double cw = std::cos(w);
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        double b0 = 0, b1 = 0, b2 = 0;
        switch (kind) {
        case Kind::Low:
            b0 = (1.0 - cw) / 2.0;
            b1 = 1.0 - cw;
            b2 = b0;
            break;
        case Kind::High:
            b0 = (1.0 + cw) / 2.0;
            b1 = -(1.0 + cw);
            b2 = b0;
            break;
        case Kind::Band: // 0 dB peak gain
            b0 = alpha;
            b1 = 0.0;
            b2 = -alpha;
            break;
        }
        // Dividing by a0 here saves a division per sample. The feedback terms keep their sign,
        // because process subtracts them.
        m_b0 = b0 / a0;
        m_b1 = b1 / a0;
        m_b2 = b2 / a0;
        m_a1 = -2.0 * cw / a0;
        m_a2 = (1.0 - alpha) / a0;
    }

    // These defaults pass the input through unchanged until a filter shape is set.
    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

// Linear attack, then exponential decay with time constant tau.
double strike(double t, double attack, double tau)
{
    if (t < 0)
        return 0;
    if (t < attack)
        return t / attack;
    return std::exp(-(t - attack) / tau);
}

// Attack, hold and release ramps around a flat sustain of the given length.
double gate(double t, double attack, double length, double release)
{
    if (t < 0 || t > length + release)
        return 0;
    if (t < attack)
        return t / attack;
    if (t <= length)
        return 1;
    return 1.0 - (t - length) / release;
}

// Adds src into dst from offset seconds on; with wrap the tail continues at the start (loops).
void mixInto(Buffer &dst, const Buffer &src, double offset, double gain, bool wrap = false)
{
    const std::size_t start = samplesFor(offset);
    for (std::size_t i = 0; i < src.size(); ++i) {
        std::size_t at = start + i;
        if (at >= dst.size()) {
            if (!wrap)
                break;
            // With 352800 samples in dst, index 352805 lands on 5. It adds to what is already
            // there, so tails overlap the opening notes.
            at %= dst.size();
        }
        dst[at] += gain * src[i];
    }
}

// A tone whose frequency glides exponentially from f0 to f1 over the glide time; the partials
// list weights harmonics 1, 2, 3, ... and the envelope shapes the amplitude.
Buffer tone(double seconds, double f0, double f1, double glide, const std::vector<double> &partials,
            const std::function<double(double)> &envelope)
{
    // The phase is summed step by step instead of computed as f * t, because with a changing f the
    // product would jump in pitch. f0 and f1 must be above zero for the ratio and its power to
    // work.
    Buffer out = silence(seconds);
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / Rate;
        // Once the glide time is over k stays at 1 and the tone holds f1; a glide of zero means f1
        // from the first sample. From 500 to 1000 Hz, k = 0.5 gives about 707 Hz, the musical
        // midpoint.
        const double k = glide > 0 ? std::min(t / glide, 1.0) : 1.0;
        const double f = f0 * std::pow(f1 / f0, k);
        double v = 0;
        for (std::size_t h = 0; h < partials.size(); ++h) {
            // Skips harmonics at 9922.5 Hz and above, since those past half the sample rate would
            // fold back as false lower pitches. At 1500 Hz the sixth harmonic (9000 Hz) still
            // sounds and the seventh does not.
            if (f * double(h + 1) < Rate * 0.45)
                v += partials[h] * std::sin(phase * double(h + 1));
        }
        out[i] = v * envelope(t);
        phase += 2.0 * Pi * f / Rate;
        // Dropping whole turns is inaudible because every harmonic is a whole multiple of the
        // phase; it keeps the sine arguments small.
        if (phase > 2.0 * Pi * 64.0)
            phase = std::fmod(phase, 2.0 * Pi);
    }
    return out;
}

Buffer sine(double seconds, double hz, const std::function<double(double)> &envelope)
{
    return tone(seconds, hz, hz, 0, {1.0}, envelope);
}

// Frequency-modulated bell: an inharmonic modulator whose depth dies away faster than the tone.
Buffer bell(double seconds, double hz, double ratio, double index, double tau)
{
    Buffer out = silence(seconds);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / Rate;
        const double env = strike(t, 0.002, tau);
        // The depth decays with half of tau: one tau in, it is down to about 0.14 of its start
        // while the loudness is still near 0.37, so the bright strike fades into a plain sine.
        // With hz constant, the phase can come straight from t.
        const double mod = index * std::exp(-t / (tau * 0.5)) * std::sin(2.0 * Pi * hz * ratio * t);
        out[i] = env * std::sin(2.0 * Pi * hz * t + mod);
    }
    return out;
}

// Noise through a band-pass whose centre glides from c0 to c1.
Buffer noiseBand(double seconds, std::uint32_t seed, double c0, double c1, double q,
                 const std::function<double(double)> &envelope)
{
    Buffer out = silence(seconds);
    Noise noise(seed);
    Biquad filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / Rate;
        const double k = seconds > 0 ? t / seconds : 0;
        // Retunes the filter for every sample, moving the centre by equal ratios. The envelope is
        // applied after the filter, so it shapes the filter's ringing as well as the noise.
        filter.bandpass(c0 * std::pow(c1 / c0, k), q);
        out[i] = filter.process(noise.next()) * envelope(t);
    }
    return out;
}

// A q of 0.707 gives the flattest response without a bump at the corner. Each call starts a new
// filter with empty history, so the buffer must be passed whole, not in pieces.
void lowpassInPlace(Buffer &b, double hz, double q = 0.707)
{
    Biquad f;
    f.lowpass(hz, q);
    for (double &v : b)
        v = f.process(v);
}

void highpassInPlace(Buffer &b, double hz, double q = 0.707)
{
    Biquad f;
    f.highpass(hz, q);
    for (double &v : b)
        v = f.process(v);
}

// Scales to the given peak and shapes the last milliseconds to zero so no clip ends in a click.
std::vector<std::int16_t> finish(Buffer b, double peak, bool fadeTail = true)
{
    // The largest absolute sample sets the scale, so with a peak of 0.7 it comes out as 22937. An
    // all-zero buffer gets scale 0 instead of a division by zero.
    double max = 0;
    for (double v : b)
        max = std::max(max, std::abs(v));
    const double scale = max > 0 ? peak / max : 0;
    // 6 ms is 132 samples; a shorter buffer fades over its whole length.
    const std::size_t fade = fadeTail ? std::min(b.size(), samplesFor(0.006)) : 0;
    std::vector<std::int16_t> out(b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        double v = b[i] * scale;
        const std::size_t fromEnd = b.size() - 1 - i;
        // The last sample has fromEnd 0 and becomes exactly zero, while the one 66 places before
        // it is halved. The peak was measured before this, so a clip that is loudest in its tail
        // ends up below the requested peak.
        if (fromEnd < fade)
            v *= double(fromEnd) / double(fade);
        // Limiting to 32767 both ways keeps the range symmetric and the cast to 16 bits free of
        // overflow.
        out[i] = std::int16_t(std::clamp(std::lround(v * 32767.0), -32767L, 32767L));
    }
    return out;
}

// --- the clips ------------------------------------------------------------------------------------

Buffer collectReward()
{
    // Each bell is shortened by its own delay, so all four end exactly with the buffer. The last
    // one is louder and rings longer to close the run.
    Buffer out = silence(0.9);
    const int notes[] = {88, 92, 95, 100}; // E6 G#6 B6 E7
    for (int i = 0; i < 4; ++i)
        mixInto(out, bell(0.9 - 0.055 * i, midiToHz(notes[i]), 2.0, 1.2, i == 3 ? 0.22 : 0.12), 0.055 * i,
                i == 3 ? 0.9 : 0.6);
    Buffer shimmer = noiseBand(0.6, 101, 6000, 9000, 2.0, [](double t) { return gate(t, 0.1, 0.2, 0.3); });
    mixInto(out, shimmer, 0.1, 0.25);
    return out;
}

Buffer buttonClick()
{
    // Three layers decay at different speeds: the noise snap within a few milliseconds, then the
    // high sine, then the low one that gives the click its body.
    Buffer out = silence(0.06);
    mixInto(out, sine(0.06, 2200, [](double t) { return strike(t, 0.0005, 0.006); }), 0, 0.8);
    mixInto(out, sine(0.06, 600, [](double t) { return strike(t, 0.001, 0.010); }), 0, 0.5);
    Buffer snap = noiseBand(0.02, 7, 5000, 5000, 1.0, [](double t) { return strike(t, 0.0002, 0.002); });
    mixInto(out, snap, 0, 0.6);
    return out;
}

Buffer dialogOpen()
{
    Buffer out = silence(0.32);
    // Half a sine period over 0.32 s makes the whoosh start and end at zero and peak in the
    // middle.
    mixInto(out, noiseBand(0.32, 23, 500, 3200, 3.0, [](double t) { return std::sin(Pi * t / 0.32); }), 0, 1.0);
    mixInto(out, tone(0.32, 500, 1000, 0.25, {1.0, 0.2}, [](double t) { return gate(t, 0.03, 0.15, 0.14) * 0.3; }),
            0, 1.0);
    return out;
}

Buffer diceRoll()
{
    Buffer out = silence(0.9);
    // One generator supplies centre, wood and spacing in turn, so an added, removed or reordered
    // draw changes every later knock.
    Noise rng(3);
    double at = 0;
    double gap = 0.032;
    double level = 1.0;
    // Stopping at 0.8 s leaves room for a whole 0.05 s clack before the buffer ends at 0.9 s.
    for (int i = 0; i < 11 && at < 0.8; ++i) {
        const double centre = rng.uniform(1800, 3600);
        const double wood = rng.uniform(850, 1400);
        Buffer clack = noiseBand(0.05, 100 + std::uint32_t(i), centre, centre * 0.9, 4.0,
                                 [](double t) { return strike(t, 0.0005, 0.006); });
        mixInto(clack, sine(0.05, wood, [](double t) { return strike(t, 0.0008, 0.012); }), 0, 0.5);
        mixInto(out, clack, at, level);
        // Before the random factor, the knocks fall at 0, 0.032 and 0.071 s, with each gap 1.22
        // times the last, while the level shrinks to 0.86 of the previous knock.
        at += gap * rng.uniform(0.8, 1.25);
        gap *= 1.22; // the die slows down
        level *= 0.86;
    }
    // The first knock lands on the board.
    mixInto(out, tone(0.12, 160, 90, 0.08, {1.0, 0.3}, [](double t) { return strike(t, 0.002, 0.03); }), 0, 0.5);
    return out;
}

Buffer movePawn()
{
    // The pitch falls from 1000 to 700 Hz within 50 ms, which reads as a tap rather than a note;
    // the short noise burst adds the contact.
    Buffer out = silence(0.12);
    mixInto(out, tone(0.12, 1000, 700, 0.05, {1.0, 0.25}, [](double t) { return strike(t, 0.001, 0.018); }), 0,
            0.9);
    mixInto(out, noiseBand(0.03, 41, 2500, 2500, 2.0, [](double t) { return strike(t, 0.0003, 0.004); }), 0, 0.7);
    return out;
}

Buffer openPawn()
{
    // The tone climbs two octaves in 0.12 s, and the bell enters at 0.08 s, before the climb is
    // over, and runs to the end of the buffer.
    Buffer out = silence(0.35);
    mixInto(out, tone(0.2, 250, 1000, 0.12, {1.0, 0.3, 0.1}, [](double t) { return gate(t, 0.01, 0.1, 0.08); }), 0,
            0.7);
    mixInto(out, bell(0.27, midiToHz(91), 3.0, 1.0, 0.08), 0.08, 0.6); // G6
    return out;
}

Buffer bitePawn()
{
    Buffer out = silence(0.45);
    for (int i = 0; i < 2; ++i) {
        Buffer chomp = tone(0.2, 220, 70, 0.12, {1.0, 0.0, 0.33, 0.0, 0.2}, [](double t) {
            return strike(t, 0.003, 0.05);
        });
        Noise rng(61 + std::uint32_t(i));
        Buffer crunch = silence(0.2);
        for (std::size_t s = 0; s < crunch.size(); ++s) {
            const double t = double(s) / Rate;
            // A 30 Hz tremolo moves the noise level between 0.2 and 1.0, which breaks it into
            // grains.
            crunch[s] = rng.next() * strike(t, 0.001, 0.04) * (0.6 + 0.4 * std::sin(2.0 * Pi * 30.0 * t));
        }
        lowpassInPlace(crunch, 1500);
        // The curve flattens loud samples and lifts quiet ones: 1.0 becomes about 0.99 but 0.1
        // becomes about 0.24. As it acts after the envelope, it also makes the decay sound longer.
        for (double &v : chomp)
            v = std::tanh(2.5 * v); // bite, not beep
        mixInto(out, chomp, 0.18 * i, i == 0 ? 0.8 : 1.0);
        mixInto(out, crunch, 0.18 * i, 0.9);
    }
    return out;
}

Buffer safePlace()
{
    Buffer out = silence(0.6);
    const int notes[] = {84, 88, 91}; // C6 E6 G6
    // The notes start 25 ms apart, like a quick strum. The later ones overrun the buffer and are
    // cut while still faintly sounding, which the closing fade in finish hides.
    for (int i = 0; i < 3; ++i)
        mixInto(out, tone(0.6, midiToHz(notes[i]), midiToHz(notes[i]), 0, {1.0, 0.15},
                          [](double t) { return strike(t, 0.004, 0.2); }),
                0.025 * i, 0.5);
    return out;
}

Buffer pawnAtWinBox()
{
    Buffer out = silence(0.8);
    const int notes[] = {84, 88, 91, 96}; // C6 E6 G6 C7
    for (int i = 0; i < 4; ++i)
        mixInto(out, bell(0.8 - 0.07 * i, midiToHz(notes[i]), 1.0, 0.8, i == 3 ? 0.25 : 0.12), 0.07 * i, 0.6);
    return out;
}

// Brass-like note: harmonics that brighten as the note swells, a little vibrato.
Buffer brass(double seconds, double hz, double sustain)
{
    Buffer out = silence(seconds);
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / Rate;
        // The release fills what is left of the note after the sustain, but lasts at least 0.05 s.
        const double env = gate(t, 0.03, sustain, std::max(0.05, seconds - sustain));
        // The vibrato bends the pitch by at most 0.4 percent, 5.5 times a second, and grows in
        // over the first 0.3 s so that the attack stays steady.
        const double f = hz * (1.0 + 0.004 * std::sin(2.0 * Pi * 5.5 * t) * std::min(t / 0.3, 1.0));
        double v = 0;
        for (int h = 1; h <= 8; ++h) {
            // Higher harmonics get a higher power of the envelope, so they appear late and vanish
            // first. At full level harmonic h weighs 1/h; at half level, before the final envelope
            // factor, the first keeps 0.71 of its weight and the eighth only 0.06.
            if (hz * h < Rate * 0.45)
                v += std::pow(env, 0.5 * h) / h * std::sin(phase * h);
        }
        out[i] = v * env;
        phase += 2.0 * Pi * f / Rate;
    }
    return out;
}

Buffer winPlayer()
{
    Buffer out = silence(2.2);
    const int run[] = {67, 72, 76, 79}; // G4 C5 E5 G5
    for (int i = 0; i < 4; ++i)
        mixInto(out, brass(0.2, midiToHz(run[i]), 0.11), 0.15 * i, 0.5);
    const int chord[] = {72, 76, 79, 84}; // C major, held
    // The chord and the bell enter together at 0.6 s, 0.15 s after the last run note; the 1.6 s
    // chord ends exactly with the buffer.
    for (int note : chord)
        mixInto(out, brass(1.6, midiToHz(note), 1.0), 0.6, 0.3);
    mixInto(out, bell(1.2, midiToHz(96), 2.0, 0.6, 0.3), 0.6, 0.25);
    lowpassInPlace(out, 5000);
    return out;
}

Buffer warning()
{
    Buffer out = silence(0.9);
    // Alternates 880, 660, 880 Hz. Each tone is silent after 0.19 s, leaving a gap of about 0.11 s
    // before the next.
    for (int i = 0; i < 3; ++i)
        mixInto(out, tone(0.2, i % 2 ? 660 : 880, i % 2 ? 660 : 880, 0, {1.0, 0.0, 0.33, 0.0, 0.2},
                          [](double t) { return gate(t, 0.005, 0.17, 0.02); }),
                0.3 * i, 0.8);
    return out;
}

Buffer turn()
{
    Buffer out = silence(0.6);
    mixInto(out, tone(0.35, midiToHz(88), midiToHz(88), 0, {1.0, 0.2}, [](double t) { return strike(t, 0.003, 0.12); }),
            0, 0.8); // E6
    mixInto(out, tone(0.45, midiToHz(84), midiToHz(84), 0, {1.0, 0.2}, [](double t) { return strike(t, 0.003, 0.18); }),
            0.15, 0.8); // C6
    return out;
}

Buffer clockTick()
{
    Buffer out = silence(0.06);
    mixInto(out, noiseBand(0.06, 12, 4000, 4000, 6.0, [](double t) { return strike(t, 0.0003, 0.003); }), 0, 1.0);
    mixInto(out, sine(0.06, 3200, [](double t) { return strike(t, 0.0005, 0.005); }), 0, 0.4);
    return out;
}

Buffer gameStartBeep()
{
    return tone(0.3, 1000, 1000, 0, {1.0, 0.15}, [](double t) { return gate(t, 0.005, 0.22, 0.03); });
}

Buffer letsPlay()
{
    Buffer out = silence(1.1);
    const int run[] = {67, 72, 76}; // G4 C5 E5
    for (int i = 0; i < 3; ++i)
        mixInto(out, tone(0.3, midiToHz(run[i]), midiToHz(run[i]), 0, {1.0, 0.4, 0.15},
                          [](double t) { return strike(t, 0.004, 0.09); }),
                0.12 * i, 0.6);
    for (int note : {79, 84}) // G5 + C6
        mixInto(out, tone(0.7, midiToHz(note), midiToHz(note), 0, {1.0, 0.3, 0.1},
                          [](double t) { return strike(t, 0.006, 0.3); }),
                0.4, 0.5);
    return out;
}

Buffer searchingPlayer()
{
    Buffer out = silence(2.0);
    // One rendered ping serves for both calls and their echoes, since mixInto only reads its
    // source.
    Buffer ping = tone(0.9, 1250, 1180, 0.4, {1.0, 0.05}, [](double t) { return strike(t, 0.004, 0.15); });
    for (int i = 0; i < 2; ++i) {
        mixInto(out, ping, 1.0 * i, 0.8);
        mixInto(out, ping, 1.0 * i + 0.18, 0.28); // the echo
        mixInto(out, ping, 1.0 * i + 0.36, 0.1);
    }
    return out;
}

Buffer collectBet()
{
    Buffer out = silence(0.7);
    const double at[] = {0.0, 0.07, 0.13, 0.22, 0.3};
    const double hz[] = {3100, 3500, 2800, 3350, 3000};
    // Later coins ring longer but softer: tau grows from 0.06 to 0.14 s while the gain falls from
    // 0.7 to 0.38.
    for (int i = 0; i < 5; ++i)
        mixInto(out, bell(0.4, hz[i], 1.41, 2.0, 0.06 + 0.02 * i), at[i], 0.7 - 0.08 * i);
    highpassInPlace(out, 800);
    return out;
}

Buffer beep()
{
    return tone(0.14, 1500, 1500, 0, {1.0, 0.1}, [](double t) { return gate(t, 0.004, 0.11, 0.02); });
}

// 16 s at 120 beats a minute: I-V-vi-IV twice, with pad, bass, a plucked melody and a soft shaker.
// Every note's tail runs on past the end into the start, so the loop has no seam.
Buffer backgroundMusic()
{
    constexpr double Beat = 0.5;
    constexpr double Bar = 4 * Beat;
    constexpr int Bars = 8;
    Buffer out = silence(Bars * Bar);

    // The chords are voiced within notes 57 to 67, so the pad moves by small steps between bars.
    const int chords[4][3] = {{60, 64, 67}, {59, 62, 67}, {57, 60, 64}, {57, 60, 65}}; // C G Am F
    const int roots[4] = {36, 43, 45, 41};
    // Eighth notes, -1 a rest.
    const int melody[Bars][8] = {
        {72, -1, 76, -1, 79, 76, 74, -1}, {74, -1, 79, -1, 74, -1, 71, -1},
        {72, -1, 76, -1, 81, -1, 79, 76}, {77, -1, 76, -1, 72, -1, -1, -1},
        {79, -1, 76, -1, 72, -1, 74, 76}, {79, -1, 74, -1, 71, -1, 74, -1},
        {76, -1, 72, -1, 69, -1, 72, 76}, {77, -1, 76, -1, 74, -1, -1, -1},
    };

    for (int bar = 0; bar < Bars; ++bar) {
        const int c = bar % 4;
        const double start = bar * Bar;
        for (int note : chords[c]) {
            // The pad starts to fade 0.3 s before the bar ends and is gone 0.4 s after it,
            // crossing the next pad's 0.3 s attack. In the last bar that overlap wraps to the
            // start of the loop.
            Buffer pad = tone(Bar + 0.7, midiToHz(note), midiToHz(note), 0, {1.0, 0.0, 0.11, 0.0, 0.04},
                              [](double t) { return gate(t, 0.3, Bar - 0.3, 0.7); });
            mixInto(out, pad, start, 0.11, true);
        }
        // In beats, so the bass falls at 0, 1.0 and 1.25 s into the bar, the last note softer as a
        // pickup.
        for (double beat : {0.0, 2.0, 2.5}) {
            Buffer bass = tone(0.8, midiToHz(roots[c]), midiToHz(roots[c]), 0, {1.0, 0.35, 0.1},
                               [](double t) { return strike(t, 0.008, 0.3); });
            mixInto(out, bass, start + beat * Beat, beat == 2.5 ? 0.22 : 0.32, true);
        }
        for (int e = 0; e < 8; ++e) {
            // Rests must be skipped before the conversion, because midiToHz would turn -1 into a
            // tone of about 7.7 Hz.
            if (melody[bar][e] < 0)
                continue;
            Buffer pluck = tone(0.9, midiToHz(melody[bar][e]), midiToHz(melody[bar][e]), 0, {1.0, 0.3, 0.12},
                                [](double t) { return strike(t, 0.005, 0.25); });
            mixInto(out, pluck, start + e * Beat / 2, 0.22, true);
        }
        for (int e = 0; e < 8; ++e) {
            // The seed differs for each of the 64 hits (500 to 563), so no two have identical
            // noise. Odd eighths, the offbeats, are louder.
            Buffer shaker = noiseBand(0.08, 500 + std::uint32_t(bar * 8 + e), 7000, 7000, 1.5,
                                      [](double t) { return strike(t, 0.004, 0.02); });
            mixInto(out, shaker, start + e * Beat / 2, e % 2 ? 0.05 : 0.03, true);
        }
    }
    return out;
}

} // namespace

std::vector<Clip> synthesiseAll()
{
    constexpr double EffectPeak = 0.7;
    // The names become the output file names, and the list order is the order in which callers
    // receive the clips.
    std::vector<Clip> clips = {
        {"collect_reward", finish(collectReward(), EffectPeak)},
        {"button_click", finish(buttonClick(), EffectPeak)},
        {"dialog_open", finish(dialogOpen(), EffectPeak)},
        {"dice_roll", finish(diceRoll(), EffectPeak)},
        {"move_pawn", finish(movePawn(), EffectPeak)},
        {"open_pawn", finish(openPawn(), EffectPeak)},
        {"bite_pawn", finish(bitePawn(), EffectPeak)},
        {"safe_place", finish(safePlace(), EffectPeak)},
        {"pawn_at_win_box", finish(pawnAtWinBox(), EffectPeak)},
        {"win_player", finish(winPlayer(), EffectPeak)},
        {"warning", finish(warning(), EffectPeak)},
        {"turn", finish(turn(), EffectPeak)},
        {"clock_tick", finish(clockTick(), EffectPeak)},
        {"game_start_beep", finish(gameStartBeep(), EffectPeak)},
        {"lets_play", finish(letsPlay(), EffectPeak)},
        {"searching_player", finish(searchingPlayer(), EffectPeak)},
        {"collect_bet", finish(collectBet(), EffectPeak)},
        {"beep", finish(beep(), EffectPeak)},
        // Quieter under the effects; no fade, the end joins the start.
        {"background_music", finish(backgroundMusic(), 0.45, false)},
    };
    return clips;
}

std::vector<std::uint8_t> encodeWav(const std::vector<std::int16_t> &samples, int sampleRate)
{
    std::vector<std::uint8_t> out;
    // Two bytes per sample: 1323 samples give 2646 data bytes and a file of 2690 bytes. The count
    // is always even, so the chunk needs no padding byte.
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    out.reserve(44 + dataBytes);
    // The array reference accepts only literals of four characters plus the terminator, which is
    // not written.
    auto text = [&](const char (&tag)[5]) {
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(tag[i]));
    };
    // Writes the low byte first by shifting, so the result does not depend on the byte order of
    // the machine.
    auto u16 = [&](std::uint32_t v) {
        out.push_back(std::uint8_t(v & 0xFF));
        out.push_back(std::uint8_t((v >> 8) & 0xFF));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    text("RIFF");
    // The RIFF size leaves out its own tag and size field: 44 header bytes minus 8, plus the data.
    u32(36 + dataBytes);
    text("WAVE");
    text("fmt ");
    // Size of the format fields that follow, up to the bits per sample.
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(std::uint32_t(sampleRate));
    u32(std::uint32_t(sampleRate) * 2); // bytes per second
    u16(2);                             // block align
    u16(16);                            // bits per sample
    text("data");
    u32(dataBytes);
    for (std::int16_t s : samples)
        u16(std::uint16_t(s));
    return out;
}

} // namespace ludo::soundgen
