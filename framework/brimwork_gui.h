#pragma once

#include "brimwork_attached.h"
#include "brimwork_context_share.h"
#include "brimwork_dsp.h"
#include "brimwork_layer.h"
#include "brimwork_program.h"
#include "brimwork_relaxed.h"
#include "brimwork_render_gate.h"
#include "brimwork_text.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/** Base of the product's OpenGL windows: an OpenGL 3.2 core context that
    renders the whole window, a 33 ms timer, parameter listening, registries
    through which every GL resource is released when the context closes, the
    logical size and scale of the window, and the banner strip with the
    processor's log text at the end of every frame. On a display that cannot
    make an OpenGL 3.2 core context no context is attached, and the window
    draws the same with JUCE's graphics (drawsWithOpenGL(), paintBanner()).

    A window derived from it is made as brimwork_attached<Window> (its own
    constructors protected), which attaches it once built and detaches it
    before it is destroyed, and follows this protocol:
    - constructor: its members, addParameterListener() per parameter;
    - windowAttached(): what it does once its context and timer run;
    - newOpenGLContextCreated(): createShader(), loadTexture(), addTextRenderer(), then contextCreated();
    - renderOpenGL(): beginFrame(), bind the quad (bindQuad()), its drawing, endFrame();
    - timerCallback(): its own work, then update();
    - without OpenGL, paint(): its drawing, then paintBanner(); its ticks
      repaint what changed;
    - openGLContextClosing(): contextClosing() only.
*/
class brimwork_gui : public juce::OpenGLRenderer,
                     public juce::AudioProcessorValueTreeState::Listener,
                     public juce::Timer
{
public:
    /** Timer period: about 30 frames per second. */
    static constexpr int tickMilliseconds = 33;
    /** Height of the banner strip in pixels at the default scale. */
    static constexpr float bannerPixels = 21.0f;
    /** Columns of one period of the banner caption. */
    static constexpr float captionPeriod = 426.0f;
    /** Banner scroll per tick, in caption periods. */
    static constexpr float bannerStep = 0.0005f;

    /** Whether window changes hold the render thread (brimwork_render_gate):
        on Windows, where moving a context's window while the render thread
        makes the context current deadlocked (Wine). Elsewhere the window
        system's own lock orders the two (JUCE takes the X display lock for
        both), and a hold would only stop the render thread JUCE 7.0.5 shares
        between every window of the process, each window change a wait of the
        host's message thread for every other window's frame. */
#if JUCE_WINDOWS
    static constexpr bool windowChangesHoldRender = true;
#else
    static constexpr bool windowChangesHoldRender = false;
#endif
    /** Ticks between two questions whether a window on screen can still be
        seen (about half a second); a hidden window asks every tick, so that
        it draws again as soon as it is shown. */
    static constexpr int visibilityCheckTicks = 15;

    /** Message thread. */
    brimwork_gui (juce::Component* owner, brimwork_dsp* dsp, int width, int height, float defaultScale, bool showBanner);
    ~brimwork_gui() override;

    //==============================================================================
    /** False when the display cannot make an OpenGL 3.2 core context: the
        window then has no context, and its owner paints it with JUCE's
        graphics (paint(), ending with paintBanner()). Known after attach();
        any thread. */
    bool drawsWithOpenGL() const noexcept { return withOpenGL; }
    /** The banner strip and the log text as endFrame() draws them, painted
        with JUCE's graphics: the end of the owner's paint() in a window
        without OpenGL. Message thread. */
    void paintBanner (juce::Graphics&);
    /** Device pixels per logical pixel of the owner's last paint() (1 before it). Message thread. */
    float paintedScale() const noexcept { return paintScale; }
    /** Removes the listeners, stops the timer and detaches the context. JUCE
        7.0.5 closes the context inside this call, on this thread: it waits
        for the shared render thread's current pass over every context, then
        makes this one current here and calls openGLContextClosing. Done by
        brimwork_attached's destructor, first; earlier calls are allowed
        (the window then stays still), later ones do nothing. Message thread. */
    void detach();
    /** Follows a parameter of the processor from attach() on: the window's
        constructor names them. Message thread. */
    void addParameterListener (const juce::String& id);

    /** A shader program from two GLSL stages, registered for release: the
        one kept for these sources where the windows' contexts share objects
        (brimwork_context_share: compiled once per process), else compiled
        and linked here (and then kept, where shared). A stage that fails to
        compile is reported to the user, and such a program is never kept.
        Render thread. */
    std::shared_ptr<brimwork_program> createShader (const juce::String& vertexSource, const juce::String& fragmentSource);
    /** Decodes an embedded PNG (through JUCE's image cache) into `texture`
        with the given filters and wraps, and registers it for release. Bytes
        that do not decode leave the texture empty. Render thread. */
    void loadTexture (juce::OpenGLTexture& texture, const void* bytes, int numBytes, GLint minFilter, GLint magFilter, GLint wrapS, GLint wrapT);
    /** The same from a decoded picture (an invalid one leaves the texture
        empty). The texels are those juce::OpenGLTexture::loadImage makes,
        uploaded a strip at a time instead of from a flipped copy of the whole
        picture. Render thread. */
    void loadTexture (juce::OpenGLTexture& texture, const juce::Image& image, GLint minFilter, GLint magFilter, GLint wrapS, GLint wrapT);
    /** A texture of a picture that every window of the process draws from,
        made from `picture()` (with the given filters and wraps) only when
        none is kept for `key` (the picture's embedded bytes): once per
        process where the windows' contexts share objects
        (brimwork_context_share), else once per context and released with
        it. Invalid when the picture is. Render thread. */
    brimwork_context_share::Texture sharedTexture (const void* key, const std::function<juce::Image()>& picture, GLint minFilter, GLint magFilter, GLint wrapS, GLint wrapT);
    /** Whether sharedTexture (key, ...) needs no picture: a texture of it is
        kept for every window. Any thread. */
    bool hasSharedTexture (const void* key) const { return share.find (key).isValid(); }
    /** Registers an offscreen layer, made now and released with the context.
        Render thread. */
    void addLayer (brimwork_layer& layer);
    /** Initialises a text renderer for this window and registers it. Render thread. */
    void addTextRenderer (brimwork_text& renderer);

    /** New logical size at scale 1 (without the banner strip), applied at the
        next update(); the same size again sets back, at once, bounds that
        something else changed. Message thread. */
    void setLogicalSize (int newWidth, int newHeight);
    /** Once per tick: applies a pending resize, scrolls the banner, asks for a
        frame while the window can be seen (a window its host hid or the user
        minimised draws nothing). Message thread. */
    void update();
    /** First step of every frame: follows the display's pixel density. Render thread. */
    void beginFrame();
    /** Binds the unit quad and uploads its 32 bytes; once per frame, before the
        first draw. Render thread. */
    void bindQuad();
    /** Last step of every frame: the banner strip, then the log text; no
        program left in use. Render thread. */
    void endFrame();
    /** Last step of newOpenGLContextCreated. Render thread. */
    void contextCreated();
    /** The whole of openGLContextClosing: releases every registered resource
        and empties the registries. On the thread that detaches the context
        (JUCE 7.0.5: the message thread, in detach() or when the window is
        hidden or leaves the desktop), with the context current. */
    void contextClosing();

    /** The owner's bounds for the current logical size and window scale. */
    juce::Rectangle<int> boundsForLogicalSize() const noexcept;

    /** Runs `change`, a move or resize of the owner (or of another window
        this one places), with this window's render thread held still inside
        a frame (brimwork_render_gate). Message thread. */
    void whileRenderHeld (const std::function<void()>& change);
    /** Holds the render thread still until the message now being handled is
        done: for size changes that come from outside (a host, the window
        manager), whose surface move follows in the same call. Message thread. */
    void holdRenderThroughThisMessage();

    //==============================================================================
    /** The window scale attach() took. Message thread; any thread after attach(). */
    float getWindowScale() const noexcept { return windowScale; }
    /** Device pixels per logical pixel of the last frame (beginFrame) or,
        without OpenGL, the last paint (paintBanner); negative before either.
        Any thread. */
    float getRenderScale() const noexcept { return renderScale.load(); }
    /** The logical size at scale 1 (without the banner strip): the last
        setLogicalSize() or size taken. Any thread. */
    int getLogicalWidth() const noexcept { return width.load(); }
    int getLogicalHeight() const noexcept { return height.load(); }
    /** Whether a new logical size or rendering scale waits for the next update(). Any thread. */
    bool isResizePending() const noexcept { return resizePending.load(); }
    /** The owner's size as the render thread may read it (from the last
        update() or size change). Any thread. */
    int getOwnerWidth() const noexcept { return ownerWidth.load(); }
    int getOwnerHeight() const noexcept { return ownerHeight.load(); }
    /** The banner strip's share of the owner's height. Any thread. */
    float getBannerFraction() const noexcept { return bannerFraction.load(); }
    /** The caption's scroll, in caption periods from 0 to 1. Any thread. */
    float getBannerPosition() const noexcept { return bannerPosition.load(); }
    /** Puts the caption at a scroll position; the ticks go on from there. Message thread. */
    void setBannerPosition (float position) noexcept { bannerPosition = position; }
    /** The log text's renderer. Its targets are set only by this class. Any thread. */
    const brimwork_text& getLogText() const noexcept { return text; }
    /** Whether the windows' contexts share objects (brimwork_context_share). Any thread. */
    bool sharesObjects() const { return share.nativeContext() != nullptr; }
    /** Window changes that have held the render thread (brimwork_render_gate). Any thread. */
    int heldWindowChanges() const noexcept { return renderGate.heldChanges(); }

    /** What the context's registries hold: every object registered since the
        context was made, released and forgotten when it closes. Render
        thread, or the message thread while no context is attached. */
    struct Registered
    {
        size_t programs = 0, textures = 0, textRenderers = 0;
        GLuint quadBuffer = 0, bannerTexture = 0, bannerProgram = 0;
    };
    Registered registered() const;

protected:
    /** Called right after attach(), by brimwork_attached: what the window
        does once its context and timer run (its first size, ...). Message
        thread. */
    virtual void windowAttached() {}

    /** The window's context (not attached without OpenGL). */
    juce::OpenGLContext& openGLContext() noexcept { return context; }
    const juce::OpenGLContext& openGLContext() const noexcept { return context; }
    /** Follows a size the owner was given from outside (a host, the window
        manager): the owner's size for the render thread, the banner strip's
        share of it and the text renderers' targets. From the owner's
        resized(). Message thread. */
    void followOwnerSize();
    /** Takes the owner's present size for the logical size, without a
        resize of its own. Message thread. */
    void takeLogicalSize (int newWidth, int newHeight) noexcept;
    /** The banner strip's height in the owner's pixels. */
    float bannerStripHeight() const noexcept;

private:
    template <typename>
    friend class brimwork_attached;

    //==============================================================================
    // Fixed at construction; any thread reads them.
    const bool showBanner;
    const float defaultScale;
    brimwork_dsp* const dsp;
    juce::Component* const owner;
    const std::array<float, 8> quad { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f };

    // The process's share group, the context and the log text renderer:
    // declared before every GL object below, so they go last (the group after
    // the context).
    brimwork_context_share share;
    brimwork_text text { brimwork_text::Font::builtIn };
    juce::OpenGLContext context;

    // Shared between the message thread (writes, unless noted) and the render
    // thread (reads) as relaxed atomics.
    brimwork::Relaxed<int> width;
    brimwork::Relaxed<int> height;
    brimwork::Relaxed<float> renderScale { -10.0f }; // written by the render thread (beginFrame), without OpenGL by paintBanner
    brimwork::Relaxed<bool> resizePending { false }; // set by both threads, cleared by update()
    brimwork::Relaxed<float> bannerFraction { 0.0f };
    brimwork::Relaxed<float> bannerPosition { 0.0f };
    /** The owner's logical size as the render thread may read it. */
    brimwork::Relaxed<int> ownerWidth { 0 };
    brimwork::Relaxed<int> ownerHeight { 0 };

    // Message thread. windowScale and withOpenGL are written by attach()
    // before the render thread starts, and only read afterwards.
    float windowScale = 1.0f;
    bool withOpenGL = true;
    std::vector<juce::String> parameterIds;

    // Render thread: made at context creation, released at closing.
    GLuint quadBuffer = 0;
    std::vector<juce::OpenGLTexture*> textures;
    std::vector<GLuint> ownTextures; // sharedTexture's, where nothing is shared
    std::vector<brimwork_layer*> layers;
    std::vector<std::shared_ptr<brimwork_program>> shaders;
    juce::OpenGLTexture bannerTexture;
    std::shared_ptr<brimwork_program> bannerShader;

    /** Held by the message thread around window changes, passed by the
        render thread at the start of every frame. */
    brimwork_render_gate renderGate;
    bool renderHeldForMessage = false; // message thread
    /** Lives as long as this object: messages posted for it check it. */
    const std::shared_ptr<int> lifetime = std::make_shared<int>();

    /** The render thread registers text renderers (context creation) while the
        message thread sizes them (update): the one lock between the two. */
    mutable std::mutex textRenderersLock;
    std::vector<brimwork_text*> textRenderers; // guarded by textRenderersLock

    /** Takes the window scale, sizes the owner, attaches the context (when
        the display can make an OpenGL 3.2 core context: brimwork_gl_probe),
        starts the timer. Message thread. */
    void attach();
    bool detached = false;

    /** Whether the window could be seen when last asked, and the ticks until
        it is asked again. Message thread. */
    bool canBeSeen = true;
    int ticksToVisibilityCheck = 0;

    /** renderGate.hold() when the render thread is drawing this window. */
    void holdRender();
    void applyBounds();
    /** Sizes every text renderer for the owner's size. Message thread. */
    void updateTextRenderers();
    /** One renderer's targets for the owner's size; with textRenderersLock held. */
    void target (brimwork_text& renderer) const;
    void drawBanner();

    // Without OpenGL (message thread): what paintBanner() painted last.
    /** The caption's scroll in device pixels. */
    int captionOffset() const noexcept;
    /** Repaints the strip when its caption has moved by a device pixel, and
        the whole window when the log text changed (update()). */
    void repaintChangedBanner();
    float paintScale = 1.0f;
    juce::Image softwareCaption, softwareGlyphs;
    float softwareCaptionDpi = 0.0f;
    int paintedCaptionOffset = -1;
    juce::String paintedLog;

    JUCE_DECLARE_NON_COPYABLE (brimwork_gui)
};
