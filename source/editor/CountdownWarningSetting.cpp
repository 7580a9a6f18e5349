/*
 * Keeps the warning seconds as a ".config" attribute: read goes through parse, and write clamps to
 * 0..3600 before storing.
 */
#include "editor/CountdownWarningSetting.h"

#include "editor/ConfigFile.h"

int CountdownWarningSetting::parse(const juce::String& text)
{
    const auto trimmed = text.trim();
    // Digits only, so "-5" or "12.5" give the default; "9999" passes the length check only to fail
    // the bound.
    if (trimmed.isEmpty() || !trimmed.containsOnly("0123456789") || trimmed.length() > 4)
        return defaultSeconds;
    const auto seconds = trimmed.getIntValue();
    return seconds <= longestSeconds ? seconds : defaultSeconds;
}

int CountdownWarningSetting::read(const ConfigFile& config)
{
    return parse(config.get(attributeName));
}

void CountdownWarningSetting::write(ConfigFile& config, int seconds)
{
    config.set(attributeName, juce::String(juce::jlimit(0, longestSeconds, seconds)));
}
