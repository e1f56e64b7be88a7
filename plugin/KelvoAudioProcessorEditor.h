#pragma once

#include "KelvoAudioProcessor.h"
#include "MeterBallistics.h"
#include "MeterNeedleFootprint.h"
#include "MeterRaster.h"
#include "MeterSoftwareFrame.h"
#include "ParameterMirror.h"
#include "brimwork_gui.h"
#include "brimwork_window_surface.h"

#include <array>

/** The meter window: one needle meter, or two side by side in stereo, drawn
    with OpenGL above the banner strip. Runs the ballistics on its 33 ms timer,
    follows the mono/stereo transition with its width, keeps the live copy of
    the parameters and opens, places and restores the settings window.

    Message thread except the OpenGL callbacks (render thread) and
    parameterChanged (whichever thread changed the parameter).
*/
class KelvoAudioProcessorEditor : public juce::AudioProcessorEditor,
                                  public brimwork_gui
{
public:
    /** Height of the banner strip below the meters, pixels at scale 1. */
    static constexpr int bannerHeight = 21;
    /** Width over height of one meter face. */
    static constexpr float faceAspect = MeterNeedleFootprint::faceAspect;
    /** Smallest and largest window. */
    static constexpr int minimumSize = 200, maximumWidth = 1920, maximumHeight = 1080;
    /** Ticks (1.5 s) after the window last set a size of its own (opening,
        each step of the stereo transition) during which any other size is
        taken for a late answer of the window manager or the host: not
        stored, and put right at the next tick. A window manager under load
        answers a resize with the sizes of earlier steps, which the resize
        constraint would turn into a new height. */
    static constexpr int ownSizeTicks = 45;
    /** Ticks running that the window may have one and the same size other
        than the one it asked for before that size is taken for the host's
        own (a host that does not shrink its plug-in windows, or gives them a
        minimum width): the window then keeps it, with the meters drawn at
        their proportions within it, instead of asking again every tick. */
    static constexpr int refusedSizeTicks = 5;

    ~KelvoAudioProcessorEditor() override;

    void mouseDown (const juce::MouseEvent&) override;
    /** Only without OpenGL: the meters drawn on the CPU, the banner strip
        and the log text (with OpenGL the context draws everything). */
    void paint (juce::Graphics& g) override;
    /** The whole window as paint() shows it without OpenGL. Message thread. */
    void paintSoftware (juce::Graphics& g);
    void resized() override;

    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback() override;

    /** Opens the settings window when none is open, else closes it. Message thread. */
    void toggleSettingsWindow();
    /** Deletes the open settings window, if any, and forgets it. Message thread. */
    void closeSettingsWindow();

    /** "-18dB" for -18. */
    static juce::String nominalText (float value);

    /** Meter-area width for a height and a transition value, as the window
        sizes itself (nearest pixel). */
    static int meterWidth (int meterHeight, float morph) noexcept;

    /** The meter-area height nearest to `meterHeight` whose window fits the
        resize limits at a window scale: the window between minimumSize and
        maximumHeight tall, and one meter at least minimumSize wide. */
    static int boundedMeterHeight (int meterHeight, float scale) noexcept;

    /** The meters as a display without OpenGL shows them, drawn on the CPU
        for the present values in a viewport of that size at `scale` device
        pixels per logical pixel; what changed since the last call (nothing
        while the atlas is still decoding). Message thread. */
    const juce::RectangleList<int>& drawSoftwareMeters (int deviceWidth, int deviceHeight, float scale);
    /** The picture drawSoftwareMeters() last drew (invalid before). Message thread. */
    const juce::Image& softwareMeters() const;

    /** Whether this window's context will need the atlas decoded: not when
        the process has found its needle footprint and keeps a texture of it
        for every window. Message thread. */
    bool atlasNeedsDecoding() const;

    MeterBallistics ballistics;
    bool constructing = true;
    std::array<ParameterMirror, Preset::maxValues> parameterMirrors;
    int numParameterMirrors = Preset::maxValues;
    KelvoAudioProcessor* const processor;
    std::shared_ptr<brimwork_program> meterShader;
    brimwork_context_share::Texture meterTexture; // render thread: the atlas, shared by the process's meter windows
    bool placeSettingsPending = false;
    bool restoreSettingsPending = true;
    int ownSizeTicksLeft = ownSizeTicks; // message thread: see ownSizeTicks

    /** On: the faces are drawn (into the window) only when they change and
        kept in a layer, which every other frame restores before shading only
        where the needles reach; a frame whose needles stand still is the
        last frame again, kept whole. Off: every frame shades every pixel
        with the meter program. Both give the same pixels; off is the
        reference the tests compare with. Any thread. */
    brimwork::Relaxed<bool> cacheFace { true };
    /** Frames of this window drawn over a kept layer (tests). Render thread;
        read on any thread. */
    brimwork::Relaxed<int> framesOverLayers { 0 };

    /** Where the meters are drawn in a viewport (device pixels, lower left
        origin) whose lowest `banner` share is the banner strip. */
    struct MeterArea
    {
        int x = 0, y = 0, width = 0, height = 0;
        /** The banner strip's share of `height` as the meter program takes
            it: the window's when the meters fill the viewport, none when
            they stand in a surround above the strip. */
        float banner = 0.0f;
        /** The meters fill the viewport. */
        bool whole = true;
        bool operator== (const MeterArea&) const noexcept;
    };

    /** The meters' place in a width x height viewport at a transition value:
        the whole viewport above the strip when it has the meters'
        proportions (within `proportionSlack` device pixels per unit of
        scale: the window's sizes are whole pixels), else the largest area
        of their proportions, centred above the strip, the rest of the
        viewport the dark surround. Any thread. */
    static MeterArea meterArea (float morph, float banner, int width, int height, float scale) noexcept;
    /** Device pixels per unit of rendering scale that the viewport's width
        may differ from the meters' proportions and still be filled: the
        rounding of the window's logical size, the strip's height and the
        viewport (about a pixel each). */
    static constexpr float proportionSlack = 2.0f;

protected:
    /** Made as brimwork_attached<KelvoAudioProcessorEditor> (the processor's createEditor()). */
    KelvoAudioProcessorEditor (KelvoAudioProcessor& processor, Preset current, const ParameterInfo* infos);
    /** Sizes the window: its stored height within the limits, the width of the transition's value. */
    void windowAttached() override;

private:
    /** The needle footprint of the process's atlas: found from `decoded()`
        by the first window that asks, copied by every other. Any thread. */
    static MeterNeedleFootprint processFootprint (const std::function<juce::Image()>& decoded);
    /** Without OpenGL: the CPU drawing once the atlas is decoded; false until then. Message thread. */
    bool prepareSoftwareMeters();
    /** Without OpenGL, each tick: the meters brought to the present values
        and what changed repainted. Message thread. */
    void repaintSoftwareChanges();
    std::unique_ptr<MeterSoftwareFrame> softwareFrame; // message thread

    /** Everything one frame of the meters depends on, taken once per frame. */
    struct MeterValues
    {
        std::array<float, 2> rotation, peak;
        float morph, stereoinv, banner;
        bool twoMeters;
        MeterArea area;
    };
    /** What the faces in the layer were drawn for. */
    struct FaceKey
    {
        int width = 0, height = 0, firstMeterEnd = 0;
        float banner = 0.0f, morph = 0.0f;
        std::array<float, 2> peak { 0.0f, 0.0f };
        MeterArea area;
        /** The part of the viewport the window's surface covered: what was kept. */
        juce::Rectangle<int> surface;
        bool operator== (const FaceKey&) const noexcept;
    };
    using Areas = std::vector<juce::Rectangle<int>>;

    void setAspectRatio (float morph, float meterAreaWidth);
    /** Takes the window's present size for its logical size, and stores its
        meter height when the size has the meters' proportions (a size of
        other proportions is a host's, never the user's choice of height).
        Message thread. */
    void takePresentSize();

    /** Keeps the largest size the window has asked for. */
    void noteOwnSize();
    /** When the window has settled after sizes of its own, and every
        hostAreaCheckTicks after: a plug-in window left smaller than the
        host's window it sits in (a host that does not shrink, or gives a
        minimum width, without telling the plug-in) takes the host's size, up
        to the largest it has asked for itself, and draws the meters at their
        proportions within it. Message thread. */
    void fillHostArea();
    /** Ticks between two looks at the host's window once settled (half a second). */
    static constexpr int hostAreaCheckTicks = 15;
    int ticksToHostAreaCheck = hostAreaCheckTicks; // message thread
    juce::Point<int> largestOwnSize; // message thread

    /** The size other than its own the window had at the last ticks, and for
        how many ticks running (see refusedSizeTicks). Message thread. */
    juce::Point<int> refusedSize;
    int refusedTicks = 0;

    // Render thread.
    MeterValues currentMeterValues() const noexcept;
    /** Right end (device pixels) of what the first meter of a pair draws,
        at `scale` device pixels per logical pixel. */
    int firstMeterEnd (const MeterValues&, float scale) const noexcept;
    /** The meter program's uniforms for the first and the second meter in a
        viewport of that size. */
    static std::array<MeterRaster::Uniforms, 2> meterUniforms (const MeterValues&, int viewportWidth, int viewportHeight) noexcept;
    /** Clears the viewport to the surround when the meters do not fill it. */
    void clearSurround (const MeterValues&) const noexcept;
    /** The meter quads; each meter within its areas when given, else as a
        whole (the first of a pair up to firstMeterEnd). */
    void drawMeterQuads (const MeterValues&, const Areas* firstAreas, const Areas* secondAreas);
    /** The layer's faces with the needles shaded over them, or the last such
        frame kept again while nothing in it changed (a frame is kept when its
        needles stand where they stood in the frame before); false (nothing
        drawn) when there is no layer. */
    bool drawNeedlesOverFaces (const MeterValues&);

    /** The faces alone, and the faces with the needles as last kept. */
    brimwork_layer faceLayer, frameLayer;
    /** What of the viewport the window's surface covers. */
    brimwork_window_surface windowSurface;
    FaceKey faceKey;
    /** The needles' angles in frameLayer, and in the last frame drawn. */
    std::array<float, 2> frameRotation { 0.0f, 0.0f }, lastRotation { 0.0f, 0.0f };
    bool faceDrawn = false, frameDrawn = false, firstFrameDrawn = false;
    /** A frame of this context has been restored from faceLayer, from frameLayer. */
    bool faceRestored = false, frameRestored = false;
    /** Times freed memory was given back in this context: after the second
        frame, then after the first frame restored from each layer. */
    int memoryReturns = 0;
    MeterNeedleFootprint needleFootprint;
    std::array<Areas, 2> needleAreas;

    /** Set when "nominal" changed off the message thread: the next tick redoes the text. */
    brimwork::Relaxed<bool> nominalTextPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KelvoAudioProcessorEditor)
};
