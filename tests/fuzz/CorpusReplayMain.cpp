#include "FuzzTargets.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstring>

// Replays every file of a target's corpus folder (seeds and the reproducers of every crash the
// fuzzers found) through the target's entry function. Built without libFuzzer, so it runs in the
// normal and the sanitizer builds; a finding aborts and fails the test.
//   reelbox_fuzz_replay <target> <corpus folder>
namespace
{
struct Target
{
    const char* name;
    int (*entry)(const std::uint8_t*, std::size_t);
};

const Target targets[] = {
    {"state_chunk", fuzzStateChunk},   {"settings_store", fuzzSettingsStore},
    {"midi_map", fuzzMidiMap},         {"playlist_file", fuzzPlaylistFile},
    {"config_file", fuzzConfigFile},   {"audio_file", fuzzAudioFile},
    {"number_text", fuzzNumberText},   {"compressed_audio_file", fuzzCompressedAudioFile},
    {"m3u_playlist", fuzzM3uPlaylist}, {"pls_playlist", fuzzPlsPlaylist},
    {"file_markers", fuzzFileMarkers}, {"osc_packet", fuzzOscPacket},
};
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s <target> <corpus folder>\n", argv[0]);
        return 2;
    }

    const Target* target = nullptr;
    for (const auto& candidate : targets)
        if (std::strcmp(candidate.name, argv[1]) == 0)
            target = &candidate;
    if (target == nullptr)
    {
        std::fprintf(stderr, "unknown target %s\n", argv[1]);
        return 2;
    }

    juce::Array<juce::File> inputs;
    for (const auto& entry :
         juce::RangedDirectoryIterator(juce::File(argv[2]), true, "*", juce::File::findFiles))
        inputs.add(entry.getFile());
    inputs.sort(); // the same order on every machine

    // An empty corpus would make the test pass without testing anything.
    if (inputs.isEmpty())
    {
        std::fprintf(stderr, "no inputs in %s\n", argv[2]);
        return 1;
    }

    for (const auto& input : inputs)
    {
        juce::MemoryBlock bytes;
        if (!input.loadFileAsData(bytes))
        {
            std::fprintf(stderr, "cannot read %s\n", input.getFullPathName().toRawUTF8());
            return 1;
        }
        std::printf("%s\n", input.getFileName().toRawUTF8());
        std::fflush(stdout);
        target->entry(static_cast<const std::uint8_t*>(bytes.getData()), bytes.getSize());
    }

    std::printf("%s: %d inputs replayed\n", target->name, inputs.size());
    return 0;
}
