#include "media/SettingsStore.h"

#include "common/AtomicFileWriter.h"
#include "common/NumberText.h"
#include "common/SafeXmlParser.h"
#include "common/ThreadRole.h"
#include "media/OptionalPointAttributes.h"
#include "media/StoredElementMerge.h"

#include <filesystem>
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

// Whether the element's cached figures ("size", "mtime") belong to this version of the file.
bool isSameFileVersion(const juce::XmlElement& element, juce::int64 fileSize, juce::int64 modifiedMs)
{
    return element.getStringAttribute("size").getLargeIntValue() == fileSize &&
           element.getStringAttribute("mtime").getLargeIntValue() == modifiedMs;
}

// The points of an element as an entry reads them; a missing attribute reads 0.
SettingsStore::Points readPoints(const juce::XmlElement& element)
{
    SettingsStore::Points points{readPoint(element, "cue"), readPoint(element, "p1"),
                                 readPoint(element, "p2"), readPoint(element, "fadein"),
                                 readPoint(element, "fadeout")};
    OptionalPointAttributes::read(element, points);
    points.editedMs = StoredElementMerge::editTimeOf(element);
    return points;
}

void writeAttributes(juce::XmlElement& element, const juce::String& path, const SettingsStore::Points& points)
{
    element.setAttribute("name", path);
    element.setAttribute("cue", NumberText::format((double)points.cue));
    element.setAttribute("p1", NumberText::format((double)points.loopStart));
    element.setAttribute("p2", NumberText::format((double)points.loopEnd));
    // Written after the points, and only once a fade was set, so that files without fades keep
    // the exact bytes that older versions wrote.
    if (points.fadeIn != 0.0f || points.fadeOut != 0.0f || element.hasAttribute("fadein") ||
        element.hasAttribute("fadeout"))
    {
        element.setAttribute("fadein", NumberText::format((double)points.fadeIn));
        element.setAttribute("fadeout", NumberText::format((double)points.fadeOut));
    }
    // Hot cues, segue and intro: after all of these, and only while set, for the same reason.
    OptionalPointAttributes::write(element, points);
    // Last, and only once an edit was seen, for the same reason.
    if (points.editedMs > 0)
        element.setAttribute("edited", juce::String(points.editedMs));
}

// Null for a missing or empty file; `damaged` tells a file that exists but does not parse. Such a
// file may still hold a user's points: unless the caller only reads (`movedTo` null), its bytes are
// moved aside before anything is written over it, and `movedTo` tells where. Parsed once, as a big
// store takes a noticeable time to parse.
std::unique_ptr<juce::XmlElement> parseStore(const juce::File& file, juce::File* movedTo, bool& damaged)
{
    damaged = false;
    // A folder, FIFO or device in the store's place holds no points: damaged, and never opened but
    // without waiting (the parser refuses anything but a regular file).
    std::error_code error;
    const auto status =
        std::filesystem::status(std::filesystem::u8path(file.getFullPathName().toStdString()), error);
    if (!std::filesystem::exists(status) || (std::filesystem::is_regular_file(status) && file.getSize() == 0))
        return nullptr;
    auto parsed = SafeXmlParser::parseFile(file, SafeXmlParser::maxSettingsStoreBytes);
    damaged = parsed == nullptr;
    if (damaged && movedTo != nullptr)
    {
        const auto target = SettingsStore::movedAsideName(file, juce::Time::getCurrentTime());
        if (file.moveFileTo(target))
            *movedTo = target;
    }
    return parsed;
}

// Appends the children after the parent's own, in order, in time linear in both: a juce::XmlElement
// only offers constant-time changes at the front of its child list (prepend, remove the first).
void appendChildren(juce::XmlElement& parent, std::vector<std::unique_ptr<juce::XmlElement>>& children)
{
    if (children.empty())
        return;

    std::vector<juce::XmlElement*> all;
    while (auto* first = parent.getFirstChildElement())
    {
        parent.removeChildElement(first, false);
        all.push_back(first);
    }
    for (auto& child : children)
        all.push_back(child.release());
    children.clear();

    for (auto it = all.rbegin(); it != all.rend(); ++it)
        parent.prependChildElement(*it);
}
} // namespace

bool SettingsStore::samePoints(const Points& a, const Points& b)
{
    return a.cue == b.cue && a.loopStart == b.loopStart && a.loopEnd == b.loopEnd && a.fadeIn == b.fadeIn &&
           a.fadeOut == b.fadeOut && OptionalPointAttributes::same(a, b);
}

SettingsStore::SettingsStore(Access storeAccess)
    : access(storeAccess)
    , root(std::make_unique<juce::XmlElement>("data"))
{
}

SettingsStore::~SettingsStore() = default;

void SettingsStore::load(const juce::File& file)
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    if (!isReadOnly() && !file.existsAsFile())
        file.create();

    movedAside = juce::File();
    auto loaded = parseStore(file, isReadOnly() ? nullptr : &movedAside, damaged);
    // The fresh store, as on a first run: an empty file, which the next save fills.
    if (movedAside != juce::File())
        file.create();
    root = loaded != nullptr ? std::move(loaded) : std::make_unique<juce::XmlElement>("data");

    appended.clear();
    index.clear();
    changedKeys.clear();
    createdKeys.clear();
    savedRevision = revision;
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
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    if (const auto* element = findElement(key))
        return readPoints(*element);

    if (!isReadOnly())
        appendElement(key);
    return {};
}

std::optional<SettingsStore::Points> SettingsStore::find(const juce::String& key) const
{
    const auto* element = findElement(key);
    if (element == nullptr || !element->hasAttribute("cue"))
        return std::nullopt;
    return readPoints(*element);
}

SettingsStore::Record SettingsStore::recall(const juce::String& key, juce::int64 fileSize,
                                            juce::int64 modifiedMs) const
{
    return {find(key), findLoudness(key, fileSize, modifiedMs)};
}

void SettingsStore::store(const juce::String& key, const juce::String& path, const Points& points)
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    if (isReadOnly())
        return;

    auto* element = findElement(key);
    if (element == nullptr)
        element = appendElement(key);

    // Compared as values, not as text: an entry that only gives back what it read changes nothing.
    const auto held = readPoints(*element);
    if (!samePoints(held, points) || (points.editedMs > 0 && points.editedMs != held.editedMs))
    {
        changedKeys.insert(indexKey(key));
        ++revision;
    }

    writeAttributes(*element, path, points);
}

std::optional<SettingsStore::Loudness>
SettingsStore::findLoudness(const juce::String& key, juce::int64 fileSize, juce::int64 modifiedMs) const
{
    const auto* element = findElement(key);
    if (element == nullptr || !element->hasAttribute("lufs") || fileSize < 0)
        return std::nullopt;
    if (element->getStringAttribute("size").getLargeIntValue() != fileSize ||
        element->getStringAttribute("mtime").getLargeIntValue() != modifiedMs)
        return std::nullopt;
    return Loudness{readPoint(*element, "lufs"), readPoint(*element, "truepeak"), fileSize, modifiedMs};
}

void SettingsStore::storeLoudness(const juce::String& key, const juce::String& path, const Loudness& loudness)
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    if (isReadOnly())
        return;

    auto* element = &elementWithPoints(key, path);
    if (!isSameFileVersion(*element, loudness.fileSize, loudness.modifiedMs))
        element->removeAttribute("frames");
    // Text keeps no infinity: a silent file is stored at the floor, which reads as "nothing to match".
    constexpr double floorDb = -200.0;
    element->setAttribute("lufs", NumberText::format(juce::jmax(floorDb, (double)loudness.integratedLufs)));
    element->setAttribute("truepeak", NumberText::format(juce::jmax(floorDb, (double)loudness.truePeakDb)));
    element->setAttribute("size", juce::String(loudness.fileSize));
    element->setAttribute("mtime", juce::String(loudness.modifiedMs));
    changedKeys.insert(indexKey(key));
    ++revision;
}

juce::XmlElement& SettingsStore::elementWithPoints(const juce::String& key, const juce::String& path)
{
    auto* element = findElement(key);
    if (element == nullptr)
        element = appendElement(key);
    // The points come first, as older versions wrote them; an element without them gets what an
    // entry would read from it.
    if (!element->hasAttribute("name"))
        writeAttributes(*element, path, readPoints(*element));
    return *element;
}

void SettingsStore::storeDecodedLength(const juce::String& key, const juce::String& path, juce::int64 frames,
                                       juce::int64 fileSize, juce::int64 modifiedMs)
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    if (isReadOnly() || frames <= 0 || fileSize < 0)
        return;
    if (const auto* known = findElement(key);
        known != nullptr && isSameFileVersion(*known, fileSize, modifiedMs) &&
        known->getStringAttribute("frames").getLargeIntValue() == frames)
        return;

    // No points for a file that has none: the restore counts a project's files before it makes their
    // entries, which must then take the points the project carries.
    auto* found = findElement(key);
    auto& element = found != nullptr ? *found : *appendElement(key);
    if (!element.hasAttribute("name"))
        element.setAttribute("name", path);
    if (!isSameFileVersion(element, fileSize, modifiedMs))
    {
        element.removeAttribute("lufs");
        element.removeAttribute("truepeak");
    }
    element.setAttribute("frames", juce::String(frames));
    element.setAttribute("size", juce::String(fileSize));
    element.setAttribute("mtime", juce::String(modifiedMs));
    changedKeys.insert(indexKey(key));
    ++revision;
}

std::vector<DecodedLengthCache::Count> SettingsStore::getDecodedLengths() const
{
    attachAppended();
    std::vector<DecodedLengthCache::Count> counts;
    for (const auto* element : root->getChildIterator())
        if (const auto frames = element->getStringAttribute("frames").getLargeIntValue();
            frames > 0 && element->hasAttribute("name") && element->hasAttribute("size"))
            counts.push_back({element->getStringAttribute("name"),
                              element->getStringAttribute("size").getLargeIntValue(),
                              element->getStringAttribute("mtime").getLargeIntValue(), frames});
    return counts;
}

juce::XmlElement* SettingsStore::appendElement(const juce::String& key)
{
    appended.push_back(std::make_unique<juce::XmlElement>(key));
    auto* element = appended.back().get();
    index.emplace(indexKey(key), element);
    createdKeys.insert(indexKey(key));
    ++revision;
    return element;
}

void SettingsStore::attachAppended() const
{
    appendChildren(*root, appended);
}

const juce::XmlElement& SettingsStore::getRoot() const
{
    attachAppended();
    return *root;
}

bool SettingsStore::save(const juce::File& file)
{
    REELBOX_ASSERT_THREAD(ThreadRole::message);
    if (isReadOnly())
        return false;

    attachAppended();
    // Another instance may have written the file since we loaded it: start from what is there now
    // and apply only our own changes on top.
    bool foundDamaged = false;
    juce::File movedNow;
    auto onDisk = parseStore(file, &movedNow, foundDamaged);
    if (onDisk == nullptr)
        onDisk = std::make_unique<juce::XmlElement>(*root);
    else
    {
        std::vector<std::unique_ptr<juce::XmlElement>> missing;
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
                missing.push_back(std::make_unique<juce::XmlElement>(*ours));
                onDiskIndex.emplace(key, missing.back().get());
            }
            else if (changed)
            {
                StoredElementMerge::mergeInto(*theirs->second, *ours);
            }
        }
        appendChildren(*onDisk, missing);
    }

    if (!file.getParentDirectory().createDirectory() || !AtomicFileWriter::writeXml(*onDisk, file))
        return false;
    // Written: the next save writes only what changes from now on, so that a key we changed once
    // never goes over what another instance stores for it later.
    changedKeys.clear();
    savedRevision = revision;
    return true;
}

juce::File SettingsStore::movedAsideName(const juce::File& file, juce::Time when)
{
    const auto stem = file.getFileName() + ".bad-" + when.formatted("%Y%m%d-%H%M%S");
    auto target = file.getSiblingFile(stem);
    for (int counter = 2; target.exists(); ++counter)
        target = file.getSiblingFile(stem + "-" + juce::String(counter));
    return target;
}

juce::String SettingsStore::keyForPath(const juce::String& path)
{
    // The digest covers as many bytes as the path has characters, so keys of paths with non-ASCII
    // characters leave out the last bytes of the encoding; stored settings depend on this rule.
    const auto numBytes = juce::jmin((size_t)path.length(), path.getNumBytesAsUTF8());
    return juce::MD5(path.toRawUTF8(), numBytes).toHexString();
}
