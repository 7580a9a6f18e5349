#pragma once

#include "editor/EditorDialogs.h"

#include <memory>

// The editor's dialogs on screen: the platform's file chooser (on Linux through zenity or kdialog,
// falling back to the framework's own browser window when neither is installed) and the
// framework's alert window, drawn in the editor's theme. Both are owned here, so they close when
// the editor closes, and their callbacks then never reach it.
//
// Threads: message thread only.
class NativeEditorDialogs : public EditorDialogs
{
public:
    // Which file chooser opens. The framework's own is what the platform's falls back to; it is a
    // component in this process, so tests can answer it without a desktop.
    enum class ChooserWindow
    {
        platform,
        framework
    };

    // The alert windows are placed over this component.
    explicit NativeEditorDialogs(juce::Component& owner,
                                 ChooserWindow chooserWindow = ChooserWindow::platform);
    ~NativeEditorDialogs() override;

    void chooseFile(const FileRequest& request, FileCallback onClosed) override;
    void confirm(const juce::String& title, const juce::String& message, ConfirmCallback onClosed) override;
    void showMessage(const juce::String& title, const juce::String& message) override;

private:
    void showAlert(std::unique_ptr<juce::AlertWindow> alert, std::function<void(int)> onClosed);
    // The owner takes the keyboard focus back when a dialog closes.
    void giveFocusBack();

    juce::Component& owner;
    const ChooserWindow chooserWindow;
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<juce::AlertWindow> alertWindow;
    // Tells the callback of the box on screen from those of boxes it replaced.
    int alertSerial = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE(NativeEditorDialogs)
    JUCE_DECLARE_NON_COPYABLE(NativeEditorDialogs)
};
