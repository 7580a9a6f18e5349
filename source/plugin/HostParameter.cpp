/*
 * Stores host values unchanged in shared atomic storage and shows them as plain numbers with two
 * decimals.
 */
#include "plugin/HostParameter.h"

HostParameter::HostParameter(const juce::String& parameterName, float initialValue,
                             std::atomic<float>& storage)
    : name(parameterName)
    , defaultValue(initialValue)
    , value(storage)
{
    value.store(initialValue);
}

juce::String HostParameter::getName(int maximumStringLength) const
{
    return maximumStringLength > 0 ? name.substring(0, maximumStringLength) : name;
}

juce::String HostParameter::getText(float normalisedValue, int maximumStringLength) const
{
    // 0.5 reads "0.50"; a value such as 3 reads "3.00" and is not clamped.
    const auto text = juce::String(normalisedValue, 2);
    return maximumStringLength > 0 ? text.substring(0, maximumStringLength) : text;
}

float HostParameter::getValueForText(const juce::String& text) const
{
    // Text that does not start with a number gives 0.
    return text.getFloatValue();
}
