#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The per-file settings store, data.xml: one child of the root per file, named by the file's
// settings key, with the attributes "name", "cue", "p1", "p2", then (only where they were ever set)
// "fadein" and "fadeout", and the cached loudness "lufs", "truepeak" with the file's "size" and
// "mtime" when it was measured. Older versions read the first four and keep the rest.
//
// Threads: message thread only (entries are created and deleted there).
class SettingsStore
{
public:
    struct Points
    {
        float cue = 0.0f;
        float loopStart = 0.0f;
        float loopEnd = 0.0f;
        float fadeIn = 0.0f;
        float fadeOut = 0.0f;
    };

    // A file's measured loudness, valid for the file's size and modification time (milliseconds)
    // when it was measured.
    struct Loudness
    {
        float integratedLufs = 0.0f;
        float truePeakDb = 0.0f;
        juce::int64 fileSize = -1;
        juce::int64 modifiedMs = 0;
    };

    // readOnly is for tools that only play what the plug-in stored (the renderer): such a store
    // never creates, moves or writes its file, and never changes in memory either.
    enum class Access
    {
        readWrite,
        readOnly
    };

    // An empty store whose root is "data".
    explicit SettingsStore(Access access = Access::readWrite);
    ~SettingsStore();

    // Loads the file, creating it (and its folders) when missing. A file that exists but does not
    // parse (damaged, or refused as unsafe) is moved aside under a name of its own (see
    // movedAsideName) so that its bytes survive, and a fresh, empty store is started in its place.
    // Read-only: a missing file stays missing and a damaged one stays where it is.
    void load(const juce::File& file);

    // Whether the last load found a file that exists but does not parse.
    bool wasDamaged() const { return damaged; }
    // Where the last load moved a damaged file; File() when it moved none.
    const juce::File& getMovedAsideFile() const { return movedAside; }

    // "<name>.bad-YYYYMMDD-HHMMSS" next to the file, with "-2", "-3"... added while that name is
    // taken: a second damaged store never replaces the copy of the first.
    static juce::File movedAsideName(const juce::File& file, juce::Time when);
    bool isReadOnly() const { return access == Access::readOnly; }

    // Lookup at entry creation: returns the stored points for the key, appending an empty element
    // for the key when there is none (read-only: appends nothing).
    Points lookup(const juce::String& key);

    // The points (fades included) stored for the key, or nothing when no points were ever stored
    // for it (no element, or only the empty one a lookup appended). Appends nothing.
    std::optional<Points> find(const juce::String& key) const;

    // Everything the store holds for a file: its points (see find) and its cached loudness when it
    // was measured on the file as it is now (this size and modification time). Appends nothing.
    struct Record
    {
        std::optional<Points> points;
        std::optional<Loudness> loudness;
    };
    Record recall(const juce::String& key, juce::int64 fileSize, juce::int64 modifiedMs) const;

    // Store at entry deletion: writes "name", "cue", "p1", "p2" into the key's element. Ignored by
    // a read-only store.
    void store(const juce::String& key, const juce::String& path, const Points& points);

    // Writes "lufs", "truepeak", "size", "mtime" into the key's element (after the points). Ignored
    // by a read-only store.
    void storeLoudness(const juce::String& key, const juce::String& path, const Loudness& loudness);

    // Writes the store. The file is re-read first; only the keys whose points this instance changed
    // since it loaded are written over it, and the elements it created are added where missing, so
    // that other instances sharing the file keep their settings. Written through a temporary file;
    // returns whether the write succeeded. A read-only store writes nothing and returns false.
    bool save(const juce::File& file);

    // The MD5 of the first N bytes of the UTF-8 path, N = number of characters, as 32 lower-case
    // hex digits.
    static juce::String keyForPath(const juce::String& path);

    const juce::XmlElement& getRoot() const;

private:
    juce::XmlElement* findElement(const juce::String& key) const;
    // The cached loudness for the key when it was measured on a file of this size and modification
    // time; nothing otherwise (none cached, or the file changed since).
    std::optional<Loudness> findLoudness(const juce::String& key, juce::int64 fileSize,
                                         juce::int64 modifiedMs) const;
    juce::XmlElement* appendElement(const juce::String& key);
    // Moves the elements appended since the last call under the root, in one pass.
    void attachAppended() const;

    Access access;
    bool damaged = false;
    juce::File movedAside;
    std::unique_ptr<juce::XmlElement> root;
    // New elements wait here until the whole document is needed: juce::XmlElement appends a child by
    // walking its whole child list, which made a scan of thousands of new files quadratic.
    mutable std::vector<std::unique_ptr<juce::XmlElement>> appended;
    // Lower-cased key -> first element with that name, so lookups stay constant-time in big stores.
    std::unordered_map<std::string, juce::XmlElement*> index;
    // Keys (lower-cased) whose points this instance changed since it loaded the store: written over
    // the file's elements at save.
    std::unordered_set<std::string> changedKeys;
    // Keys (lower-cased) whose elements this instance appended: added at save only where the file
    // has no such element, so that an entry with untouched points never replaces the points another
    // instance stored meanwhile.
    std::unordered_set<std::string> createdKeys;
};
