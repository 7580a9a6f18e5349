#include "FuzzSandbox.h"

#include "support/PluginSandbox.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace fuzzsandbox
{
// Kept for the whole process: the processor and its timer need the message manager. Not in the
// anonymous namespace, so the pointers (and with them the objects, for the leak checker) stay.
juce::ScopedJuceInitialiser_GUI* juceRuntime = nullptr;
sandbox::ScopedPluginHome* home = nullptr;

namespace
{
void removeHome()
{
    delete home;
    home = nullptr;
}
} // namespace

const juce::File& folder()
{
    if (home == nullptr)
    {
        home = new sandbox::ScopedPluginHome("reelbox-fuzz-");
        std::atexit(removeHome);
        juceRuntime = new juce::ScopedJuceInitialiser_GUI();
    }
    return home->getFolder();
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
