#pragma once

#include "media/AudioFileGuard.h"

#include <optional>

// The WAV (RIFF and RF64) half of AudioFileGuard: walks the chunks with every size checked against
// the file, so that a zero channel count, an unknown sample format or a data size beyond the end of
// the file is refused or cut to what the file holds, and writes the canonical header the reader
// sees in place of the file's own.
//
// Threads: any; pure functions over the stream they are given.
namespace WavHeaderCheck
{
// The layout of a file whose first 12 bytes read "RIFF" or "RF64" then "WAVE", with its canonical
// header; nothing when the readers could not decode it safely.
std::optional<AudioFileGuard::Layout> inspect(juce::InputStream& in, juce::int64 fileSize, bool rf64);
} // namespace WavHeaderCheck
