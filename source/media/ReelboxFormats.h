#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The sound file formats Reelbox plays, registered in one place so that the playlist, the
// thumbnail, the renderer and the tests agree on them and on the file patterns they accept.
namespace ReelboxFormats
{
// WAV and AIFF first (read behind AudioFileGuard), then FLAC, Ogg Vorbis, Opus and MP3. The first
// registered format stays the manager's default.
void registerAll(juce::AudioFormatManager& manager);
} // namespace ReelboxFormats
