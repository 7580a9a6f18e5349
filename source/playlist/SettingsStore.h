#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>

// The per-file settings store, data.xml: one child of the root per file, named by the file's
// settings key, with the attributes "name", "cue", "p1", "p2".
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
    };

    // An empty store whose root is "data".
    SettingsStore();
    ~SettingsStore();

    // Loads the file, creating it (and its folders) when missing. A file that exists but does not
    // parse is moved aside to "<name>.bad" so that its bytes survive; the store then starts empty.
    void load(const juce::File& file);

    // Lookup at entry creation: returns the stored points for the key, appending an empty element
    // for the key when there is none.
    Points lookup(const juce::String& key);

    // Store at entry deletion: writes "name", "cue", "p1", "p2" into the key's element.
    void store(const juce::String& key, const juce::String& path, const Points& points);

    // Writes the store. The file is re-read first; only the keys whose points this instance changed
    // since it loaded are written over it, and the elements it created are added where missing, so
    // that other instances sharing the file keep their settings. Written through a temporary file;
    // returns whether the write succeeded.
    bool save(const juce::File& file);

    // The MD5 of the first N bytes of the UTF-8 path, N = number of characters, as 32 lower-case
    // hex digits.
    static juce::String keyForPath(const juce::String& path);

    const juce::XmlElement& getRoot() const { return *root; }

private:
    juce::XmlElement* findElement(const juce::String& key) const;

    std::unique_ptr<juce::XmlElement> root;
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
