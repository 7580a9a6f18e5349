#pragma once

#include <cstddef>
#include <cstdint>

// One entry per input that Reelbox reads from outside: each takes arbitrary bytes, feeds them to the
// code that reads that input the way the plug-in does, and checks what must hold for any input.
// They are driven by libFuzzer (FuzzerEntry.cpp) and by the corpus replay test
// (CorpusReplayMain.cpp). A broken invariant aborts, like a sanitizer finding.
int fuzzOscPacket(const std::uint8_t* data, std::size_t size);
int fuzzStateChunk(const std::uint8_t* data, std::size_t size);
int fuzzSettingsStore(const std::uint8_t* data, std::size_t size);
int fuzzMidiMap(const std::uint8_t* data, std::size_t size);
int fuzzPlaylistFile(const std::uint8_t* data, std::size_t size);
int fuzzConfigFile(const std::uint8_t* data, std::size_t size);
int fuzzAudioFile(const std::uint8_t* data, std::size_t size);
int fuzzCompressedAudioFile(const std::uint8_t* data, std::size_t size);
int fuzzNumberText(const std::uint8_t* data, std::size_t size);
int fuzzM3uPlaylist(const std::uint8_t* data, std::size_t size);
int fuzzPlsPlaylist(const std::uint8_t* data, std::size_t size);
int fuzzFileMarkers(const std::uint8_t* data, std::size_t size);
