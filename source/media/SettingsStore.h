#pragma once

#include "media/DecodedLengthCache.h"
#include "media/OptionalPoint.h"

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The per-file settings store, data.xml: one child of the root per file, named by the file's
// settings key, with the attributes "name", "cue", "p1", "p2", then (only where they were ever set)
// "fadein" and "fadeout", and the cached loudness "lufs", "truepeak" with the file's "size" and
// "mtime" when it was measured, and the points a file may or may not have, "hot1" ... "hot8", "segue"
// and "intro", each only while it is set (see OptionalPointAttributes), "frames", a compressed
// file's length found by decoding it (see DecodedLengthCache), valid for the same "size" and "mtime"
// as the loudness, and "edited", when the
// points were last edited (milliseconds since 1970), only once an edit was seen. Older versions read
// the first four and keep the rest.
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
        // The numbered hot cues 1..8 (index 0 is hot cue 1), the segue and the intro's end: seconds,
        // or OptionalPoint::unset.
        static constexpr int numHotCues = 8;
        std::array<float, numHotCues> hotCues{
            OptionalPoint::unset, OptionalPoint::unset, OptionalPoint::unset, OptionalPoint::unset,
            OptionalPoint::unset, OptionalPoint::unset, OptionalPoint::unset, OptionalPoint::unset};
        float segue = OptionalPoint::unset;
        float intro = OptionalPoint::unset;
        // When the points were last edited, in milliseconds since 1970; 0 where that is not known
        // (points written before edit times were kept, or never edited).
        juce::int64 editedMs = 0;
    };
    // Whether both hold the same points (the edit time is not compared).
    static bool samePoints(const Points& a, const Points& b);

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

    // Returns the points of the key's element ("cue", "p1", "p2", "fadein", "fadeout"; a missing
    // attribute reads as 0), all zero when there is no element. Writes no attribute, but appends an
    // empty element for a key that has none (read-only: appends nothing), so that save adds it.
    // An entry made for a readable file with nothing stored and no carried points calls it.
    Points lookup(const juce::String& key);

    // The points of the key's element (fades included; a missing attribute reads as 0), or nothing
    // when there is no element or it has no "cue" (as the empty one a lookup appends). Appends and
    // writes nothing.
    std::optional<Points> find(const juce::String& key) const;

    // Everything the store holds for a file: its points (as find returns them) and its cached
    // loudness ("lufs", "truepeak") when the element has "lufs" and its "size" and "mtime" equal
    // fileSize and modifiedMs (never for a fileSize below 0). Appends and writes nothing.
    struct Record
    {
        std::optional<Points> points;
        std::optional<Loudness> loudness;
    };
    Record recall(const juce::String& key, juce::int64 fileSize, juce::int64 modifiedMs) const;

    // Writes "name" (the path), "cue", "p1", "p2", and "fadein", "fadeout" when a fade is not 0 or
    // the element already has them, then the hot cues, segue and intro end that are set (removing
    // those that are not), then "edited" when points.editedMs is above 0 (an unknown time leaves the
    // element's as it is), into the key's element, appending it when missing. The key
    // counts as changed for save only when a value differs from what the element held. Called when
    // an entry leaves the playlist, and when one is made with points a project carried for a file
    // the store has none for. Ignored by a read-only store.
    void store(const juce::String& key, const juce::String& path, const Points& points);

    // Writes "lufs", "truepeak" (both held at -200 dB or above), "size", "mtime" into the key's
    // element, appending it when missing; an element without "name" first gets the attributes
    // store writes, with the points it holds (0 where none). Always counts the key as changed.
    // Ignored by a read-only store.
    void storeLoudness(const juce::String& key, const juce::String& path, const Loudness& loudness);

    // Writes "frames" with the file's "size" and "mtime" into the key's element, appending it when
    // missing (with "name", and without points: find still finds none). "size" and "mtime"
    // name the version of the file that every cached figure belongs to, so a count for another
    // version drops the loudness (and storeLoudness for another version drops "frames"). Counts the
    // key as changed only when something changed. Ignored by a read-only store.
    void storeDecodedLength(const juce::String& key, const juce::String& path, juce::int64 frames,
                            juce::int64 fileSize, juce::int64 modifiedMs);
    // Every element's "frames" with its "name", "size" and "mtime", for the length cache.
    std::vector<DecodedLengthCache::Count> getDecodedLengths() const;

    // Writes the store. The file is re-read first, so that other instances sharing it keep their
    // settings. Our first element of each key that this instance changed since the last successful
    // save (store, storeLoudness) or appended is added at the file's end where the file has no
    // element for the key; where it has one, a changed key's attributes are all set on it
    // (attributes only the file has stay, except the hot cues, segue and intro end that we cleared)
    // unless the file's points were edited later than ours (see PointsPrecedence): then only our
    // loudness and path are set there. An unchanged appended key leaves it as it is. A file that is
    // missing or empty,
    // or damaged (moved aside first when it can be, as in load), gets our whole document. Written
    // through a temporary file; returns whether the folder could be made and the write succeeded.
    // A read-only store writes nothing and returns false.
    bool save(const juce::File& file);

    // The MD5 of the first N bytes of the UTF-8 path, N = number of characters, as 32 lower-case
    // hex digits.
    static juce::String keyForPath(const juce::String& path);

    // Counts the changes that save would write (store, storeLoudness, appended elements), so that a
    // caller can tell when the store last changed. Message thread.
    juce::uint64 getRevision() const { return revision; }
    // Whether something changed since the last successful save (or the load).
    bool hasUnsavedChanges() const { return revision != savedRevision; }

    const juce::XmlElement& getRoot() const;

private:
    juce::XmlElement* findElement(const juce::String& key) const;
    // The cached loudness for the key when it was measured on a file of this size and modification
    // time; nothing otherwise (none cached, or the file changed since).
    std::optional<Loudness> findLoudness(const juce::String& key, juce::int64 fileSize,
                                         juce::int64 modifiedMs) const;
    juce::XmlElement* appendElement(const juce::String& key);
    // The key's element, appended when missing, with the attributes store writes.
    juce::XmlElement& elementWithPoints(const juce::String& key, const juce::String& path);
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
    // See getRevision; savedRevision is the revision that the last successful save wrote.
    juce::uint64 revision = 0;
    juce::uint64 savedRevision = 0;
};
