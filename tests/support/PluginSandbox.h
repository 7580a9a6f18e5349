#pragma once

#include <juce_core/juce_core.h>

#include <string>

// The plug-in keeps data.xml, midi.map and ".config" in the user's application-data folder, which
// JUCE finds through HOME (~/.config) or XDG_CONFIG_HOME. Tests, benchmarks and fuzz targets point
// both at a folder of their own so that the real user's files are never read or written.
namespace sandbox
{
// Points HOME and XDG_CONFIG_HOME at a fresh temporary folder while it lives; on destruction the
// variables get their earlier values back and the folder is deleted.
class ScopedPluginHome
{
public:
    // The process id goes into the name: processes that ctest starts at the same moment could
    // otherwise be handed the same folder by getNonexistentChildFile.
    explicit ScopedPluginHome(const juce::String& namePrefix = "reelbox-home-");
    ~ScopedPluginHome();

    ScopedPluginHome(const ScopedPluginHome&) = delete;
    ScopedPluginHome& operator=(const ScopedPluginHome&) = delete;

    const juce::File& getFolder() const { return folder; }

private:
    struct SavedVariable
    {
        explicit SavedVariable(const char* name);
        void restore() const;

        const char* name;
        bool wasSet;
        std::string value;
    };

    SavedVariable home{"HOME"}, configHome{"XDG_CONFIG_HOME"};
    juce::File folder;
};

// Deletes the plug-in folder, so that what an earlier test of the same process stored there (points
// in data.xml for a file of the same name, a midi.map, remembered folders) cannot leak into the
// next one. Refuses, and returns false, unless the folder lies in the temporary directory.
bool resetPluginFolder();
} // namespace sandbox
