#include "editor/NativeEditorDialogs.h"

namespace
{
int chooserFlags(EditorDialogs::FileKind kind)
{
    using Flags = juce::FileBrowserComponent::FileChooserFlags;
    switch (kind)
    {
        case EditorDialogs::FileKind::openFolder:
            return Flags::openMode | Flags::canSelectDirectories;
        case EditorDialogs::FileKind::saveFile:
            return Flags::saveMode | Flags::canSelectFiles | Flags::warnAboutOverwriting;
        case EditorDialogs::FileKind::openFile:
        default:
            return Flags::openMode | Flags::canSelectFiles;
    }
}
} // namespace

NativeEditorDialogs::NativeEditorDialogs(juce::Component& ownerComponent, ChooserWindow chooserWindowToUse)
    : owner(ownerComponent)
    , chooserWindow(chooserWindowToUse)
{
}

NativeEditorDialogs::~NativeEditorDialogs()
{
    // Closing an alert window that is still modal makes the framework call its callback later with
    // 0; the callbacks check that we still exist.
    alertWindow.reset();
    chooser.reset();
}

void NativeEditorDialogs::chooseFile(const FileRequest& request, FileCallback onClosed)
{
    // Replacing a chooser that is still open closes it without calling its callback.
    chooser = std::make_unique<juce::FileChooser>(request.title, request.start, request.pattern,
                                                  chooserWindow == ChooserWindow::platform);
    chooser->launchAsync(chooserFlags(request.kind),
                         [this, callback = std::move(onClosed)](const juce::FileChooser& closed)
                         {
                             // The chooser stays alive until the next request or until we go, as
                             // the framework still uses it after this call (and never calls this
                             // once we are gone).
                             giveFocusBack();
                             callback(closed.getResult());
                         });
}

void NativeEditorDialogs::confirm(const juce::String& title, const juce::String& message,
                                  ConfirmCallback onClosed)
{
    auto alert =
        std::make_unique<juce::AlertWindow>(title, message, juce::MessageBoxIconType::WarningIcon, &owner);
    // The same numbers as the framework's own OK/Cancel box: 1 for OK, 0 for Cancel or Escape.
    alert->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
    alert->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    showAlert(std::move(alert), [callback = std::move(onClosed)](int result) { callback(result == 1); });
}

void NativeEditorDialogs::showMessage(const juce::String& title, const juce::String& message)
{
    auto alert =
        std::make_unique<juce::AlertWindow>(title, message, juce::MessageBoxIconType::WarningIcon, &owner);
    alert->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey),
                     juce::KeyPress(juce::KeyPress::escapeKey));
    showAlert(std::move(alert), [](int) {});
}

void NativeEditorDialogs::showAlert(std::unique_ptr<juce::AlertWindow> alert,
                                    std::function<void(int)> onClosed)
{
    // Replacing a box that is still open dismisses it; its callback runs with 0 and, having lost
    // its window, does nothing but report Cancel.
    alertWindow = std::move(alert);
    const auto serial = ++alertSerial;
    alertWindow->enterModalState(true,
                                 juce::ModalCallbackFunction::create(
                                     [self = juce::WeakReference<NativeEditorDialogs>(this), serial,
                                      callback = std::move(onClosed)](int result)
                                     {
                                         if (self == nullptr)
                                             return;
                                         // A box that another one replaced was dismissed without an answer.
                                         if (serial != self->alertSerial)
                                         {
                                             callback(0);
                                             return;
                                         }
                                         self->alertWindow.reset();
                                         self->giveFocusBack();
                                         callback(result);
                                     }),
                                 false);
}

void NativeEditorDialogs::giveFocusBack()
{
    // The dialog had the keyboard focus. In a host's window (an LV2 UI in jalv) nothing gives it
    // back, and Space would stay dead until the user clicked into the editor.
    if (owner.isShowing())
        owner.grabKeyboardFocus();
}
