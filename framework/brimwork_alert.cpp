#include "brimwork_alert.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The address users send shader logs to: a build setting of the product.
#ifndef BRIMWORK_SUPPORT_ADDRESS
    #error "The product's build must define BRIMWORK_SUPPORT_ADDRESS"
#endif

namespace brimwork
{
namespace
{
    ShaderAlertPresenter& presenter()
    {
        static ShaderAlertPresenter current = showShaderAlertBox;
        return current;
    }
} // namespace

void setShaderAlertPresenter (ShaderAlertPresenter newPresenter)
{
    presenter() = newPresenter ? std::move (newPresenter) : ShaderAlertPresenter (showShaderAlertBox);
}

void showShaderAlertBox (const ShaderAlert& alert)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, alert.title, alert.message, alert.button);
}
} // namespace brimwork

void reportShaderError (const juce::String& title, const juce::String& log)
{
    brimwork::ShaderAlert alert { title,
                                  log + "\n\nPlease mail me this info along with your graphics card and os details at "
                                      + BRIMWORK_SUPPORT_ADDRESS + ". THANKS!",
                                  "OK!" };

    // Posted in call order, so a vertex-stage box always comes before the
    // fragment-stage box of the same build.
    juce::MessageManager::callAsync ([alert]
                                     { brimwork::presenter() (alert); });
}
