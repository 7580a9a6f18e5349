// reelbox-make-demo: writes a small demo playlist of tagged WAV files at different sample rates,
// generated here (nothing is downloaded), and the playlist file that lists them.
#include "common/AtomicFileWriter.h"
#include "common/AudioFileOutput.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <taglib/tbytevectorstream.h>
#include <taglib/wavfile.h>

#include <cstdio>

namespace
{
// One demo file: its name under the folder, the title and artist written into its tags, and the
// sample rate, root pitch and length that shape its audio.
struct DemoTrack
{
    const char* fileName;
    const char* title;
    const char* artist;
    double sampleRate;
    double rootHz;
    double seconds;
};

// A plucked chord: three partials with a decaying envelope, so each track sounds distinct. Made and
// tagged in memory, then written whole and checked: a full disk leaves no cut-off track behind (the
// tag library's own writes do not tell a short write).
bool writeTrack(const juce::File& file, const DemoTrack& track)
{
    // Truncated toward zero, e.g. 6.0 s at 44100 Hz gives 264600 samples.
    const auto numSamples = (int)(track.seconds * track.sampleRate);
    // The chord's partials as multiples of the root: for 220 Hz they are 220, 275 and 330 Hz.
    const double ratios[] = {1.0, 1.25, 1.5};
    juce::MemoryBlock bytes;
    // Stereo, 24-bit, into memory; the callback gets each block with the absolute index of its
    // first sample, so the chord runs on unbroken across block boundaries.
    const auto encoded = AudioFileOutput::encode(
        bytes, file, track.sampleRate, 2, 24, numSamples,
        [&](juce::AudioBuffer<float>& block, juce::int64 firstSample)
        {
            for (int k = 0; k < block.getNumSamples(); ++k)
            {
                const auto t = (double)(firstSample + k) / track.sampleRate;
                // The position within the current second, so the pluck restarts every second.
                const auto beat = std::fmod(t, 1.0);
                // A linear attack over the first 5 ms (1/200 s), then an exponential decay, e.g.
                // exp(-1.5), about 0.22, half a second in.
                const auto envelope = std::exp(-3.0 * beat) * juce::jmin(1.0, beat * 200.0);
                double value = 0.0;
                for (const auto ratio : ratios)
                    value += std::sin(juce::MathConstants<double>::twoPi * track.rootHz * ratio * t);
                // Three sines sum to at most 3 in magnitude, so the 0.2 scale keeps every sample
                // within 0.6, below full scale.
                const auto sample = (float)(0.2 * envelope * value);
                block.setSample(0, k, sample);
                // The right channel is the left at 0.8 of its level.
                block.setSample(1, k, sample * 0.8f);
            }
        });
    if (!encoded)
        return false;

    // The encoded bytes go into a memory stream, so the tag library reads and saves them without
    // touching the disk.
    TagLib::ByteVectorStream stream(
        TagLib::ByteVector(static_cast<const char*>(bytes.getData()), (unsigned int)bytes.getSize()));
    {
        TagLib::RIFF::WAV::File wav(&stream);
        // An unreadable file or one without a tag returns false before anything reaches the disk.
        if (!wav.isValid() || wav.tag() == nullptr)
            return false;
        wav.tag()->setTitle(TagLib::String(track.title, TagLib::String::UTF8));
        wav.tag()->setArtist(TagLib::String(track.artist, TagLib::String::UTF8));
        if (!wav.save())
            return false;
    }
    const auto* tagged = stream.data();
    return AtomicFileWriter::write(file, tagged->data(), tagged->size());
}
} // namespace

int main(int argc, char* argv[])
{
    // Exactly one argument is accepted; one starting with "-" is taken as an option, not a folder,
    // and gets the usage text with status 2.
    if (argc != 2 || juce::String(argv[1]).startsWith("-"))
    {
        std::fprintf(stderr, "usage: reelbox-make-demo FOLDER\n"
                             "Writes demo WAV files and FOLDER/demo-playlist.xml.\n");
        return 2;
    }

    // Held for the whole of main, around all the file and XML work below.
    const juce::ScopedJuceInitialiser_GUI juce;
    // A relative folder is taken from the working directory.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    // An existing folder also passes.
    if (!folder.createDirectory())
    {
        std::fprintf(stderr, "reelbox-make-demo: error: cannot create %s\n",
                     folder.getFullPathName().toRawUTF8());
        return 1;
    }

    const DemoTrack tracks[] = {
        {"01 Morning Reel.wav", "Morning Reel", "The Zelvar Trio", 44100.0, 220.0, 6.0},
        {"02 Tape Echo.wav", "Tape Echo", "Studio B", 48000.0, 261.63, 5.0},
        {"03 Night Drive.wav", "Night Drive", "The Zelvar Trio", 96000.0, 196.0, 7.0},
        {"04 Last Call.wav", "Last Call", "Reelbox House Band", 22050.0, 293.66, 4.0},
    };

    juce::XmlElement playlist("playlist");
    for (const auto& track : tracks)
    {
        const auto file = folder.getChildFile(track.fileName);
        // The first failure ends the run with status 1: tracks already written stay, and no
        // playlist is written.
        if (!writeTrack(file, track))
        {
            std::fprintf(stderr, "reelbox-make-demo: error: cannot write %s\n",
                         file.getFullPathName().toRawUTF8());
            return 1;
        }
        // Entries are full paths, in the order of the table.
        playlist.createNewChildElement("file")->setAttribute("name", file.getFullPathName());
    }

    const auto playlistFile = folder.getChildFile("demo-playlist.xml");
    if (!AtomicFileWriter::writeXml(playlist, playlistFile))
    {
        std::fprintf(stderr, "reelbox-make-demo: error: cannot write %s\n",
                     playlistFile.getFullPathName().toRawUTF8());
        return 1;
    }
    // On success the playlist's path is the only output on stdout.
    std::printf("%s\n", playlistFile.getFullPathName().toRawUTF8());
    return 0;
}
