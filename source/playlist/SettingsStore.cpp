#include "playlist/SettingsStore.h"

#include "common/AtomicFileWriter.h"
#include "common/NumberText.h"
#include "common/SafeXmlParser.h"

#include <juce_cryptography/juce_cryptography.h>

namespace
{
// Element names are compared by us, ignoring case: hasTagName() asserts on case differences.
std::string indexKey(const juce::String& key)
{
    return key.toLowerCase().toStdString();
}

float readPoint(const juce::XmlElement& element, const char* attribute)
{
    return NumberText::parseFloat(element.getStringAttribute(attribute));
}

void writeAttributes(juce::XmlElement& element, const juce::String& path, const SettingsStore::Points& points)
{
    element.setAttribute("name", path);
    element.setAttribute("cue", NumberText::format((double)points.cue));
    element.setAttribute("p1", NumberText::format((double)points.loopStart));
    element.setAttribute("p2", NumberText::format((double)points.loopEnd));
}

// Null for a missing or empty file. A store that exists but does not parse may still hold a user's
// points: its bytes are moved aside before anything is written over it. Parsed once, as a big
// store takes a noticeable time to parse.
std::unique_ptr<juce::XmlElement> parseOrMoveAside(const juce::File& file)
{
    if (!file.existsAsFile() || file.getSize() == 0)
        return nullptr;
    auto parsed = SafeXmlParser::parseFile(file);
    if (parsed == nullptr)
        file.moveFileTo(file.getSiblingFile(file.getFileName() + ".bad"));
    return parsed;
}
} // namespace

SettingsStore::SettingsStore()
    : root(std::make_unique<juce::XmlElement>("data"))
{
}

SettingsStore::~SettingsStore() = default;

void SettingsStore::load(const juce::File& file)
{
    if (!file.existsAsFile())
        file.create();

    auto loaded = parseOrMoveAside(file);
    root = loaded != nullptr ? std::move(loaded) : std::make_unique<juce::XmlElement>("data");

    index.clear();
    changedKeys.clear();
    createdKeys.clear();
    for (auto* child : root->getChildIterator())
        index.emplace(indexKey(child->getTagName()), child); // emplace keeps the first match
}

juce::XmlElement* SettingsStore::findElement(const juce::String& key) const
{
    const auto found = index.find(indexKey(key));
    return found != index.end() ? found->second : nullptr;
}

SettingsStore::Points SettingsStore::lookup(const juce::String& key)
{
    if (const auto* element = findElement(key))
        return {readPoint(*element, "cue"), readPoint(*element, "p1"), readPoint(*element, "p2")};

    auto* created = root->createNewChildElement(key);
    index.emplace(indexKey(key), created);
    createdKeys.insert(indexKey(key));
    return {};
}

void SettingsStore::store(const juce::String& key, const juce::String& path, const Points& points)
{
    auto* element = findElement(key);
    if (element == nullptr)
    {
        element = root->createNewChildElement(key);
        index.emplace(indexKey(key), element);
        createdKeys.insert(indexKey(key));
    }

    // Compared as values, not as text: an entry that only gives back what it read changes nothing.
    if (readPoint(*element, "cue") != points.cue || readPoint(*element, "p1") != points.loopStart ||
        readPoint(*element, "p2") != points.loopEnd)
        changedKeys.insert(indexKey(key));

    writeAttributes(*element, path, points);
}

bool SettingsStore::save(const juce::File& file)
{
    // Another instance may have written the file since we loaded it: start from what is there now
    // and apply only our own changes on top.
    auto onDisk = parseOrMoveAside(file);
    if (onDisk == nullptr)
        onDisk = std::make_unique<juce::XmlElement>(*root);
    else
    {
        // The file's first element per key, found by the same rule as ours: a store of many
        // thousands of files must not cost a walk over the file for every key we write.
        std::unordered_map<std::string, juce::XmlElement*> onDiskIndex;
        for (auto* child : onDisk->getChildIterator())
            onDiskIndex.emplace(indexKey(child->getTagName()), child);

        // Our elements in document order, so that new ones keep the order in which they were made.
        for (auto* ours : root->getChildIterator())
        {
            const auto key = indexKey(ours->getTagName());
            const bool changed = changedKeys.count(key) > 0;
            const auto first = index.find(key);
            if (first == index.end() || first->second != ours || (!changed && createdKeys.count(key) == 0))
                continue;

            const auto theirs = onDiskIndex.find(key);
            if (theirs == onDiskIndex.end())
            {
                auto* added = new juce::XmlElement(*ours);
                onDisk->addChildElement(added);
                onDiskIndex.emplace(key, added);
            }
            else if (changed)
            {
                for (int i = 0; i < ours->getNumAttributes(); ++i)
                    theirs->second->setAttribute(ours->getAttributeName(i), ours->getAttributeValue(i));
            }
        }
    }

    if (!file.getParentDirectory().createDirectory())
        return false;
    return AtomicFileWriter::writeXml(*onDisk, file);
}

juce::String SettingsStore::keyForPath(const juce::String& path)
{
    // The digest covers as many bytes as the path has characters, so keys of paths with non-ASCII
    // characters leave out the last bytes of the encoding; stored settings depend on this rule.
    const auto numBytes = juce::jmin((size_t)path.length(), path.getNumBytesAsUTF8());
    return juce::MD5(path.toRawUTF8(), numBytes).toHexString();
}
