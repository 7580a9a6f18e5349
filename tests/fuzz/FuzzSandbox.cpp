#include "FuzzSandbox.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace fuzzsandbox
{
// Kept for the whole process: the processor and its timer need the message manager. Not in the
// anonymous namespace, so the pointer (and with it the object, for the leak checker) stays.
juce::ScopedJuceInitialiser_GUI* juceRuntime = nullptr;

namespace
{
juce::File* scratch = nullptr;

void removeScratch()
{
    if (scratch != nullptr)
        scratch->deleteRecursively();
}
} // namespace

const juce::File& folder()
{
    if (scratch == nullptr)
    {
        scratch = new juce::File(juce::File::getSpecialLocation(juce::File::tempDirectory)
                                     .getNonexistentChildFile("reelbox-fuzz-", "", false));
        scratch->getChildFile(".config").createDirectory();
        setenv("HOME", scratch->getFullPathName().toRawUTF8(), 1);
        setenv("XDG_CONFIG_HOME", scratch->getChildFile(".config").getFullPathName().toRawUTF8(), 1);
        std::atexit(removeScratch);

        juceRuntime = new juce::ScopedJuceInitialiser_GUI();
    }
    return *scratch;
}

juce::File writeInput(const juce::String& name, const std::uint8_t* data, std::size_t size)
{
    const auto file = folder().getChildFile(name);
    file.getParentDirectory().createDirectory();
    if (!file.replaceWithData(data, size))
        fail("cannot write the input file");
    return file;
}

void fail(const char* what)
{
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}
} // namespace fuzzsandbox
