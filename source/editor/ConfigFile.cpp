#include "editor/ConfigFile.h"

#include "common/AtomicFileWriter.h"
#include "common/SafeXmlParser.h"

ConfigFile::ConfigFile(const juce::String& productName)
{
    // Joined as text and parsed, so the forward slashes become the platform's separators.
    file = juce::File(
        juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory).getFullPathName() +
        "/ZelvarLabs/" + productName + "/.config");

    if (const auto parsed = SafeXmlParser::parseFile(file))
        element = *parsed;
}

ConfigFile::~ConfigFile()
{
    // The processor creates the folder when it saves data.xml, but that happens only when it is
    // unloaded; a first editor closed before then would otherwise lose its settings.
    file.getParentDirectory().createDirectory();
    AtomicFileWriter::writeXml(element, file);
}

juce::String ConfigFile::get(const juce::String& name) const
{
    return element.getStringAttribute(name);
}

void ConfigFile::set(const juce::String& name, const juce::String& value)
{
    element.setAttribute(name, value);
}
