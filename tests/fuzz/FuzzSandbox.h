#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

// The fuzz targets' surroundings: a temporary folder that HOME and XDG_CONFIG_HOME point to (so the
// plug-in folder, with its data.xml, midi.map and ".config", is a scratch one), and JUCE set up once
// per process.
namespace fuzzsandbox
{
// The scratch folder; sets everything up on the first call.
const juce::File& folder();

// Writes the input to a file of that name in the scratch folder.
juce::File writeInput(const juce::String& name, const std::uint8_t* data, std::size_t size);

// Ends the process the way a sanitizer finding does, naming the broken invariant.
[[noreturn]] void fail(const char* what);
} // namespace fuzzsandbox
