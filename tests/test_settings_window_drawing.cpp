// The settings window's frames, drawn by its real programs from its real
// pictures and read back with glReadPixels at the end of renderOpenGL. The
// window works on a mirror table the test owns, so each frame shows exactly
// the values, hover and press state the test set.

#include "GLTestWindow.h"
#include "KelvoAudioProcessorEditor.h"
#include "KelvoAudioProcessorSettings.h"
#include "KelvoSettingsLabel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using Settings = KelvoAudioProcessorSettings;

using CapturingSettings = Capturing<Settings>;

bool isWhite (juce::Colour c) { return c.getRed() >= 250 && c.getGreen() >= 250 && c.getBlue() >= 250; }

/** The background's base colour, (0.388, 0.388, 0.612) of full scale. */
bool isBase (juce::Colour c) { return std::abs (c.getRed() - 99) <= 2 && std::abs (c.getGreen() - 99) <= 2 && std::abs (c.getBlue() - 156) <= 2; }

juce::Image picture (const char* name)
{
    return juce::ImageFileFormat::loadFrom (juce::File (KELVO_SOURCE_DIR).getChildFile ("resources").getChildFile (name));
}

struct SettingsDrawing : ::testing::Test
{
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();

        for (size_t i = 0; i < mirrors.size(); ++i)
        {
            const auto& info = processor->parameterInfos[i];
            auto& mirror = mirrors[i];
            mirror.id = info.id;
            mirror.name = info.name;
            mirror.minimum = info.minimum;
            mirror.maximum = info.maximum;
            mirror.defaultValue = info.defaultValue;
            mirror.isOnOff = info.kind == ParameterInfo::onOff;
            mirror.value = info.minimum;
        }

        mirrors[0].setText (KelvoAudioProcessorEditor::nominalText (mirrors[0].value));
    }

    /** An open, drawn and sized window whose state only the test changes. */
    CapturingSettings& open (double scale = 1.0)
    {
        processor->setUIScale (scale);
        window = std::make_unique<CapturingSettings> (processor.get(), (int) mirrors.size(), mirrors.data());
        window->setTopLeftPosition (40, 40);
        // Built hidden, so no frame reaches this subclass before it exists.
        EXPECT_FALSE (window->isVisible());
        window->setVisible (true);
        EXPECT_TRUE (pumpUntil ([&]
                                { return window->framesDrawn() >= 1; }));
        window->stopTimer();
        window->timerCallback(); // the first frame's density reaches the text renderers
        window->scrollTime = 0.0f;
        return *window;
    }

    void setValue (int row, float value)
    {
        mirrors[(size_t) row].value = value;

        if (row == 0)
            mirrors[0].setText (KelvoAudioProcessorEditor::nominalText (value));
    }

    /** What the label of a row reads. */
    juce::String label (int row) const
    {
        const auto& m = mirrors[(size_t) row];
        const auto ready = m.getText();
        const auto value = m.isOnOff ? juce::String (m.value.load() > 0.5f ? "On" : "Off") : ready.isNotEmpty() ? ready
                                                                                                                : juce::String (std::round (m.value.load() * 100.0) / 100.0);
        return " " + m.name + ": " + value;
    }

    /** Whether the glyph of `text`'s character at (x, y) has ink there, for a
        left-aligned label starting 4 pixels in, its line's top at `top`. */
    bool ink (const juce::String& text, int x, int y, int top) const
    {
        const int column = (x - 4) / 8, gx = (x - 4) % 8, gy = y - top;
        if (x < 4 || column >= text.length() || gy < 0 || gy >= 16)
            return false;
        const int code = (int) (unsigned char) text.toRawUTF8()[column];
        return font.getPixelAt ((code % 16) * 8 + gx, (code / 16) * 16 + gy).getRed() > 128;
    }

    juce::MouseEvent event (juce::Point<float> at, juce::Point<float> down) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, window.get(), window.get(), now, down, now, 1, at != down);
    }

    ScopedAppDataFolder appData;
    std::unique_ptr<KelvoAudioProcessor> processor = makeProcessor();
    std::array<ParameterMirror, 4> mirrors;
    std::unique_ptr<CapturingSettings> window;
    juce::Image font = juce::ImageCache::getFromMemory (brimwork::fontPng, brimwork::fontPngSize);
};

// Rows are 24 pixels apart; a pill spans 2..22 of its row, a label's line 4..20.
constexpr int pitch = 24, pillTop = 2, pillBottom = 21, labelTop = 4;
} // namespace

TEST_F (SettingsDrawing, PillsFillToTheValueAndLabelsFlipColourAtTheFillPoint)
{
    struct Case
    {
        int row;
        float value;
    };
    // Nominal at its minimum, rise speed at its maximum, decay speed half-way.
    const Case cases[] = { { 0, -24.0f }, { 1, 10.0f }, { 2, 5.5f } };

    auto& settings = open();
    for (const auto& c : cases)
        setValue (c.row, c.value);

    const auto frame = settings.nextFrame();
    saveFrame (frame, "settings-window");
    ASSERT_EQ (frame.width, 200);
    ASSERT_EQ (frame.height, 174);

    for (const auto& c : cases)
    {
        const auto text = label (c.row);
        SCOPED_TRACE (text);
        const float fill = mirrors[(size_t) c.row].normalised();
        const float fillX = 2.0f + fill * 196.0f; // the pill spans 2 .. 198
        const int top = pitch * c.row;

        // Outline always; inside it, solid white up to the fill point only.
        EXPECT_TRUE (isWhite (frame.at (170, top + pillTop)));
        EXPECT_TRUE (isWhite (frame.at (170, top + pillBottom)));
        EXPECT_EQ (isWhite (frame.at (170, top + 12)), fillX > 171.0f);
        EXPECT_EQ (isWhite (frame.at (3, top + 12)), fillX > 4.0f);

        int wrong = 0, purpleInk = 0, whiteInk = 0;
        for (int y = top + labelTop; y < top + labelTop + 16; ++y)
        {
            for (int x = 12; x < 4 + 8 * text.length(); ++x) // after the leading space, right of the end cap
            {
                if (std::abs ((float) x + 0.5f - fillX) < 1.0f)
                    continue; // the flip itself may fall either way by a fraction of a pixel

                const bool filled = (float) x + 0.5f < fillX;
                const auto pixel = frame.at (x, y);

                if (ink (text, x, y, top + labelTop))
                {
                    wrong += filled ? ! isBase (pixel) : ! isWhite (pixel);
                    (filled ? purpleInk : whiteInk)++;
                }
                else
                {
                    wrong += filled != isWhite (pixel);
                }
            }
        }

        EXPECT_EQ (wrong, 0);
        EXPECT_EQ (purpleInk > 0, fill > 0.0f);
        EXPECT_EQ (whiteInk > 0, fill < 1.0f);
    }
}

TEST_F (SettingsDrawing, HoveredLabelIsOneTexelBolder)
{
    auto& settings = open();
    const auto text = label (1);
    const int top = pitch + labelTop;

    for (const bool hovered : { false, true })
    {
        SCOPED_TRACE (hovered ? "hovered" : "not hovered");
        const juce::Point<float> at { hovered ? 100.0f : 5.0f, hovered ? 36.0f : 150.0f };
        settings.mouseMove (event (at, at));
        ASSERT_EQ (settings.hoverIndex.load(), hovered ? 1 : Settings::noItem);
        const auto frame = settings.nextFrame();

        int wrong = 0;
        for (int y = top; y < top + 16; ++y)
            for (int x = 12; x <= 4 + 8 * text.length(); ++x) // after the leading space, right of the end cap
                wrong += isWhite (frame.at (x, y)) != (ink (text, x, y, top) || (hovered && ink (text, x - 1, y, top)));

        EXPECT_EQ (wrong, 0);
    }
}

TEST_F (SettingsDrawing, SavePillIsSolidOnlyWhileHeldUnderThePointer)
{
    auto& settings = open();
    const juce::Point<float> button { 100.0f, 108.0f }, away { 5.0f, 150.0f };
    const auto solid = [&]
    {
        const auto frame = settings.nextFrame();
        const bool solidNow = isWhite (frame.at (190, 108));
        int purple = 0, white = 0;
        for (int x = 40; x < 160; ++x)
        {
            for (int y = 100; y < 116; ++y)
            {
                purple += isBase (frame.at (x, y));
                white += isWhite (frame.at (x, y));
            }
        }
        // "Save as default" in purple-grey on the solid pill, else in white.
        EXPECT_GT (solidNow ? purple : white, 0);
        return solidNow;
    };

    settings.mouseMove (event (button, button));
    EXPECT_FALSE (solid());
    settings.mouseDown (event (button, button));
    EXPECT_TRUE (solid());
    settings.mouseDrag (event (away, button));
    EXPECT_FALSE (solid());
    settings.mouseDrag (event (button, button));
    EXPECT_TRUE (solid());
    settings.mouseUp (event (button, button));
    EXPECT_FALSE (solid());
}

TEST_F (SettingsDrawing, LogoSitsAtTheBottomCentreOnWholePixels)
{
    struct Case
    {
        double scale;
        int width, height, left; // the window and the logo's left edge
    };
    // 200 x 174 at scale 1; 201 wide from a scale just over 1; 400 x 348 at 2.
    const Case cases[] = { { 1.0, 200, 174, 26 }, { 1.0075, 201, 175, 27 }, { 2.0, 400, 348, 126 } };
    const auto credits = picture ("credits.png");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        auto& settings = open (c.scale);
        EXPECT_EQ (settings.getWidth(), c.width);
        EXPECT_EQ (settings.getHeight(), c.height);
        const auto frame = settings.nextFrame();
        ASSERT_EQ (frame.width, c.width);
        ASSERT_EQ (frame.height, c.height);

        int wrong = 0;
        const int top = c.height - 2 - credits.getHeight();
        for (int y = 0; y < credits.getHeight(); ++y)
            for (int x = 0; x < credits.getWidth(); ++x)
                wrong += isWhite (frame.at (c.left + x, top + y)) != (credits.getPixelAt (x, y).getRed() > 128);

        EXPECT_EQ (wrong, 0);

        if (c.scale == 2.0)
        {
            // Rows keep their pixel sizes at the top, across the whole width.
            saveFrame (frame, "settings-window-scale-2");
            for (const int x : { 20, 200, 380 })
                EXPECT_TRUE (isWhite (frame.at (x, pillTop))) << x;
            EXPECT_TRUE (isWhite (frame.at (200, pitch * 4 + pillBottom)));
            EXPECT_FALSE (isWhite (frame.at (200, pitch * 5 + 12))) << "nothing between the button and the logo";
        }
    }
}

TEST_F (SettingsDrawing, ShineDarkensTheLogoWhereTheBandPasses)
{
    auto& settings = open();
    const auto credits = picture ("credits.png");
    const int left = 26, top = 174 - 2 - credits.getHeight();

    for (const float shine : { 0.0f, 0.25f, -0.5f })
    {
        SCOPED_TRACE (shine);
        settings.shineProgress = shine;
        const auto frame = settings.nextFrame();

        int wrong = 0, darkened = 0;
        for (int y = 0; y < credits.getHeight(); ++y)
        {
            for (int x = 0; x < credits.getWidth(); ++x)
            {
                if (credits.getPixelAt (x, y).getRed() < 250)
                    continue;

                // The band texel this logo pixel shows, where the band may show.
                const float band = ((float) x + 0.5f) / (float) credits.getWidth() + shine;
                float grey = 1.0f;
                if (band > 0.0f && band < 0.65f)
                    grey -= 0.3f * credits.getPixelAt ((int) std::floor (band * (float) credits.getWidth()), y).getFloatGreen();

                darkened += grey < 1.0f;
                wrong += std::abs (frame.grey (left + x, top + y) - juce::roundToInt (grey * 255.0f)) > 2;
            }
        }

        EXPECT_EQ (wrong, 0);
        EXPECT_GT (darkened, 0);
    }
}

TEST_F (SettingsDrawing, BackgroundTileIsAnchoredBottomLeftAndScrollsLeft)
{
    auto& settings = open();
    const auto tile = picture ("tile.png");

    for (const int shift : { 0, 64 })
    {
        SCOPED_TRACE (shift);
        settings.scrollTime = (float) shift / (float) tile.getWidth();
        const auto frame = settings.nextFrame();

        // Left of the logo, below the button: nothing but the tile.
        int wrong = 0;
        for (int y = 120; y < frame.height; ++y)
        {
            for (int x = 0; x < 24; ++x)
            {
                const int fromBottom = frame.height - 1 - y;
                const auto expected = tile.getPixelAt ((x + shift) % tile.getWidth(), tile.getHeight() - 1 - fromBottom % tile.getHeight());
                const auto actual = frame.at (x, y);
                wrong += std::abs (actual.getRed() - expected.getRed()) > 2 || std::abs (actual.getBlue() - expected.getBlue()) > 2;
            }
        }

        EXPECT_EQ (wrong, 0);
    }
}

TEST_F (SettingsDrawing, PaintedWithoutOpenGLLooksAsItsProgramsDrawIt)
{
    struct State
    {
        std::array<float, 4> values;
        int hover, pressed;
        float shine, scroll;
    };
    // Rows at their ends and between, each hovered in turn, the button held
    // and only pressed, the shine across the logo, the tile moved.
    const State states[] = {
        { { -24.0f, 1.0f, 1.0f, 0.0f }, Settings::noItem, Settings::noItem, Settings::shineIdle, 0.0f },
        { { -6.0f, 10.0f, 5.5f, 1.0f }, 0, Settings::noItem, 0.3f, 0.25f },
        { { -18.0f, 3.3f, 7.25f, 1.0f }, 1, Settings::noItem, 0.0f, 0.5f },
        { { -12.5f, 6.0f, 2.0f, 0.0f }, 3, Settings::noItem, -0.4f, 0.77f },
        { { -18.0f, 3.0f, 5.0f, 0.0f }, Settings::saveItem, Settings::saveItem, -0.9f, 0.1f },
        { { -18.0f, 3.0f, 5.0f, 0.0f }, Settings::noItem, Settings::saveItem, 0.55f, 0.9f },
    };

    auto& settings = open();

    for (size_t i = 0; i < std::size (states); ++i)
    {
        const auto& s = states[i];
        SCOPED_TRACE ("state " + std::to_string (i));

        for (int row = 0; row < 4; ++row)
            setValue (row, s.values[(size_t) row]);

        settings.hoverIndex = s.hover;
        settings.pressedIndex = s.pressed;
        settings.shineProgress = s.shine;
        settings.scrollTime = s.scroll;
        const auto frame = settings.nextFrame();
        ASSERT_TRUE (frame.isValid());

        juce::Image painted (juce::Image::RGB, frame.width, frame.height, true, juce::SoftwareImageType());
        {
            juce::Graphics g (painted);
            settings.paintSoftware (g);
        }

        // The window as a display without OpenGL shows it, against the frame.
        int beyond = 0, worst = 0, firstX = -1, firstY = -1;
        double sum = 0.0;

        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
            {
                const auto p = frame.at (x, y), q = painted.getPixelAt (x, y);
                const int d = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()) });
                sum += d;
                worst = std::max (worst, d);

                if (d > 3 && beyond++ == 0)
                    firstX = x, firstY = y;
            }

        // The two smooth the pills' edges their own ways (at most about 27
        // levels apart there, on 1 to 3 % of the pixels); a pill filled to
        // another value, a label in another colour or place, a missing hover,
        // press or shine, or a tile moved by a pixel is far beyond these.
        const double mean = sum / (frame.width * frame.height);
        EXPECT_LE (worst, 40) << "first pixel more than 3 levels apart at (" << firstX << ", " << firstY << ")";
        EXPECT_LE (beyond, frame.width * frame.height * 4 / 100);
        EXPECT_LT (mean, 0.3);
    }
}

TEST (SettingsLabel, ValueTextIsJuceStringOfTheValueRoundedToTwoDecimals)
{
    for (const float value : { 3.0f, 2.5f, 10.0f, 0.0f, 0.07f, 5.555f, 2.345f, -18.0f, 1.0e-3f, 123456.7f, 1234567.0f })
    {
        std::array<char, KelvoSettingsLabel::maxValueChars> buffer {};
        const int length = KelvoSettingsLabel::formatValue (value, buffer.data(), (int) buffer.size());
        const auto expected = juce::String (std::round ((double) value * 100.0) / 100.0);
        EXPECT_EQ (juce::String (buffer.data(), (size_t) length), expected) << value;
    }
}
