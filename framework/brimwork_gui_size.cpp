// Window size and scale of brimwork_gui: the bounds rule, pending resizes and
// the text renderers' targets.

#include "brimwork_gui.h"
#include "brimwork_window_visibility.h"

#include <cmath>

juce::Rectangle<int> brimwork_gui::boundsForLogicalSize() const noexcept
{
    const float s = windowScale;
    const float banner = showBanner ? bannerPixels / defaultScale : 0.0f;

    return { owner->getX(), owner->getY(), static_cast<int> (static_cast<float> (width.load()) * s), static_cast<int> (std::floor ((static_cast<float> (height.load()) + banner) * s)) };
}

void brimwork_gui::holdRender()
{
    // Only a window on screen that has drawn has a render thread to wait for.
    if (windowChangesHoldRender && owner->isShowing() && renderScale.load() > 0.0f)
        renderGate.hold ([this]
                         { context.triggerRepaint(); });
}

void brimwork_gui::whileRenderHeld (const std::function<void()>& change)
{
    // Inside a change that already holds it, the gate stays as it is.
    if (renderHeldForMessage)
    {
        change();
        return;
    }

    renderHeldForMessage = true;
    holdRender();
    change();
    renderGate.release();
    renderHeldForMessage = false;
}

void brimwork_gui::holdRenderThroughThisMessage()
{
    if (renderHeldForMessage)
        return;

    renderHeldForMessage = true;
    holdRender();

    // Released once the message loop is back, after the surface has moved;
    // a window gone meanwhile has released it in detach().
    juce::MessageManager::callAsync ([alive = std::weak_ptr<int> (lifetime), this]
                                     {
                                         if (alive.lock() != nullptr && renderHeldForMessage)
                                         {
                                             renderGate.release();
                                             renderHeldForMessage = false;
                                         } });
}

void brimwork_gui::applyBounds()
{
    whileRenderHeld ([this]
                     { owner->setBounds (boundsForLogicalSize()); });
    followOwnerSize();
}

void brimwork_gui::setLogicalSize (int newWidth, int newHeight)
{
    if (newWidth == width && newHeight == height)
    {
        // Bounds that something else changed are set back.
        const auto bounds = boundsForLogicalSize();

        if (owner->getWidth() != bounds.getWidth() || owner->getHeight() != bounds.getHeight())
            applyBounds();

        return;
    }

    width = newWidth;
    height = newHeight;
    resizePending = true;
}

void brimwork_gui::followOwnerSize()
{
    ownerWidth = owner->getWidth();
    ownerHeight = owner->getHeight();

    if (showBanner)
    {
        const auto h = owner->getHeight();
        bannerFraction = h > 0 ? bannerStripHeight() / static_cast<float> (h) : 0.0f;
    }

    updateTextRenderers();
}

void brimwork_gui::takeLogicalSize (int newWidth, int newHeight) noexcept
{
    width = newWidth;
    height = newHeight;
}

void brimwork_gui::updateTextRenderers()
{
    const std::lock_guard<std::mutex> lock (textRenderersLock);
    // The log text also before its context registers it, which then starts
    // from these targets.
    target (text);

    for (auto* renderer : textRenderers)
        if (renderer != &text)
            target (*renderer);
}

void brimwork_gui::target (brimwork_text& renderer) const
{
    const auto w = owner->getWidth();
    const auto h = owner->getHeight();

    if (renderer.autoScale)
    {
        renderer.targetWidth = static_cast<int> (static_cast<float> (w) / windowScale);
        renderer.targetHeight = static_cast<int> (static_cast<float> (h) / windowScale);
        renderer.dpi = windowScale * renderScale.load();
    }
    else
    {
        renderer.targetWidth = w;
        renderer.targetHeight = h;
    }

    renderer.bannerFraction = bannerFraction.load();
}

void brimwork_gui::update()
{
    if (resizePending.load())
    {
        resizePending = false;

        if (width != 0 && height != 0)
            applyBounds();
        else
            updateTextRenderers();
    }

    ownerWidth = owner->getWidth();
    ownerHeight = owner->getHeight();

    if (showBanner)
        bannerPosition = std::fmod (bannerPosition.load() + bannerStep, 1.0f);

    if (! canBeSeen || --ticksToVisibilityCheck <= 0)
    {
        canBeSeen = brimwork::windowCanBeSeen (*owner);
        ticksToVisibilityCheck = visibilityCheckTicks;
    }

    if (! canBeSeen)
        return;

    if (withOpenGL)
        context.triggerRepaint();
    else
        repaintChangedBanner();
}

void brimwork_gui::beginFrame()
{
    // A window change on the message thread waits for this point, with the
    // context let go meanwhile.
    renderGate.parkIfHeld ([]
                           { juce::OpenGLContext::deactivateCurrentContext(); },
                           [this]
                           { context.makeActive(); });

    const auto scale = static_cast<float> (context.getRenderingScale());

    if (scale != renderScale.load())
    {
        renderScale = scale;
        resizePending = true;
    }
}

void brimwork_gui::addTextRenderer (brimwork_text& renderer)
{
    auto program = createShader (renderer.vertexSource, renderer.fragmentSource);

    // Made and registered under the lock the message thread sizes the
    // renderers under: a resize meanwhile reaches it either way.
    const std::lock_guard<std::mutex> lock (textRenderersLock);

    if (renderer.autoScale)
        renderer.init (context, std::move (program), bannerFraction, 368, 334, renderScale); // starting values; the first resize replaces them
    else
        renderer.init (context, std::move (program), bannerFraction, ownerWidth, ownerHeight, 0.0f);

    textRenderers.push_back (&renderer);
}
