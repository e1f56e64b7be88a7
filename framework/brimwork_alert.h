#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Tells the user that a shader stage did not compile: a non-blocking warning
    box with the driver's log and where to send it.

    Any thread (shader builds run on the render thread); the box is shown on
    the message thread and nobody waits for it.
*/
void reportShaderError (const juce::String& title, const juce::String& log);

namespace brimwork
{
/** What a shader error alert shows. */
struct ShaderAlert
{
    juce::String title, message, button;
};

/** Where alerts go: JUCE's asynchronous warning box by default. Tests put a
    recorder here. Called on the message thread. Set on the message thread. */
using ShaderAlertPresenter = std::function<void (const ShaderAlert&)>;
void setShaderAlertPresenter (ShaderAlertPresenter presenter);

/** The default presenter: JUCE's asynchronous warning box. Message thread. */
void showShaderAlertBox (const ShaderAlert& alert);
} // namespace brimwork
