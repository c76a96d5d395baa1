// Writes the synthesised clips as WAV files: ludo-soundgen <output folder>.
#include "SoundSynth.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char **argv)
{
    // Exit code 2 means wrong usage, 1 a file that could not be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::size_t total = 0;
    for (const auto &clip : ludo::soundgen::synthesiseAll()) {
        const auto bytes = ludo::soundgen::encodeWav(clip.samples);
        const std::string path = folder + "/" + clip.name + ".wav";
        // Opening a stream does not create folders, so the output folder must already exist.
        // Existing files of the same name are replaced.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        // A failed open leaves the stream in a failed state that write does not clear, so this
        // check covers it too. Clips written earlier stay on disk.
        if (!file) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        total += bytes.size();
        std::printf("%-22s %8zu bytes  %.2f s\n", clip.name.c_str(), bytes.size(),
                    double(clip.samples.size()) / ludo::soundgen::SampleRate);
    }
    std::printf("total %zu bytes\n", total);
    return 0;
}
