#pragma once

// A small real window on brimwork_gui for the GL tests: it clears to a known
// colour, runs a draw hook the test sets, ends its frame with the base's
// banner strip and log text, and reads the finished frame back with
// glReadPixels. Needs a display (Xvfb with a window manager in CI).

#include "MessagePump.h"
#include "TestSupport.h"
#include "brimwork_caption_data.h"
#include "brimwork_font_data.h"
#include "brimwork_glsl.h"
#include "brimwork_gui.h"
#include "brimwork_window_surface.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#define SKIP_WITHOUT_DISPLAY()                                               \
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty()) \
    GTEST_SKIP() << "needs a display"

/** One frame as read back: RGBA rows, bottom row first (GL order). */
struct Frame
{
    int width = 0, height = 0;
    std::vector<juce::uint8> rgba;
    float bannerPosition = 0.0f;
    /** The viewport the frame was drawn in. */
    int drawnWidth = 0, drawnHeight = 0;
    /** False when that is not the viewport of the window's size as read: a
        frame begun before a resize (it keeps the viewport it began with, also
        when it ends on a surface that already holds the new size), or drawn
        at a size the window only passed through. */
    bool drawnAtItsSize = true;
    /** False while the window's surface was still smaller than the frame (the
        native window is resized a little after the viewport). */
    bool whole = true;
    /** The driver that drew it (GL_RENDERER). */
    std::string renderer;

    bool isValid() const { return width > 0 && height > 0; }

    /** Pixel at (x, y) with y counted from the top, as on screen. */
    juce::Colour at (int x, int y) const
    {
        const auto* p = rgba.data() + ((size_t) (height - 1 - y) * (size_t) width + (size_t) x) * 4;
        return juce::Colour (p[0], p[1], p[2], p[3]);
    }

    int grey (int x, int y) const { return at (x, y).getRed(); }
};

/** Pumps the message loop until `done` holds or the time runs out. */
inline bool pumpUntil (std::function<bool()> done, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        runMessageLoopFor (10);
    }

    return true;
}

inline void pumpFor (int ms)
{
    runMessageLoopFor (ms);
}

/** Reads back the frame just drawn by a window of logicalWidth x
    logicalHeight at a rendering scale, in device pixels. Render thread, at
    the end of renderOpenGL. */
inline Frame readFrame (int logicalWidth, int logicalHeight, float scale)
{
    using namespace juce::gl;
    Frame frame;
    const int width = juce::roundToInt ((float) logicalWidth * scale);
    const int height = juce::roundToInt ((float) logicalHeight * scale);
    frame.width = width;
    frame.height = height;
    frame.rgba.resize ((size_t) (width * height * 4));
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glReadPixels (0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());

    GLint viewport[4] = {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    frame.drawnWidth = viewport[2];
    frame.drawnHeight = viewport[3];
    // JUCE's viewport for the window's size (its rounding: at a fractional
    // scale it can be a pixel wider than the frame read).
    const auto sized = juce::Rectangle<int> (logicalWidth, logicalHeight) * (double) scale;
    frame.drawnAtItsSize = frame.drawnWidth == sized.getWidth() && frame.drawnHeight == sized.getHeight();
    const auto surface = brimwork_window_surface::reported();
    frame.whole = surface.has_value() && surface->getWidth() >= width && surface->getHeight() >= height;
    if (const auto* renderer = glGetString (GL_RENDERER))
        frame.renderer = reinterpret_cast<const char*> (renderer);
    return frame;
}

/** The last frame a window read back, handed from the render thread to the test. */
class FrameStore
{
public:
    /** Render thread. */
    void store (Frame frame)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        last = std::move (frame);
        ++frames;
    }

    /** A frame drawn after this call (the second, so whatever the test set
        before is surely in it), at the size it is read at, on a surface of
        that whole size. Message thread. */
    Frame next (juce::OpenGLContext& context)
    {
        // Time for a slow driver: softpipe takes seconds for a large window
        // whose every pixel is shaded.
        constexpr int deadlineMs = 30000;
        const int target = frames.load() + 2;
        const bool drawn = pumpUntil ([&]
                                      {
                                          context.triggerRepaint();
                                          const std::lock_guard<std::mutex> lock (mutex);
                                          return frames.load() >= target && last.drawnAtItsSize && last.whole; },
                                      deadlineMs);
        const std::lock_guard<std::mutex> lock (mutex);
        // Which way it failed: no frames (a render thread that stalls), frames
        // drawn at another size or on a surface short of the window, and
        // where the window and its native window stand.
        const auto* window = context.getTargetComponent();
        const auto* peer = window != nullptr ? window->getPeer() : nullptr;
        EXPECT_TRUE (drawn) << frames.load() << " frames of " << target << ", the last " << last.width << " x " << last.height
                            << " drawn at " << last.drawnWidth << " x " << last.drawnHeight << (last.drawnAtItsSize ? "" : " (another size)")
                            << (last.whole ? " on a whole surface" : " on a surface short of it") << "; window "
                            << (window != nullptr ? window->getBounds().toString() : juce::String ("none")) << ", native window "
                            << (peer != nullptr ? peer->getBounds().toString() : juce::String ("none"));
        return last;
    }

    std::atomic<int> frames { 0 };

private:
    std::mutex mutex;
    Frame last;
};

/** One of the product's windows with a read-back of every finished frame. */
template <typename Window>
class FrameCapture : public Window
{
public:
    using Window::Window;

    void renderOpenGL() override
    {
        Window::renderOpenGL();
        const auto scale = this->getRenderScale();
        captured.store (readFrame (this->getOwnerWidth(), this->getOwnerHeight(), scale));
    }

    /** Message thread. */
    Frame nextFrame() { return captured.next (this->openGLContext()); }
    int framesDrawn() const { return captured.frames.load(); }

private:
    FrameStore captured;
};

/** The window as the product makes it (brimwork_attached), capturing. */
template <typename Window>
using Capturing = brimwork_attached<FrameCapture<Window>>;

/** A plain window of the GUI base with hooks into its frames (GLTestWindow). */
class TestWindow : public juce::Component, public brimwork_gui
{
public:
    using Hook = std::function<void (TestWindow&)>;

    //==============================================================================
    void windowAttached() override
    {
        // Shown only once attached, as the product's windows are: JUCE's
        // attachTo() on a window already showing starts the render thread on
        // the context before it has stored its own attachment (a data race
        // inside JUCE that ThreadSanitizer reports).
        addToDesktop (0);
        setVisible (true);
    }

    //==============================================================================
    void newOpenGLContextCreated() override
    {
        if (createdHook)
            createdHook (*this);

        contextCreated();
        ++created;
    }

    void renderOpenGL() override
    {
        using namespace juce::gl;
        beginFrame();
        glDisable (GL_BLEND);
        glClearColor (clearColour[0], clearColour[1], clearColour[2], 1.0f);
        glClear (GL_COLOR_BUFFER_BIT);
        bindQuad();

        Hook hook;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            hook = drawHook;
        }

        if (hook)
            hook (*this);

        const auto position = getBannerPosition();
        endFrame();

        const auto scale = (float) openGLContext().getRenderingScale();
        auto frame = readFrame (getOwnerWidth(), getOwnerHeight(), scale);
        frame.bannerPosition = position;
        captured.store (std::move (frame));
    }

    void openGLContextClosing() override
    {
        contextClosing();
        ++closed;

        if (closingHook)
            closingHook();
    }

    void timerCallback() override
    {
        ++ticks;
        update();
    }

    void parameterChanged (const juce::String&, float) override { ++parameterCalls; }

    //==============================================================================
    /** Runs at the end of openGLContextClosing, with the context current
        (a hook of the window itself: a class derived from this one would be
        half made while the render thread already calls it). Message thread,
        before the context closes. */
    void setClosingHook (std::function<void()> hook) { closingHook = std::move (hook); }

    /** Sets what each frame draws between the quad binding and endFrame. Message thread. */
    void setDrawHook (Hook hook)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        drawHook = std::move (hook);
    }

    /** Waits for a frame drawn after this call (two, so the hook surely ran). */
    Frame nextFrame() { return captured.next (openGLContext()); }
    int framesDrawn() const { return captured.frames.load(); }

    /** Waits until the window has drawn and its size has settled (first frame,
        then the tick that applies the pending resize). */
    void waitUntilSettled()
    {
        EXPECT_TRUE (pumpUntil ([&]
                                { return framesDrawn() >= 1; }));
        const int target = ticks.load() + 2;
        EXPECT_TRUE (pumpUntil ([&]
                                { return ticks.load() >= target; }));
    }

    std::atomic<int> created { 0 }, closed { 0 }, ticks { 0 }, parameterCalls { 0 };
    float clearColour[3] { 0.2f, 0.4f, 0.6f };

protected:
    TestWindow (KelvoAudioProcessor& processor, int logicalWidth, int logicalHeight, bool banner, Hook onCreated = {})
        : brimwork_gui (this, &processor, logicalWidth, logicalHeight, 1.0f, banner)
        , createdHook (std::move (onCreated))
    {
        setBounds (100, 100, 64, 64); // where it opens when attach() sizes nothing
        addParameterListener ("nominal");
        addParameterListener ("no such parameter");
    }

private:
    Hook createdHook;
    std::mutex mutex; // guards drawHook
    Hook drawHook;
    std::function<void()> closingHook; // message thread
    FrameStore captured;
};

using GLTestWindow = brimwork_attached<TestWindow>;

/** Saves a frame as a PNG under the build's test-output folder, for people
    to look at; returns the file. */
inline juce::File saveFrame (const Frame& frame, const juce::String& name)
{
    juce::Image image (juce::Image::RGB, frame.width, frame.height, false);

    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            image.setPixelAt (x, y, frame.at (x, y).withAlpha ((juce::uint8) 255));

    const auto file = juce::File (KELVO_TEST_OUTPUT).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}
