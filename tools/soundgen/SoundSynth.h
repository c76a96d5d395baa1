#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Synthesises the client's sound clips from oscillators, envelopes and filtered noise. The output
// depends on nothing but this code (fixed seeds, no clock), so a run reproduces the committed
// clips.
namespace ludo::soundgen {

constexpr int SampleRate = 22050;

struct Clip
{
    std::string name; // file name without ".wav", e.g. "button_click"
    std::vector<std::int16_t> samples; // mono
};

// The eighteen effects in the order of their sound identifiers, then "background_music", a
// seamless loop.
std::vector<Clip> synthesiseAll();

// A canonical 44-byte-header PCM WAV file (mono, 16-bit, little endian).
std::vector<std::uint8_t> encodeWav(const std::vector<std::int16_t> &samples, int sampleRate = SampleRate);

} // namespace ludo::soundgen
