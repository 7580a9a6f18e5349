#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The questions the editor's playlist commands ask the user: a file or folder to open or save, an
// OK/Cancel confirmation, a message. Every question is asynchronous (a plug-in may not run a modal
// loop): the call returns at once and the callback runs when the user has answered, or never
// when the object is destroyed first. The editor owns its dialogs; tests give it their own.
//
// Threads: message thread only.
class EditorDialogs
{
public:
    enum class FileKind
    {
        openFile,
        openFolder,
        // The dialog itself asks before a chosen existing file is overwritten.
        saveFile
    };

    struct FileRequest
    {
        FileKind kind = FileKind::openFile;
        juce::String title;
        juce::File start;
        juce::String pattern;
    };

    // Receives the chosen file or folder, or juce::File() when the user cancelled.
    using FileCallback = std::function<void(const juce::File& chosen)>;
    // Receives true for OK.
    using ConfirmCallback = std::function<void(bool ok)>;

    virtual ~EditorDialogs() = default;

    // A new request replaces one still open, whose callback then never runs.
    virtual void chooseFile(const FileRequest& request, FileCallback onClosed) = 0;
    virtual void confirm(const juce::String& title, const juce::String& message,
                         ConfirmCallback onClosed) = 0;
    virtual void showMessage(const juce::String& title, const juce::String& message) = 0;
};
