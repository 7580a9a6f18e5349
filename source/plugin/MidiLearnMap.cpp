/*
 * Holds the transport actions' MIDI bindings as raw byte keys, loaded from and saved to an XML
 * file with one "midi-N" attribute per action. The audio thread matches incoming messages against
 * the keys, or in learn mode copies the next message into the armed binding, only ever try-locking
 * the spin lock that guards them; the message thread edits and reads keys under the same lock and
 * keeps their texts aside, so a text that does not parse is written back as it was. Changes set an
 * unsaved flag that save, the learn toggle and the destructor act on.
 */
#include "plugin/MidiLearnMap.h"

#include "common/AtomicFileWriter.h"
#include "common/PluginFolder.h"
#include "common/SafeXmlParser.h"

MidiLearnMap::MidiLearnMap()
    : MidiLearnMap(PluginFolder::getMidiMapFile())
{
}

MidiLearnMap::MidiLearnMap(const juce::File& mapFile)
    : file(mapFile)
{
    load();
}

MidiLearnMap::~MidiLearnMap()
{
    if (unsavedChanges.load())
        save();
}

void MidiLearnMap::load()
{
    // A missing or unreadable file leaves every binding unbound.
    const auto xml = SafeXmlParser::parseFile(file);
    if (xml == nullptr)
        return;

    const juce::SpinLock::ScopedLockType lock(bindingLock);
    for (int i = 0; i < numTransportActions; ++i)
    {
        // Attribute names are matched exactly: "MIDI-0" binds nothing.
        const auto name = "midi-" + juce::String(i);
        // A missing attribute reads as empty text, which parses to an unbound key.
        const auto text = xml->hasAttribute(name) ? xml->getStringAttribute(name) : juce::String();
        storedTexts[(size_t)i] = text;
        keys[(size_t)i] = parseKey(text);
    }
}

MidiLearnMap::KeyBytes MidiLearnMap::parseKey(const juce::String& key)
{
    // Only the exact form "xx xx xx" (lower-case hex, single spaces) can equal a message's key.
    KeyBytes result;
    const auto length = key.length();
    // n bytes take 3n-1 characters: "90 3c 64" has 8, giving 3 bytes; empty text, more than 16
    // bytes or a length not of that form is rejected.
    if (length == 0 || (length + 1) % 3 != 0 || (length + 1) / 3 > maxKeyBytes)
        return result;

    auto hexValue = [](juce::juce_wchar c) -> int
    {
        if (c >= '0' && c <= '9')
            return (int)(c - '0');
        if (c >= 'a' && c <= 'f')
            return (int)(c - 'a' + 10);
        return -1;
    };

    const auto numBytes = (length + 1) / 3;
    for (int i = 0; i < numBytes; ++i)
    {
        const auto high = hexValue(key[i * 3]);
        const auto low = hexValue(key[i * 3 + 1]);
        // Upper-case digits or any other separator make the whole key unbound, for example "90 3C
        // 64".
        if (high < 0 || low < 0 || (i + 1 < numBytes && key[i * 3 + 2] != ' '))
            return {};
        result.data[(size_t)i] = (juce::uint8)(high * 16 + low);
    }
    result.size = numBytes;
    result.valid = true;
    return result;
}

juce::String MidiLearnMap::formatKey(const KeyBytes& key)
{
    // Group size 1 puts a space between bytes, giving the same form parseKey accepts.
    return juce::String::toHexString(key.data.data(), key.size, 1);
}

juce::String MidiLearnMap::keyForMessage(const juce::MidiMessage& message)
{
    return juce::String::toHexString(message.getRawData(), message.getRawDataSize(), 1);
}

bool MidiLearnMap::handleMessage(const juce::MidiMessage& message, int& action)
{
    const auto* data = message.getRawData();
    const auto size = message.getRawDataSize();

    if (learning.load())
    {
        const auto target = learnTarget.load();
        if (target >= 0 && target < numTransportActions && size > 0 && size <= maxKeyBytes)
        {
            const juce::GenericScopedTryLock<juce::SpinLock> lock(bindingLock);
            if (lock.isLocked())
            {
                auto& key = keys[(size_t)target];
                std::copy(data, data + size, key.data.begin());
                key.size = size;
                key.valid = true;
                // A learn() click meanwhile may have armed another target: keep that one.
                auto expected = target;
                learnTarget.compare_exchange_strong(expected, -1);
                unsavedChanges = true;
            }
        }
        // A message seen in learn mode never triggers an action, whether or not it was stored.
        return false;
    }

    // The message thread holds the lock only to copy a few bytes (never across I/O or allocation),
    // so a short bounded retry makes a dropped command practically impossible without ever
    // blocking the audio thread.
    bool locked = false;
    for (int attempt = 0; attempt < 64 && !locked; ++attempt)
        locked = bindingLock.tryEnter();
    if (!locked)
        return false;
    // Releases the lock on every return path below.
    struct ExitOnReturn
    {
        juce::SpinLock& lock;
        ~ExitOnReturn() { lock.exit(); }
    } const exitOnReturn{bindingLock};

    for (int i = 0; i < numTransportActions; ++i)
    {
        const auto& key = keys[(size_t)i];
        // Bindings are tried in action order, so when two share a key the lower action wins.
        if (key.valid && key.size == size && std::equal(data, data + size, key.data.begin()))
        {
            action = i;
            return true;
        }
    }
    return false;
}

void MidiLearnMap::learn(int action)
{
    if (action < 0 || action >= numTransportActions)
        return;
    learnTarget = learning.load() ? action : 0;
}

void MidiLearnMap::setLearning(bool shouldLearn)
{
    learning = shouldLearn;
    if (!shouldLearn && unsavedChanges.load())
        save();
}

juce::String MidiLearnMap::getMessageKey(int bindingIndex) const
{
    if (bindingIndex < 0 || bindingIndex >= numTransportActions)
        return {};

    KeyBytes copy;
    {
        const juce::SpinLock::ScopedLockType lock(bindingLock);
        // Only the copy happens under the lock; formatting, which allocates, happens after it is
        // released.
        copy = keys[(size_t)bindingIndex];
    }
    // An invalid key falls back to its text, so unparsable texts survive load and save unchanged.
    return copy.valid ? formatKey(copy) : storedTexts[(size_t)bindingIndex];
}

void MidiLearnMap::setMessageKey(int bindingIndex, const juce::String& key)
{
    if (bindingIndex < 0 || bindingIndex >= numTransportActions)
        return;

    // Parsed before taking the lock, keeping the time the audio thread can find it busy short.
    const auto parsed = parseKey(key);
    {
        const juce::SpinLock::ScopedLockType lock(bindingLock);
        keys[(size_t)bindingIndex] = parsed;
    }
    storedTexts[(size_t)bindingIndex] = key;
    unsavedChanges = true;
}

bool MidiLearnMap::save()
{
    // Cleared before the keys are read: a key the audio thread learns meanwhile marks the map
    // unsaved again instead of being lost between the read and the write.
    unsavedChanges = false;
    juce::XmlElement xml("midimap");
    for (int i = 0; i < numTransportActions; ++i)
        xml.setAttribute("midi-" + juce::String(i), getMessageKey(i));

    if (!file.getParentDirectory().createDirectory() || !AtomicFileWriter::writeXml(xml, file))
    {
        // Marked unsaved again so the next toggle-off or the destructor retries the write.
        unsavedChanges = true;
        return false;
    }
    return true;
}
