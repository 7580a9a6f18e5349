#pragma once

#include "media/AudioFileGuard.h"

#include <optional>

// The AIFF and AIFF-C half of AudioFileGuard: walks the chunks with every size checked against the
// file, takes the sample rate exactly as JUCE's reader would, refuses compressions the reader does
// not decode, keeps the frame count within the reader's signed 32 bits, and writes the canonical
// header the reader sees in place of the file's own.
//
// Threads: any; pure functions over the stream they are given.
namespace AiffHeaderCheck
{
// The layout of a file whose first 12 bytes read "FORM" then "AIFF" or "AIFC", with its canonical
// header; nothing when the readers could not decode it safely.
std::optional<AudioFileGuard::Layout> inspect(juce::InputStream& in, juce::int64 fileSize, bool isAifc);
} // namespace AiffHeaderCheck
