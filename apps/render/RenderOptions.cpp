/*
 * Parses the command line into the options' fields and returns the first error as text, or an
 * empty string on success. Each argument is tried as a flag, then as an option taking a value, and
 * otherwise becomes an input unless it starts with a dash. After all arguments have been read, the
 * option combinations are checked. The help text is assembled from three fixed parts.
 */
#include "render/RenderOptions.h"

#include "ReelboxVersion.h"
#include "render/CommandLineArguments.h"

juce::String RenderOptions::parse(int argc, const char* const* argv)
{
    CommandLineArguments args(argc, argv);
    while (args.next())
    {
        const auto& arg = args.current();
        juce::String error;
        if (takeFlag(arg))
            continue;
        // A value option returns an empty string when it was taken, an error text when it failed,
        // and nothing when the argument is not a value option.
        if (const auto valueError = takeValueOption(args))
            error = *valueError;
        else if (arg.startsWith("-") && arg.length() > 1)
            error = "unknown option " + arg + " (see --help)";
        else
            inputs.add(arg);

        if (error.isNotEmpty())
            return error;
    }

    // With --help or --version nothing is rendered, so the checks below do not apply.
    if (showHelp || showVersion)
        return {};
    if (inputs.isEmpty())
        return "nothing to render: give a playlist file, or audio files and folders (see --help)";
    // --loop never ends by itself, so a maximum duration is required.
    if (loop && !maxSeconds.has_value())
        return "--loop repeats the track for ever: give --max-duration too";
    if (plot.has_value() && *plot == output)
        return "--plot and --output name the same file";
    // Equal values count as an empty range: --from 30 --to 30 is refused.
    if (fromSeconds.has_value() && toSeconds.has_value() && *toSeconds <= *fromSeconds)
        return "--to must lie after --from";
    if (loop && (fromSeconds.has_value() || toSeconds.has_value()))
        return "--from and --to render a range of the list laid out once: not with --loop";
    return {};
}

bool RenderOptions::takeFlag(const juce::String& arg)
{
    if (arg == "-h" || arg == "--help")
        showHelp = true;
    else if (arg == "--version")
        showVersion = true;
    else if (arg == "-v" || arg == "--verbose")
        verbose = true;
    else if (arg == "--json")
        json = true;
    else if (arg == "--loop")
        loop = true;
    else if (arg == "--through-marks")
        throughMarks = true;
    else
        return false;
    return true;
}

// Returns nothing when the argument is not an option this function or takeNumberOption knows,
// which lets parse() decide between an unknown option and an input.
std::optional<juce::String> RenderOptions::takeValueOption(CommandLineArguments& args)
{
    const auto& arg = args.current();
    if (arg == "--plot" || arg == "-o" || arg == "--output")
        return takeFileOption(args);
    if (arg == "--quality")
    {
        juce::String name;
        if (!args.takeValue(name))
            return arg + " needs a value";
        // The quality name is looked up as text; a name not found gives the error below.
        if (const auto chosen = resamplingQualityFromText(name))
        {
            quality = *chosen;
            return juce::String();
        }
        return "--quality must be standard, high or very-high, got \"" + name + "\"";
    }
    return takeNumberOption(args);
}

// Relative paths are resolved against the working directory when parsed; a plot name must end in
// .png in any letter case.
juce::String RenderOptions::takeFileOption(CommandLineArguments& args)
{
    const auto& arg = args.current();
    juce::String path;
    if (!args.takeValue(path))
        return arg + " needs a file name";
    if (arg == "--plot")
    {
        if (!path.endsWithIgnoreCase(".png"))
            return "--plot writes a PNG picture: give a file name ending in .png";
        plot = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    }
    else
    {
        output = juce::File::getCurrentWorkingDirectory().getChildFile(path);
    }
    return {};
}

// Each branch reads the value with its own range. The error text, empty when the value was
// accepted, is returned, and nothing is returned for an argument that is none of these.
std::optional<juce::String> RenderOptions::takeNumberOption(CommandLineArguments& args)
{
    const auto& arg = args.current();
    juce::String error;
    if (arg == "--bits")
    {
        double bits = 0.0;
        error = args.takeNumber(bits, 16, 32, "bits");
        // The range 16..32 lets values such as 20 through, so the allowed depths are checked
        // separately.
        if (error.isEmpty() && bits != 16 && bits != 24 && bits != 32)
            error = "--bits must be 16, 24 or 32 (32 = floating point)";
        bitsPerSample = (int)bits;
    }
    else if (arg == "--rate")
        error = args.takeNumber(sampleRate, 8000, 384000, "hertz");
    else if (arg == "--block")
    {
        double block = 0.0;
        error = args.takeNumber(block, 16, 8192, "samples");
        // 16..8192 samples per engine block.
        blockSize = (int)block;
    }
    else if (arg == "--gap")
        error = args.takeNumber(gapSeconds, -60, 60);
    else if (arg == "--gain")
        error = args.takeNumber(gainDb, -60, 10);
    else if (arg == "--fade-in" || arg == "--fade-out")
    {
        double seconds = 0.0;
        error = args.takeNumber(seconds, 0, 3600);
        (arg == "--fade-in" ? fadeInSeconds : fadeOutSeconds) = seconds;
    }
    else if (arg == "--crossfade")
        error = args.takeNumber(crossfadeSeconds, 0, 60);
    else if (arg == "--normalize")
    {
        double lufs = 0.0;
        error = args.takeNumber(lufs, -70, 0);
        normalizeLufs = lufs;
    }
    else if (arg == "--from" || arg == "--to")
    {
        double seconds = 0.0;
        // 0 to 86,400 s, one day.
        error = args.takeNumber(seconds, 0.0, 24.0 * 3600.0);
        (arg == "--from" ? fromSeconds : toSeconds) = seconds;
    }
    else if (arg == "--max-duration")
    {
        double seconds = 0.0;
        // The lower bound of 0.001 s keeps a maximum duration above zero.
        error = args.takeNumber(seconds, 0.001, 24.0 * 3600.0);
        maxSeconds = seconds;
    }
    else
        return std::nullopt;
    return error;
}

juce::String RenderOptions::versionText()
{
    // The version string is joined to the name at compile time.
    return "reelbox-render " REELBOX_VERSION_STRING "\n";
}

namespace
{
const char* helpUsage()
{
    return R"(Usage: reelbox-render [options] PLAYLIST.xml|.m3u|.m3u8|.pls
       reelbox-render [options] FILE|FOLDER...

Plays a playlist through Reelbox's own engine, as the plug-in would play it in a DAW, and writes
what it plays to a WAV file. Each track starts at its stored cue point and uses its stored loop
points (the plug-in's data.xml); after each track comes the gap, then the next track. Rendering
ends after the last track and its gap, or at --max-duration.

Inputs:
  PLAYLIST.xml          a playlist saved by the plug-in (<playlist><file name="..."/></playlist>)
  PLAYLIST.m3u|.m3u8|.pls
                        an M3U (Latin-1), M3U8 or PLS list (UTF-8 when valid, else Latin-1; a byte
                        order mark means UTF-8); relative paths are taken from the list's folder,
                        file:// URLs are paths, other URLs are listed as skipped
  FILE|FOLDER...        WAV/AIFF files and folders, in play order; folders are scanned like +PATH
                        (subfolders first, then files, in natural order)

)";
}

const char* helpOptions()
{
    return R"(Options:
  -o, --output FILE     the WAV file to write (default: reelbox-render.wav)
      --bits N          16, 24 (default) or 32 (32-bit floating point)
      --rate HZ         output sample rate, 8000..384000 (default 48000)
      --block N         samples per engine block, 16..8192 (default 512)
      --quality Q       how files at another rate are converted: standard (the plug-in's
                        original linear interpolation), high (libsoxr HQ, default) or very-high
                        (libsoxr VHQ); files at the output rate pass through unchanged
      --gap SECONDS     silence after each track, exact to the sample, -60..60 (default 0.5;
                        below 0 overlaps the tracks by that much, each played whole)
      --gain DB         output gain as the VOL knob sets it, -60..+10 dB (default 0)
      --fade-in SECONDS     fade-in from the cue for files with none stored, 0..3600
      --fade-out SECONDS    fade-out to the end for files with none stored, 0..3600
      --crossfade SECONDS   each track starts this long before the one before it ends, the two
                        joined by an equal-power crossfade; the gap then does not apply (0..60,
                        default 0). An overlap longer than half a track is shortened to that
      --normalize LUFS      plays each track at this integrated loudness (EBU R128), its true
                        peak held at or below -1 dBTP, -70..0 (each file is measured first)
      --through-marks   render the whole list: by default the render stops where a track with
                        a stop mark ends, as the player does
      --loop            loop mode: the A-B loop is active and the first track repeats
                        (needs --max-duration)
      --from SECONDS    render from this time of the list laid out on a timeline from 0 (its
                        tracks, gaps, crossfades and segues), as the plug-in's timeline mode
                        plays it: the output is what a host's bounce from there holds
      --to SECONDS      render up to this time of that timeline (with --from: that range)
      --max-duration S  stop after S seconds of output
      --json            print the track table as JSON (see below) instead of text
      --plot FILE.png   also draw the rendered output: its waveform over time, each track's
                        start and title, the gaps marked (1600 x 400 pixels)
  -v, --verbose         also print the folder scan's log
      --version         print the version and exit
  -h, --help            this text

)";
}

// What the report holds, what is skipped or warned about, and the exit status.
const char* helpNotes()
{
    return R"(The table lists each track's integrated loudness (LUFS, when measured: with --normalize, or
cached by the plug-in in data.xml) and the gain that --normalize applied to it.

Every input or playlist entry that does not play is listed with its reason (not found, not a
regular file, not a supported audio file, unsupported format, damaged); in a folder, files without
an audio file name are passed over. Cut-off files (what plays and what the header declares), cue
points past a file's end and clipping are warned about. Numbers must be numbers from end to end;
--rate, --block and --bits take whole ones. The output may not be any input,
the playlist file or an entry of it, nor a file in a scanned folder unless it is an earlier render
of reelbox-render (then it is replaced and not played). Only a regular file that you could
overwrite with `>` and that has no other hard links is replaced, keeping its mode and owner; a
FIFO, a device, a folder or a file in the plug-in's settings folder never is. The plug-in's
data.xml is read and never written, and midi.map is not opened. On any error the program prints one
line, exits with a non-zero status and leaves no output file behind.

With --json, standard output holds one JSON object: "output", "sample_rate", "length_samples",
"length_seconds", "tracks" (each with "number", "path", "title", "artist", "file_sample_rate",
"reached", "start_samples", "start_seconds", "length_samples", "length_seconds", "loudness_lufs",
"loudness": measured, silent, too short to measure or not measured, "gain_db"), "skipped" (each
with "path" and "reason") and "warnings" (each with "path" and "text"); with --plot, "plot" (null
when not drawn) and, when it could not be written, "error" and "exit_status". When the inputs or
the render fail, it holds "error", "exit_status", "skipped" and "warnings" instead (bad options
print no JSON); a render stopped once its output was written adds "stopped", the signal's name.
Progress and errors still go to standard error.

Exit status: 0 rendered; 1 nothing to render or the output could not be written; 2 bad options or
inputs (nothing written); 130 stopped by Ctrl-C (SIGINT), 143 stopped by SIGTERM (nothing written,
unless the output was already in place: then it stays and the plot is not drawn; a second signal
ends the program at once).
)";
}
} // namespace

juce::String RenderOptions::helpText()
{
    // Usage, options and notes are joined in that order into one text.
    return juce::String(helpUsage()) + helpOptions() + helpNotes();
}
