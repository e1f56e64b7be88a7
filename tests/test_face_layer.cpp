// The meter window's faces kept in a layer between frames: every frame must
// look as the frame the meter program gives when it shades every pixel,
// through the real driver (llvmpipe, and softpipe for three of the scales),
// over a table of meter states at several window and rendering scales. Also
// the atlas's way onto the GPU (decoded ahead, uploaded by strips) against
// JUCE's own upload.

#include "GLTestWindow.h"
#include "KelvoAudioProcessorEditor.h"
#include "MeterWindowFixture.h"
#include "brimwork_picture_preload.h"
#include "brimwork_texture_upload.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace
{
/** Whether two frames look the same: no channel of any pixel more than one
    level apart. One level is where the two paths may round differently (a
    face kept in a layer and copied back, against the face shaded again);
    a needle left behind, a band edge or a stale face is more than that. Says
    where the first pixel beyond it is and how many there are. */
testing::AssertionResult looksTheSame (const Frame& a, const Frame& b)
{
    if (a.width != b.width || a.height != b.height)
        return testing::AssertionFailure() << "sizes " << a.width << "x" << a.height << " and " << b.width << "x" << b.height;

    constexpr int levels = 1;
    int beyond = 0, firstX = -1, firstY = -1;

    for (int y = 0; y < a.height; ++y)
    {
        for (int x = 0; x < a.width; ++x)
        {
            const auto p = a.at (x, y), q = b.at (x, y);
            const auto apart = [] (juce::uint8 u, juce::uint8 v)
            { return std::abs (static_cast<int> (u) - static_cast<int> (v)) > levels; };

            if ((apart (p.getRed(), q.getRed()) || apart (p.getGreen(), q.getGreen()) || apart (p.getBlue(), q.getBlue()) || apart (p.getAlpha(), q.getAlpha()))
                && beyond++ == 0)
                firstX = x, firstY = y;
        }
    }

    if (beyond == 0)
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << beyond << " pixels more than one level apart, the first at (" << firstX << ", " << firstY << "): "
                                       << a.at (firstX, firstY).toDisplayString (true) << " against " << b.at (firstX, firstY).toDisplayString (true);
}

struct FaceLayerFixture : ScaledMeterWindow
{
    /** The frame for the state as the window draws it, the same twice again
        (kept whole, needles and all, then the kept frame), and as the program
        shading every pixel draws it. */
    std::array<Frame, 4> framesOf (const MeterState& s)
    {
        show (s);
        editor->cacheFace = true;
        auto layered = editor->nextFrame();
        const int overLayers = editor->framesOverLayers.load();
        auto again = editor->nextFrame();
        auto kept = editor->nextFrame();
        // Also where the surface stays a pixel short of the viewport.
        EXPECT_GE (editor->framesOverLayers.load() - overLayers, 2) << "frames of a state kept in layers";
        editor->cacheFace = false;
        auto shaded = editor->nextFrame();
        editor->cacheFace = true;
        return { std::move (layered), std::move (again), std::move (kept), std::move (shaded) };
    }
};

TEST_P (FaceLayerFixture, EveryFrameIsTheFrameOfTheProgramShadingEveryPixel)
{
    open ({ "Kelvo ready", "a second line over the faces" });

    // The driver the test command asks Mesa for (softpipe beside llvmpipe)
    // is the one that draws.
    if (const auto wanted = juce::SystemStats::getEnvironmentVariable ("GALLIUM_DRIVER", {}); wanted.isNotEmpty())
    {
        const auto first = editor->nextFrame();
        ASSERT_TRUE (juce::String (first.renderer).containsIgnoreCase (wanted)) << first.renderer;
    }

    for (size_t i = 0; i < std::size (meterStates); ++i)
    {
        SCOPED_TRACE ("state " + std::to_string (i));
        const auto [layered, again, kept, shaded] = framesOf (meterStates[i]);
        ASSERT_TRUE (layered.isValid());
        EXPECT_TRUE (looksTheSame (layered, shaded));
        EXPECT_TRUE (looksTheSame (again, shaded)) << "still";
        EXPECT_TRUE (looksTheSame (kept, shaded)) << "kept";
    }

    // Through a resize (the layer grows and shrinks with the window).
    for (const float morph : { 0.5f, 1.0f, 0.0f })
    {
        editor->ballistics.morph = morph;
        editor->setLogicalSize (KelvoAudioProcessorEditor::meterWidth (300, morph), 300);
        editor->update();
        SCOPED_TRACE ("morph " + std::to_string (morph));
        const auto [layered, again, kept, shaded] = framesOf ({ 0.62f, 0.4f, 0.0f, 0.8f, morph, 0.25f });
        EXPECT_TRUE (looksTheSame (layered, shaded));
        EXPECT_TRUE (looksTheSame (again, shaded)) << "still";
        EXPECT_TRUE (looksTheSame (kept, shaded)) << "kept";
    }
}

INSTANTIATE_TEST_SUITE_P (Scales, FaceLayerFixture, ::testing::Values (Scales { 1.0f, 1.0f }, Scales { 1.5f, 1.0f }, Scales { 2.0f, 1.0f }, Scales { 1.0f, 1.25f }, Scales { 1.0f, 1.5f }, Scales { 1.0f, 2.0f }, Scales { 1.5f, 2.0f }), scalesName);

/** A texture's texels as the driver holds them, BGRA. Render thread. */
std::vector<juce::uint8> texelsOf (juce::OpenGLTexture& texture)
{
    using namespace juce::gl;
    std::vector<juce::uint8> texels (static_cast<size_t> (texture.getWidth() * texture.getHeight() * 4));
    texture.bind();
    glPixelStorei (GL_PACK_ALIGNMENT, 1);
    glGetTexImage (GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

TEST (TextureUpload, GivesTheTexelsOfJucesOwnUploadForEveryPixelFormat)
{
    SKIP_WITHOUT_DISPLAY();
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();

    // The atlas (RGB, not a whole number of strips high) and odd pictures of
    // the other formats.
    juce::Image argb (juce::Image::ARGB, 67, 131, true), alpha (juce::Image::SingleChannel, 5, 200, true);
    juce::Random random (1234);

    for (auto* image : { &argb, &alpha })
        for (int y = 0; y < image->getHeight(); ++y)
            for (int x = 0; x < image->getWidth(); ++x)
                image->setPixelAt (x, y, juce::Colour (static_cast<juce::uint32> (random.nextInt())));

    const juce::Image pictures[] = { juce::ImageFileFormat::loadFrom (BinaryData::map_png, BinaryData::map_pngSize), argb, alpha };
    std::vector<std::string> failures;
    std::atomic<bool> done { false };

    GLTestWindow window (*processor, 64, 64, false, [&] (TestWindow&)
                         {
                             for (const auto& picture : pictures)
                             {
                                 juce::OpenGLTexture theirs, ours;
                                 theirs.loadImage (picture);

                                 if (! brimwork::uploadFlipped (ours, picture))
                                     failures.push_back ("refused a picture");
                                 else if (ours.getWidth() != theirs.getWidth() || ours.getHeight() != theirs.getHeight() || texelsOf (ours) != texelsOf (theirs))
                                     failures.push_back ("different texels for a " + std::to_string (picture.getWidth()) + " x " + std::to_string (picture.getHeight()) + " picture");

                                 theirs.release();
                                 ours.release();
                             }

                             done = true; });

    ASSERT_TRUE (pumpUntil ([&]
                            { return done.load(); },
                            30000));
    EXPECT_EQ (failures, std::vector<std::string> {});
    EXPECT_EQ (pictures[0].getFormat(), juce::Image::RGB);
}

TEST (WindowSurface, CoversTheViewportUpToAPixelShortAndAsksTheWindowSystemUntilItHasJucesSize)
{
    SKIP_WITHOUT_DISPLAY();
    ScopedAppDataFolder appData;
    auto processor = makeProcessor();

    // Viewports against the window's 64 x 48 surface, each asked for on
    // three frames in a row: never on the first (the driver may still draw
    // at the size before), then as covered.
    struct Case
    {
        int width, height;
        double scale;
        juce::Rectangle<int> covered;
        int timesAsked;
    };
    const Case cases[] = {
        { 64, 48, 1.0, { 64, 48 }, 2 }, // the window's own size
        { 30, 20, 1.0, { 30, 20 }, 2 }, // within the surface
        { 65, 48, 1.5, { 64, 48 }, 2 }, // JUCE's rounding at 1.5: 43 x 32 logical pixels
        { 64, 49, 1.5, { 64, 48 }, 3 }, // a pixel short of no size JUCE gives: may still grow
        { 65, 48, 1.0, { 64, 48 }, 3 }, // ... at scale 1, where JUCE gives 65
        { 66, 48, 1.0, {}, 3 }, // further short: a surface still being resized
        { 64, 50, 1.5, {}, 3 },
    };
    struct Measured
    {
        std::array<juce::Rectangle<int>, 3> covered;
        int timesAsked = 0;
    };
    std::vector<Measured> measured;
    std::atomic<bool> done { false };

    // Made after what its frames use, so that it goes first.
    GLTestWindow window (*processor, 64, 48, false);
    window.waitUntilSettled();
    window.setDrawHook ([&] (TestWindow&)
                        {
                            if (done.load())
                                return;

                            for (const auto& c : cases)
                            {
                                brimwork_window_surface surface;
                                Measured m;

                                for (auto& covered : m.covered)
                                    covered = surface.within (c.width, c.height, c.scale);

                                m.timesAsked = surface.timesAsked();
                                measured.push_back (m);
                            }

                            done = true; });

    window.nextFrame();
    ASSERT_TRUE (done.load());
    ASSERT_EQ (measured.size(), std::size (cases));

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        const auto where = juce::String (c.width) + " x " + juce::String (c.height) + " at " + juce::String (c.scale);

        EXPECT_EQ (measured[i].covered[0], juce::Rectangle<int>()) << where;
        EXPECT_EQ (measured[i].covered[1], c.covered) << where;
        EXPECT_EQ (measured[i].covered[2], c.covered) << where;

        EXPECT_EQ (measured[i].timesAsked, c.timesAsked) << where;
    }
}

TEST (WindowSurface, ExpectsTheSizeJuceGivesTheNativeWindow)
{
    // A logical size, JUCE's viewport for it (the smallest integer container
    // of it scaled) and the native window's size (rounded to the nearest
    // pixel, ties to even) at each scale.
    struct Case
    {
        double scale;
        int logicalWidth, logicalHeight;
        juce::Rectangle<int> window;
    };
    const Case cases[] = {
        { 1.0, 505, 321, { 505, 321 } },
        { 1.5, 337, 214, { 506, 321 } }, // 505.5 (to the even 506) x 321
        { 1.5, 339, 215, { 508, 322 } }, // 508.5 (to 508) x 322.5 (to 322): a pixel short both ways
        { 1.25, 505, 321, { 631, 401 } }, // 631.25 x 401.25
        { 2.0, 505, 321, { 1010, 642 } },
        { 1.1, 505, 321, { 556, 353 } }, // 555.5 (to 556) x 353.1
    };

    for (const auto& c : cases)
    {
        const auto viewport = juce::Rectangle<int> (c.logicalWidth, c.logicalHeight) * c.scale;
        EXPECT_EQ (brimwork_window_surface::expectedFor (viewport.getWidth(), viewport.getHeight(), c.scale), c.window)
            << c.logicalWidth << " x " << c.logicalHeight << " at " << c.scale;
    }

    // Below a scale of 1, several logical sizes share a viewport: at 0.5,
    // 3 and 4 have a viewport of 2 and windows of 2 and 2 (one size), 5 and
    // 6 a viewport of 3 and windows of 2 and 3; at 0.25, 5 to 8 a viewport
    // of 2 and windows of 1 and 2.
    EXPECT_EQ (brimwork_window_surface::expectedFor (2, 2, 0.5), juce::Rectangle<int> (2, 2));
    EXPECT_EQ (brimwork_window_surface::expectedFor (3, 3, 0.5), juce::Rectangle<int>());
    EXPECT_EQ (brimwork_window_surface::expectedFor (2, 2, 0.25), juce::Rectangle<int>());
    EXPECT_EQ (brimwork_window_surface::expectedFor (0, 48, 1.5), juce::Rectangle<int>());
    EXPECT_EQ (brimwork_window_surface::expectedFor (64, 48, std::numeric_limits<double>::quiet_NaN()), juce::Rectangle<int>());
}

TEST (PicturePreload, HandsTheDecodedPictureOverOnceAndDecodesAgainWhenAsked)
{
    {
        brimwork_picture_preload atlas (BinaryData::map_png, BinaryData::map_pngSize);
        atlas.start();
        atlas.start(); // a second start while the first runs starts nothing
        const auto first = atlas.take();
        EXPECT_EQ (first.getWidth(), 2875);
        EXPECT_EQ (first.getHeight(), 1900);

        // Nothing started since: decoded here, the same picture.
        const auto second = atlas.take();
        ASSERT_TRUE (second.isValid());
        const juce::Image::BitmapData a (first, juce::Image::BitmapData::readOnly), b (second, juce::Image::BitmapData::readOnly);
        // The row's pixels only: the bytes that pad a row are not the picture's.
        EXPECT_EQ (0, std::memcmp (a.getLinePointer (1000), b.getLinePointer (1000), static_cast<size_t> (a.width * a.pixelStride)));
    }

    {
        // Started and never taken: the owner waits for the worker as it goes.
        brimwork_picture_preload atlas (BinaryData::map_png, BinaryData::map_pngSize);
        atlas.start();
    }

    const char notAPicture[] = "not a picture";
    brimwork_picture_preload broken (notAPicture, static_cast<int> (sizeof (notAPicture)));
    broken.start();
    EXPECT_FALSE (broken.take().isValid());
    EXPECT_FALSE (broken.take().isValid());
}

TEST (MeterNeedleFootprint, CoversLittleOfAMeterAndAllOfItWithoutAnAtlas)
{
    auto footprint = MeterNeedleFootprint::fromAtlas (juce::ImageFileFormat::loadFrom (BinaryData::map_png, BinaryData::map_pngSize));
    ASSERT_FALSE (footprint.isEmpty());

    const juce::Rectangle<int> meter (0, 21, 505, 300); // above the banner strip
    std::vector<juce::Rectangle<int>> areas;
    areas.reserve (MeterNeedleFootprint::maximumRectangles);
    const auto capacity = areas.capacity();

    // The single meter at rest, at 0 VU and upright: the needle passes shade
    // a small part of the face (the rest is copied).
    for (const float rotation : { -0.735f, 0.3052f, 0.0f })
    {
        footprint.cover (MeterNeedleFootprint::Placement::forMeter (false, 0.0f, 0.0f, 21.0f / 321.0f, rotation, 505, 321), meter, areas);
        int shaded = 0;
        for (const auto& area : areas)
        {
            EXPECT_TRUE (meter.contains (area)) << area.toString();
            shaded += area.getWidth() * area.getHeight();
        }
        EXPECT_GT (shaded, 0);
        EXPECT_LT (shaded, meter.getWidth() * meter.getHeight() / 5) << rotation;
    }
    EXPECT_EQ (areas.capacity(), capacity);

    // A picture that is not the atlas: every pixel is shaded.
    auto none = MeterNeedleFootprint::fromAtlas (juce::Image (juce::Image::RGB, 10, 10, true));
    EXPECT_TRUE (none.isEmpty());
    none.cover (MeterNeedleFootprint::Placement::forMeter (false, 0.0f, 0.0f, 0.0f, 0.0f, 505, 321), meter, areas);
    EXPECT_EQ (areas, std::vector<juce::Rectangle<int>> { meter });
}

/** Whether the meter program, shading the pixel whose centre falls on needle
    coordinate m and face row r, reads a texel of the needle or shadow picture
    that is not black where the faces' fourth row lets it show: a model of its
    sampling with no allowance for rounding. */
struct NeedleReach
{
    static constexpr int side = MeterNeedleFootprint::cellHeight;
    std::vector<bool> needle, shadow; // side x side, top row first
    std::vector<bool> shows; // per face row, top first: on any face

    explicit NeedleReach (const juce::Image& atlas)
        : needle (side * side)
        , shadow (side * side)
        , shows (side)
    {
        const int column = MeterNeedleFootprint::needleColumn * MeterNeedleFootprint::cellWidth;

        for (int y = 0; y < side; ++y)
            for (int x = 0; x < column && ! shows[static_cast<size_t> (y)]; ++x)
            {
                const auto c = atlas.getPixelAt (x, MeterNeedleFootprint::idsRow * side + y);
                shows[static_cast<size_t> (y)] = c.getRed() != 0 || c.getBlue() != 0;
            }

        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                const auto isLit = [&] (int top)
                {
                    const auto c = atlas.getPixelAt (column + x, top + y);
                    return c.getRed() != 0 || c.getGreen() != 0 || c.getBlue() != 0;
                };
                needle[static_cast<size_t> (y * side + x)] = isLit (0);
                shadow[static_cast<size_t> (y * side + x)] = isLit (side);
            }
    }

    static bool reads (const std::vector<bool>& picture, float mx, float my)
    {
        // The fragment stage's square, and the two texels either way that
        // bilinear filtering reads around the sample point.
        if (mx <= 0.001f || mx >= 0.999f || my <= 0.001f || my >= 0.999f)
            return false;

        const auto x = static_cast<int> (std::floor (mx * side - 0.5f)), y = static_cast<int> (std::floor ((1.0f - my) * side - 0.5f));

        for (int j = y; j <= y + 1; ++j)
            for (int i = x; i <= x + 1; ++i)
                if (i >= 0 && j >= 0 && i < side && j < side && picture[static_cast<size_t> (j * side + i)])
                    return true;

        return false;
    }

    bool reaches (juce::Point<float> m, float faceRow) const
    {
        const auto row = static_cast<int> (std::floor (faceRow - 0.5f));
        const auto showsAt = [this] (int r)
        { return r >= 0 && r < side && shows[static_cast<size_t> (r)]; };

        if (! (showsAt (row) || showsAt (row + 1)))
            return false;

        return reads (needle, m.x, m.y) || reads (shadow, m.x - 0.015f, m.y + 0.015f); // the shadow's offset
    }
};

/** Needle coordinates under device pixel centre (x, y): the vertex stage's
    mapping, the other way from Placement::pixelOf. */
juce::Point<float> needleAt (const MeterNeedleFootprint::Placement& p, int x, int y)
{
    const float ax = (static_cast<float> (x) + 0.5f - p.x0) / p.xs, ay = (static_cast<float> (y) + 0.5f - p.y0) / p.ys;
    const float u = (ax * p.kx + p.cx - 0.5f) * MeterNeedleFootprint::faceAspect, v = ay + p.pivot;
    return { p.cosine * u - p.sine * v + 0.5f, p.sine * u + p.cosine * v - p.pivot };
}

TEST (MeterNeedleFootprint, HoldsEveryPixelWhereANeedleOrShadowShows)
{
    const auto atlas = juce::ImageFileFormat::loadFrom (BinaryData::map_png, BinaryData::map_pngSize);
    auto footprint = MeterNeedleFootprint::fromAtlas (atlas);
    const NeedleReach reach (atlas);
    std::vector<juce::Rectangle<int>> areas;
    areas.reserve (MeterNeedleFootprint::maximumRectangles);

    struct Case
    {
        const char* name;
        bool second;
        float morph, stereoinv;
        int width, height;
    };
    // stereoinv = 2 - 1 / (morph / 2 + 1 / 2), as the editor works it out.
    const Case cases[] = {
        { "single meter", false, 0.0f, 0.0f, 505, 321 },
        { "single meter, twice the pixels", false, 0.0f, 0.0f, 1010, 642 },
        { "single meter, one and a half", false, 0.0f, 0.0f, 758, 482 },
        { "left of a pair half way in", false, 0.5f, 2.0f - 1.0f / 0.75f, 758, 321 },
        { "right of a pair", true, 1.0f, 1.0f, 1011, 321 },
    };

    // Every sixteenth of a radian over the swing and past it, moved by 0.01
    // off round angles (upright exactly would hide a slant's rounding).
    for (const auto& c : cases)
        for (float rotation = -1.0f; rotation <= 1.0f; rotation += 0.0625f)
        {
            const auto banner = 21.0f / 321.0f; // the strip at its full height
            const auto placement = MeterNeedleFootprint::Placement::forMeter (c.second, c.morph, c.stereoinv, banner, rotation + 0.01f, c.width, c.height);
            const juce::Rectangle<int> surface (0, 0, c.width, c.height);
            footprint.cover (placement, surface, areas);

            int missed = 0, reached = 0;

            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                {
                    const auto faceRow = (1.0f - (static_cast<float> (y) + 0.5f - placement.y0) / placement.ys) * static_cast<float> (NeedleReach::side);

                    if (! reach.reaches (needleAt (placement, x, y), faceRow))
                        continue;

                    ++reached;
                    const auto covered = std::any_of (areas.begin(), areas.end(), [x, y] (const auto& area)
                                                      { return area.contains (x, y); });
                    missed += covered ? 0 : 1;
                }

            EXPECT_GT (reached, 0) << c.name << " at " << rotation;
            EXPECT_EQ (missed, 0) << c.name << " at " << rotation << ": of " << reached;
        }
}
} // namespace
