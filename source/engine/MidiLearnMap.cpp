#include "engine/MidiLearnMap.h"

#include "common/AtomicFileWriter.h"
#include "common/PluginFolder.h"
#include "common/SafeXmlParser.h"
#include "common/ThreadRole.h"

#include <thread>

MidiLearnMap::MidiLearnMap()
    : MidiLearnMap(PluginFolder::getMidiMapFile())
{
}

MidiLearnMap::MidiLearnMap(const juce::File& mapFile)
    : file(mapFile)
{
    auto table = std::make_unique<BindingTable>();
    load(*table);
    published = table.release();
}

MidiLearnMap::~MidiLearnMap()
{
    if (unsavedChanges.load())
        save();
    // The audio thread no longer calls us: every table can go.
    retired.clear();
    delete published.exchange(nullptr);
}

void MidiLearnMap::load(BindingTable& table)
{
    if (file == juce::File())
        return;
    const auto xml = SafeXmlParser::parseFile(file);
    if (xml == nullptr)
        return;

    for (int i = 0; i < numLearnableActions; ++i)
    {
        // Attribute names are matched exactly: "MIDI-0" binds nothing.
        const auto name = "midi-" + juce::String(i);
        const auto text = xml->hasAttribute(name) ? xml->getStringAttribute(name) : juce::String();
        storedTexts[(size_t)i] = text;
        table.keys[(size_t)i] = parseKey(text);
    }
}

MidiLearnMap::KeyBytes MidiLearnMap::parseKey(const juce::String& key)
{
    // Only the exact form "xx xx xx" (lower-case hex, single spaces) can equal a message's key.
    KeyBytes result;
    const auto length = key.length();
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
    return juce::String::toHexString(key.data.data(), key.size, 1);
}

juce::String MidiLearnMap::keyForMessage(const juce::MidiMessage& message)
{
    return juce::String::toHexString(message.getRawData(), message.getRawDataSize(), 1);
}

bool MidiLearnMap::KeyBytes::matches(const juce::uint8* bytes, int numBytes) const noexcept
{
    return valid && size == numBytes && std::equal(bytes, bytes + numBytes, data.begin());
}

//==================================================================================================
void MidiLearnMap::Mailbox::store(const juce::uint8* bytes, int numBytes) noexcept
{
    // Sequentially consistent throughout: a reader that sees any byte of this write also sees the
    // odd sequence (or a later one) when it checks again.
    const auto before = sequence.load(std::memory_order_relaxed);
    sequence.store(before + 1);
    for (int i = 0; i < numBytes; ++i)
        data[(size_t)i].store(bytes[i]);
    size.store(numBytes);
    sequence.store(before + 2);
}

bool MidiLearnMap::Mailbox::matches(const juce::uint8* bytes, int numBytes) const noexcept
{
    // Only its writer matches against it, so no write can be in progress.
    if (size.load(std::memory_order_relaxed) != numBytes)
        return false;
    for (int i = 0; i < numBytes; ++i)
        if (data[(size_t)i].load(std::memory_order_relaxed) != bytes[i])
            return false;
    return true;
}

std::uint32_t MidiLearnMap::Mailbox::read(KeyBytes& key) const
{
    for (;;)
    {
        const auto before = sequence.load();
        if ((before & 1u) == 0)
        {
            key = {};
            key.size = juce::jlimit(0, maxKeyBytes, size.load());
            for (int i = 0; i < key.size; ++i)
                key.data[(size_t)i] = data[(size_t)i].load();
            key.valid = key.size > 0;
            if (sequence.load() == before)
                return before;
        }
        // The audio thread is between two stores of a few bytes.
        std::this_thread::yield();
    }
}

//==================================================================================================
bool MidiLearnMap::handleMessage(const juce::MidiMessage& message, int& action)
{
    return handleMessage(message.getRawData(), message.getRawDataSize(), action);
}

bool MidiLearnMap::handleMessage(const juce::uint8* data, int size, int& action)
{
    if (learning.load())
    {
        const auto target = learnTarget.load();
        if (target >= 0 && target < numLearnableActions && size > maxKeyBytes)
        {
            // Cut short it would bind another message: the binding stays armed, and the editor can
            // say why.
            rejectedLearnSize = size;
        }
        else if (target >= 0 && target < numLearnableActions && size > 0)
        {
            rejectedLearnSize = 0;
            mailboxes[(size_t)target].store(data, size);
            // A learn() click meanwhile may have armed another target: keep that one.
            auto expected = target;
            learnTarget.compare_exchange_strong(expected, -1);
            // After the store: a save() that clears the flag before this either reads the new key
            // or is followed by another one.
            unsavedChanges = true;
        }
        return false;
    }

    // Entered before the table is loaded, so the message thread cannot free it while we read it.
    const ReaderEpoch::Scope reading(epoch);
    const auto* table = published.load();
    for (int i = 0; i < numLearnableActions; ++i)
    {
        const auto& mailbox = mailboxes[(size_t)i];
        // We are the mailbox's only writer, so its sequence is the one we stored last.
        const bool learnedSinceTable =
            mailbox.sequence.load(std::memory_order_relaxed) != table->foldedSequence[(size_t)i];
        if (learnedSinceTable ? mailbox.matches(data, size) : table->keys[(size_t)i].matches(data, size))
        {
            action = i;
            return true;
        }
    }
    return false;
}

MidiBindingHead MidiLearnMap::getBindingHead(int bindingIndex) noexcept
{
    MidiBindingHead head;
    if (bindingIndex < 0 || bindingIndex >= numLearnableActions)
        return head;

    const ReaderEpoch::Scope reading(epoch);
    const auto* table = published.load();
    const auto& mailbox = mailboxes[(size_t)bindingIndex];
    // As in handleMessage(): a key learned since the table was built is the one that matches.
    if (mailbox.sequence.load(std::memory_order_relaxed) != table->foldedSequence[(size_t)bindingIndex])
    {
        head.size = mailbox.size.load(std::memory_order_relaxed);
        for (size_t i = 0; i < head.bytes.size() && (int)i < head.size; ++i)
            head.bytes[i] = mailbox.data[i].load(std::memory_order_relaxed);
        return head;
    }
    const auto& key = table->keys[(size_t)bindingIndex];
    if (!key.valid)
        return head;
    head.size = key.size;
    for (size_t i = 0; i < head.bytes.size() && (int)i < key.size; ++i)
        head.bytes[i] = key.data[i];
    return head;
}

void MidiLearnMap::fold(int replacedBinding, const KeyBytes* replacement) const
{
    const auto* current = published.load();
    std::unique_ptr<BindingTable> fresh;
    for (int i = 0; i < numLearnableActions; ++i)
    {
        KeyBytes learned;
        const auto sequence = mailboxes[(size_t)i].read(learned);
        const bool replaced = i == replacedBinding && replacement != nullptr;
        if (!replaced && sequence == current->foldedSequence[(size_t)i])
            continue;
        if (fresh == nullptr)
            fresh = std::make_unique<BindingTable>(*current);
        // A key learned after the sequence was read has a newer one, so the audio thread keeps
        // preferring it and the next fold takes it.
        fresh->keys[(size_t)i] = replaced ? *replacement : learned;
        fresh->foldedSequence[(size_t)i] = sequence;
    }

    if (fresh != nullptr)
    {
        std::unique_ptr<const BindingTable> replacedTable(published.exchange(fresh.release()));
        // Stamped after the swap: no handleMessage() that starts later can find the old table.
        retired.push_back({std::move(replacedTable), epoch.stamp()});
    }
    collectRetired();
}

void MidiLearnMap::collectRetired() const
{
    // Stamps only grow, so once one table must wait, so must every later one.
    while (!retired.empty() && epoch.hasPassed(retired.front().stamp))
        retired.pop_front();
}

void MidiLearnMap::update()
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    fold();
}

void MidiLearnMap::learn(int action)
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    if (action < 0 || action >= numLearnableActions)
        return;
    fold();
    rejectedLearnSize = 0;
    learnTarget = learning.load() ? action : 0;
}

void MidiLearnMap::setLearning(bool shouldLearn)
{
    learning = shouldLearn;
    rejectedLearnSize = 0;
    if (!shouldLearn && unsavedChanges.load())
        save();
    else
        fold();
}

juce::String MidiLearnMap::getMessageKey(int bindingIndex) const
{
    if (bindingIndex < 0 || bindingIndex >= numLearnableActions)
        return {};

    fold();
    // Only this thread publishes, so the table cannot change or go away while we read it.
    const auto& key = published.load()->keys[(size_t)bindingIndex];
    return key.valid ? formatKey(key) : storedTexts[(size_t)bindingIndex];
}

void MidiLearnMap::setMessageKey(int bindingIndex, const juce::String& key)
{
    if (bindingIndex < 0 || bindingIndex >= numLearnableActions)
        return;

    const auto parsed = parseKey(key);
    fold(bindingIndex, &parsed);
    storedTexts[(size_t)bindingIndex] = key;
    unsavedChanges = true;
}

bool MidiLearnMap::save()
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    // Cleared before the keys are read: a key the audio thread learns meanwhile marks the map
    // unsaved again instead of being lost between the read and the write.
    unsavedChanges = false;
    juce::XmlElement xml("midimap");
    for (int i = 0; i < numLearnableActions; ++i)
        xml.setAttribute("midi-" + juce::String(i), getMessageKey(i));

    if (file == juce::File() || !file.getParentDirectory().createDirectory() ||
        !AtomicFileWriter::writeXml(xml, file))
    {
        unsavedChanges = true;
        return false;
    }
    return true;
}
