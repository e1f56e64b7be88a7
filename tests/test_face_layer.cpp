// The meter window's faces kept in a layer between frames: every frame must
// be the frame the meter program gives when it shades every pixel, through
// the real driver, over a table of meter states at several window and
// rendering scales. Also the atlas's way onto the GPU (decoded ahead, uploaded
// by strips) against JUCE's own upload.

#include "GLTestWindow.h"
#include "KelvoAudioProcessorEditor.h"
#include "brimwork_picture_preload.h"
#include "brimwork_texture_upload.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

namespace
{
using CapturingEditor = Capturing<KelvoAudioProcessorEditor>;

struct MeterState
{
    float needle0, needle1, lamp0, lamp1, morph, banner;
};

/** In order: neighbours share faces (the layer is reused with a new needle)
    or differ in one input of the faces (it is drawn again). */
const MeterState states[] = {
    { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, // at rest
    { 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.1f }, // vertical
    { 0.7079f, 0.0f, 0.0f, 0.0f, 0.0f, 0.2f }, // 0 VU
    { 1.0f, 0.0f, 0.0005f, 0.0f, 0.0f, 0.3f }, // +3, lamp below what shows
    { 0.2239f, 0.0f, 0.5f, 0.0f, 0.0f, 0.4f }, // -10, lamp half lit
    { 0.9f, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f }, // lamp lit
    { -0.3f, 0.0f, 0.9995f, 0.0f, 0.0f, 0.6f }, // below the scale, lamp as lit
    { 1.4f, 0.0f, 0.0f, 0.0f, 0.0f, 0.7f }, // beyond the scale
    { 0.35f, 0.8f, 0.0f, 0.7f, 1.0f, 0.8f }, // a stereo pair
    { 0.1f, 1.0f, 1.0f, 0.0f, 1.0f, 0.9f },
    { 0.95f, 0.05f, 1.0f, 0.0f, 1.0f, 0.0f },
    { 0.5f, 0.5f, 0.3f, 0.6f, 0.5f, 0.1f }, // half way through the transition
    { 0.45f, 0.2f, 0.0f, 0.0f, 0.02f, 0.2f }, // its start ...
    { 0.8f, 0.3f, 0.0f, 0.0f, 0.97f, 0.3f }, // ... and its end
    { 0.6f, 0.6f, 0.0f, 0.0f, 0.0008f, 0.4f }, // one meter still drawn
    { std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f, 0.0f, 0.0f, 0.5f },
};

/** The first pixel where two frames differ, and how many do. */
testing::AssertionResult sameFrame (const Frame& a, const Frame& b)
{
    if (a.width != b.width || a.height != b.height)
        return testing::AssertionFailure() << "sizes " << a.width << "x" << a.height << " and " << b.width << "x" << b.height;

    int differing = 0, firstX = -1, firstY = -1;

    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at (x, y) != b.at (x, y) && differing++ == 0)
                firstX = x, firstY = y;

    if (differing == 0)
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << differing << " pixels differ, the first at (" << firstX << ", " << firstY << "): "
                                       << a.at (firstX, firstY).toDisplayString (true) << " against " << b.at (firstX, firstY).toDisplayString (true);
}

struct Scales
{
    float window, rendering;
};

struct FaceLayerFixture : ::testing::TestWithParam<Scales>
{
    void SetUp() override { SKIP_WITHOUT_DISPLAY(); }
    void TearDown() override
    {
        editor.reset();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }

    ScopedAppDataFolder appData;
    std::unique_ptr<KelvoAudioProcessor> processor = makeProcessor();
    std::unique_ptr<CapturingEditor> editor;

    void open()
    {
        processor->setUIScale (GetParam().window);
        juce::Desktop::getInstance().setGlobalScaleFactor (GetParam().rendering);
        processor->logMessage ("Kelvo ready");
        processor->logMessage ("a second line over the faces");
        editor = std::make_unique<CapturingEditor> (*processor, processor->presets[0], processor->parameterInfos.data());
        editor->stopTimer();
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->timerCallback(); // the first tick sizes the window
    }

    void show (const MeterState& s)
    {
        auto& b = editor->ballistics;
        b.needle[0] = s.needle0, b.needle[1] = s.needle1;
        b.lamp[0] = s.lamp0, b.lamp[1] = s.lamp1;
        b.morph = s.morph;
        editor->bannerPosition = s.banner;
    }

    /** The frame for the state as the window draws it, the same again (now
        kept whole, needles and all), and as the program shading every pixel
        draws it. */
    std::array<Frame, 3> framesOf (const MeterState& s)
    {
        show (s);
        editor->cacheFace = true;
        auto layered = editor->nextFrame();
        auto again = editor->nextFrame();
        editor->cacheFace = false;
        auto shaded = editor->nextFrame();
        editor->cacheFace = true;
        return { std::move (layered), std::move (again), std::move (shaded) };
    }
};

TEST_P (FaceLayerFixture, EveryFrameIsTheFrameOfTheProgramShadingEveryPixel)
{
    open();

    for (size_t i = 0; i < std::size (states); ++i)
    {
        const auto [layered, again, shaded] = framesOf (states[i]);
        ASSERT_TRUE (layered.isValid());
        EXPECT_TRUE (sameFrame (layered, shaded)) << "state " << i;
        EXPECT_TRUE (sameFrame (again, shaded)) << "state " << i << ", still";
    }

    // Through a resize (the layer grows and shrinks with the window).
    for (const float morph : { 0.5f, 1.0f, 0.0f })
    {
        editor->ballistics.morph = morph;
        editor->setLogicalSize (KelvoAudioProcessorEditor::meterWidth (300, morph), 300);
        editor->update();
        const auto [layered, again, shaded] = framesOf ({ 0.62f, 0.4f, 0.0f, 0.8f, morph, 0.25f });
        EXPECT_TRUE (sameFrame (layered, shaded)) << "morph " << morph;
        EXPECT_TRUE (sameFrame (again, shaded)) << "morph " << morph << ", still";
    }
}

INSTANTIATE_TEST_SUITE_P (Scales, FaceLayerFixture, ::testing::Values (Scales { 1.0f, 1.0f }, Scales { 1.5f, 1.0f }, Scales { 2.0f, 1.0f }, Scales { 1.0f, 1.5f }, Scales { 1.0f, 2.0f }, Scales { 1.5f, 2.0f }), [] (const auto& scales)
                          { return "window" + std::to_string (juce::roundToInt (scales.param.window * 10)) + "_rendering" + std::to_string (juce::roundToInt (scales.param.rendering * 10)); });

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

    GLTestWindow window (*processor, 64, 64, false, [&] (GLTestWindow&)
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
} // namespace
