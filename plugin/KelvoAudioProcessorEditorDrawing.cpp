// The meter window's OpenGL side: the meter program, the atlas, and one or
// two meter quads per frame; their faces, and the whole frame while the
// needles stand still, kept in layers between frames.

#include "KelvoAudioProcessorEditor.h"
#include "KelvoMeterShaders.h"
#include "brimwork_platform.h"
#include "brimwork_quad_attribute.h"

#include <BinaryData.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

using namespace juce::gl;

namespace
{
// Needle swing in radians over the scale: single meter, the left meter of a
// pair (1.47 - 0.025), and the right meter of a pair.
constexpr float singleSwing = 1.47f, leftSwingReduction = 0.025f, pairSwing = 1.445f;
// Below this transition value only one meter is drawn.
constexpr double secondMeterFrom = 0.001;
// A needle turned half a turn points down from its pivot, below the face:
// the program then draws the bare face (no needle, no shadow) everywhere.
constexpr float needleOffTheFace = juce::MathConstants<float>::pi;
// Columns either side of where the first meter of a pair ends, which the
// second meter's pass covers again in the rows the first meter's needle
// passes reach: there the rasteriser decides per pixel centre which meter a
// pixel shows, as it did for the faces.
constexpr int meterSeamColumns = 2;

// The surround a window of other proportions shows around the meters: the
// banner strip's dark.
constexpr float surroundGrey = 0.0f;

/** The needle's footprint in the meter atlas, found once per process: the
    atlas is compiled in. */
struct FoundFootprint
{
    std::mutex lock;
    std::optional<MeterNeedleFootprint> footprint; // guarded by lock
};

FoundFootprint& foundFootprint()
{
    static FoundFootprint found;
    return found;
}

} // namespace

MeterNeedleFootprint KelvoAudioProcessorEditor::processFootprint (const std::function<juce::Image()>& decoded)
{
    // A copy has working rows of its own.
    auto& found = foundFootprint();
    const std::lock_guard<std::mutex> guard (found.lock);

    if (! found.footprint.has_value())
        found.footprint = MeterNeedleFootprint::fromAtlas (decoded());

    return *found.footprint;
}

bool KelvoAudioProcessorEditor::FaceKey::operator== (const FaceKey& other) const noexcept
{
    // Exact comparisons: any change of a value redraws the faces (a value
    // that is not a number never matches, and redraws every frame).
    return width == other.width && height == other.height && firstMeterEnd == other.firstMeterEnd
           && banner == other.banner && morph == other.morph && peak == other.peak && surface == other.surface
           && area == other.area;
}

bool KelvoAudioProcessorEditor::MeterArea::operator== (const MeterArea& other) const noexcept
{
    return x == other.x && y == other.y && width == other.width && height == other.height && banner == other.banner
           && whole == other.whole;
}

KelvoAudioProcessorEditor::MeterArea KelvoAudioProcessorEditor::meterArea (float morph, float banner, int width, int height, float scale) noexcept
{
    const float proportion = (1.0f + std::clamp (morph, 0.0f, 1.0f)) * faceAspect;
    const auto strip = static_cast<int> (std::round (banner * static_cast<float> (height)));
    const int above = height - strip;

    MeterArea area { 0, 0, width, height, banner, true };

    if (width <= 0 || above <= 0
        || std::abs (static_cast<float> (width) - proportion * static_cast<float> (above)) <= proportionSlack * std::max (1.0f, scale))
        return area;

    area.whole = false;
    area.banner = 0.0f;

    if (static_cast<float> (width) > proportion * static_cast<float> (above))
    {
        // Wider than the meters: their full height, surround left and right.
        area.height = above;
        area.width = std::min (width, static_cast<int> (std::round (proportion * static_cast<float> (above))));
        area.x = (width - area.width) / 2;
        area.y = strip;
    }
    else
    {
        // Taller: the full width, surround above and below.
        area.width = width;
        area.height = std::max (1, std::min (above, static_cast<int> (std::round (static_cast<float> (width) / proportion))));
        area.x = 0;
        area.y = strip + (above - area.height) / 2;
    }

    return area;
}

bool KelvoAudioProcessorEditor::atlasNeedsDecoding() const
{
    auto& found = foundFootprint();
    const std::lock_guard<std::mutex> guard (found.lock);
    return ! found.footprint.has_value() || ! hasSharedTexture (BinaryData::map_png);
}

void KelvoAudioProcessorEditor::newOpenGLContextCreated()
{
    // The programs compile while the atlas may still be decoding.
    meterShader = createShader (KelvoMeterShaders::vertex, KelvoMeterShaders::fragment);
    contextCreated();
    addLayer (faceLayer);
    addLayer (frameLayer);
    windowSurface.reset();
    faceDrawn = frameDrawn = firstFrameDrawn = faceRestored = frameRestored = false;
    memoryReturns = 0;

    for (auto& areas : needleAreas)
        areas.reserve (MeterNeedleFootprint::maximumRectangles + 1);

    // The atlas is decoded only when this process has neither its footprint
    // nor a texture of it every window can draw from.
    juce::Image atlas;
    const auto decoded = [this, &atlas]
    {
        if (! atlas.isValid())
            atlas = processor->meterAtlas.take();

        return atlas;
    };
    needleFootprint = processFootprint (decoded);
    meterTexture = sharedTexture (BinaryData::map_png, decoded, GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE);
}

void KelvoAudioProcessorEditor::openGLContextClosing()
{
    contextClosing();
}

void KelvoAudioProcessorEditor::renderOpenGL()
{
    beginFrame();
    glDisable (GL_BLEND);
    glDisable (GL_DEPTH_TEST);
    bindQuad();

    if (meterShader != nullptr && meterTexture.isValid())
    {
        auto values = currentMeterValues();
        GLint viewport[4] = {};
        glGetIntegerv (GL_VIEWPORT, viewport);
        values.area = meterArea (values.morph, values.banner, viewport[2], viewport[3], static_cast<float> (openGLContext().getRenderingScale()));

        // The first frame of a context is shaded directly: keeping faces
        // would first have the driver build its copying, and the window
        // would open later.
        if (! (cacheFace.load() && firstFrameDrawn && drawNeedlesOverFaces (values)))
        {
            clearSurround (values);
            drawMeterQuads (values, nullptr, nullptr);
        }

        // Freed memory goes back to the system after the second frame (the
        // decode's buffers, and what the driver used compiling the programs
        // for the first frame; not before the first frame, which the window
        // would wait for), and again after the first frame restored from
        // each layer (what the driver used for the layers' first copies).
        // Only the application's own heap: a plug-in leaves its host's alone
        // (giving memory back holds the allocator's locks over the whole
        // heap, which in a large host takes long and stalls its threads).
        const int returnsDue = firstFrameDrawn ? 1 + (faceRestored ? 1 : 0) + (frameRestored ? 1 : 0) : 0;

        if (memoryReturns < returnsDue)
        {
            if (processor->wrapperType == juce::AudioProcessor::wrapperType_Standalone)
                brimwork::returnFreedMemory();

            memoryReturns = returnsDue;
        }

        firstFrameDrawn = true;
    }

    endFrame();
}

KelvoAudioProcessorEditor::MeterValues KelvoAudioProcessorEditor::currentMeterValues() const noexcept
{
    MeterValues v {};
    v.morph = ballistics.morph;
    v.stereoinv = 2.0f - 1.0f / (0.5f * v.morph + 0.5f);
    v.banner = getBannerFraction();
    v.rotation = { (singleSwing - leftSwingReduction * v.morph) * (ballistics.needle[0].load() - 0.5f),
                   (ballistics.needle[1].load() - 0.5f) * pairSwing };
    v.peak = { ballistics.lamp[0].load(), ballistics.lamp[1].load() };
    v.twoMeters = static_cast<double> (v.morph) > secondMeterFrom;
    return v;
}

int KelvoAudioProcessorEditor::firstMeterEnd (const MeterValues& v, float scale) const noexcept
{
    // The second meter's quad covers everything right of where the first
    // meter ends (device x 1 - stereoinv) and is drawn over it: the first
    // leaves those pixels to it rather than shading them twice. Pixels whose
    // centres lie left of the edge are the first quad's alone.
    const auto deviceWidth = v.area.whole ? static_cast<float> (getOwnerWidth()) * scale
                                          : static_cast<float> (v.area.width);
    const float edge = static_cast<float> (v.area.x) + (2.0f - v.stereoinv) * 0.5f * deviceWidth;
    return static_cast<int> (std::ceil (edge));
}

void KelvoAudioProcessorEditor::clearSurround (const MeterValues& v) const noexcept
{
    if (v.area.whole)
        return;

    glClearColor (surroundGrey, surroundGrey, surroundGrey, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);
}

std::array<MeterRaster::Uniforms, 2> KelvoAudioProcessorEditor::meterUniforms (const MeterValues& v, int viewportWidth, int viewportHeight) noexcept
{
    MeterRaster::Uniforms first;
    first.banner = v.area.banner;

    // The meters' area within the viewport, as a scale and an offset of the
    // program's positions (exactly none when they fill it).
    const auto& a = v.area;

    if (! a.whole && viewportWidth > 0 && viewportHeight > 0)
    {
        const auto w = static_cast<float> (viewportWidth), h = static_cast<float> (viewportHeight);
        first.placeX = static_cast<float> (a.width) / w;
        first.placeY = static_cast<float> (a.height) / h;
        first.placeZ = (static_cast<float> (a.x) + 0.5f * static_cast<float> (a.width)) / w * 2.0f - 1.0f;
        first.placeW = (static_cast<float> (a.y) + 0.5f * static_cast<float> (a.height)) / h * 2.0f - 1.0f;
    }

    first.rotation = v.rotation[0];
    first.peak = v.peak[0];
    first.right = 0.0f;
    first.stereo = v.morph;
    first.stereoinv = v.stereoinv;

    // The second keeps the first's other values.
    auto second = first;
    second.rotation = v.rotation[1];
    second.peak = v.peak[1];
    second.right = 1.0f;
    return { first, second };
}

void KelvoAudioProcessorEditor::drawMeterQuads (const MeterValues& v, const Areas* firstAreas, const Areas* secondAreas)
{
    meterShader->use();
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, meterTexture.id);

    const auto program = meterShader->getProgramID();
    const auto uniform = [program] (const char* name)
    { return glGetUniformLocation (program, name); };

    GLint viewport[4] = {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    const auto uniforms = meterUniforms (v, viewport[2], viewport[3]);
    const auto set = [&uniform] (const MeterRaster::Uniforms& u)
    {
        glUniform1f (uniform ("banner"), u.banner);
        glUniform4f (uniform ("place"), u.placeX, u.placeY, u.placeZ, u.placeW);
        glUniform1f (uniform ("rotation"), u.rotation);
        glUniform1f (uniform ("peak"), u.peak);
        glUniform1f (uniform ("right"), u.right);
        glUniform1f (uniform ("stereo"), u.stereo);
        glUniform1f (uniform ("stereoinv"), u.stereoinv);
    };

    glUniform1i (uniform ("kelvotex"), 0);
    set (uniforms[0]);
    glUniform2f (uniform ("size"),
                 static_cast<float> (MeterNeedleFootprint::cellWidth) / static_cast<float> (meterTexture.width),
                 static_cast<float> (MeterNeedleFootprint::cellHeight) / static_cast<float> (meterTexture.height));

    const brimwork::QuadAttribute aPos (program, "aPos");

    if (! aPos.isValid())
        return;

    const auto drawWithin = [&aPos] (const Areas& areas)
    {
        glEnable (GL_SCISSOR_TEST);

        for (const auto& area : areas)
        {
            glScissor (area.getX(), area.getY(), area.getWidth(), area.getHeight());
            aPos.draw();
        }

        glDisable (GL_SCISSOR_TEST);
    };

    if (firstAreas != nullptr)
    {
        drawWithin (*firstAreas);
    }
    else if (v.twoMeters)
    {
        const auto deviceHeight = static_cast<float> (getOwnerHeight()) * static_cast<float> (openGLContext().getRenderingScale());
        glEnable (GL_SCISSOR_TEST);
        glScissor (0, 0, firstMeterEnd (v, static_cast<float> (openGLContext().getRenderingScale())), static_cast<GLsizei> (std::ceil (deviceHeight)));
        aPos.draw();
        glDisable (GL_SCISSOR_TEST);
    }
    else
    {
        aPos.draw();
    }

    if (v.twoMeters)
    {
        set (uniforms[1]);

        if (secondAreas != nullptr)
            drawWithin (*secondAreas);
        else
            aPos.draw();
    }
}

bool KelvoAudioProcessorEditor::drawNeedlesOverFaces (const MeterValues& v)
{
    GLint viewport[4] = {};
    glGetIntegerv (GL_VIEWPORT, viewport);
    const int w = viewport[2], h = viewport[3];

    if (! (faceLayer.prepare (w, h) && frameLayer.prepare (w, h)))
        return false;

    const int end = v.twoMeters ? firstMeterEnd (v, static_cast<float> (openGLContext().getRenderingScale())) : w;
    FaceKey key;
    key.width = w;
    key.height = h;
    key.firstMeterEnd = end;
    key.banner = v.banner;
    key.morph = v.twoMeters ? v.morph : 0.0f;
    key.peak = { MeterRaster::faceLamp (v.peak[0]), v.twoMeters ? MeterRaster::faceLamp (v.peak[1]) : 0.0f };
    key.area = v.area;

    // The angles the frame shows: a single meter has no second needle.
    const std::array<float, 2> needles { v.rotation[0], v.twoMeters ? v.rotation[1] : 0.0f };

    // The part of the viewport the window's surface covers: a surface that
    // grows to the viewport later gets its faces drawn again then.
    key.surface = windowSurface.within (w, h, openGLContext().getRenderingScale());

    if (! faceDrawn || ! (key == faceKey))
    {
        // Until the window has its size, frames are shaded whole.
        if (key.surface.isEmpty())
            return false;

        // The faces alone, drawn where the frame is and kept.
        auto faces = v;
        faces.rotation = { needleOffTheFace, needleOffTheFace };
        clearSurround (faces);
        drawMeterQuads (faces, nullptr, nullptr);
        faceLayer.store (key.surface);
        faceKey = key;
        faceDrawn = true;
        frameDrawn = false;
    }
    else if (frameDrawn && needles == frameRotation)
    {
        // Still needles (exact: an angle that is not a number never matches).
        frameLayer.restore (faceKey.surface);
        frameRestored = true;
        framesOverLayers = framesOverLayers.load() + 1;
        lastRotation = needles;
        return true;
    }
    else
    {
        faceLayer.restore (faceKey.surface);
        faceRestored = true;
        framesOverLayers = framesOverLayers.load() + 1;
    }

    const juce::Rectangle<int> surface (0, 0, w, h);
    using Placement = MeterNeedleFootprint::Placement;
    const auto placed = [&v] (bool second, float rotation)
    {
        auto p = Placement::forMeter (second, v.morph, v.stereoinv, v.area.banner, rotation, v.area.width, v.area.height);
        p.x0 += static_cast<float> (v.area.x);
        p.y0 += static_cast<float> (v.area.y);
        return p;
    };
    needleFootprint.cover (placed (false, v.rotation[0]), surface.withRight (std::min (end, w)), needleAreas[0]);

    if (v.twoMeters)
    {
        needleFootprint.cover (placed (true, v.rotation[1]), surface, needleAreas[1]);
        // The seam, in the rows where the first meter's passes reach it.
        int seamBottom = h, seamTop = 0;

        for (const auto& area : needleAreas[0])
            if (area.getRight() > end - meterSeamColumns)
                seamBottom = std::min (seamBottom, area.getY()), seamTop = std::max (seamTop, area.getBottom());

        if (seamBottom < seamTop)
            needleAreas[1].push_back (surface.getIntersection ({ end - meterSeamColumns, seamBottom, 2 * meterSeamColumns, seamTop - seamBottom }));
    }

    drawMeterQuads (v, &needleAreas[0], &needleAreas[1]);

    // Kept once the needles stand still: while they move, keeping each frame
    // would cost a copy, and the driver would finish the needles' drawing
    // apart from the rest of the frame.
    if (needles == lastRotation)
    {
        frameLayer.store (faceKey.surface);
        frameRotation = needles;
        frameDrawn = true;
    }

    lastRotation = needles;
    return true;
}
