/*
 * Opens real OpenGL windows on a freshly made processor and checks their life cycle and their
 * sizes. The first tests follow a context as it is attached, closed and created again: which
 * callbacks run, which GL objects are freed and whether the same picture comes back. The later
 * ones check how logical size, UI scale, rendering scale and the banner strip become window bounds
 * and text renderer targets. Ticks need the message loop and frames come from a render thread, so
 * the tests pump messages until a counter reaches its target. Objects handed to a window's hooks
 * are declared before the window and so outlive its closing.
 */
#include "GLTestWindow.h"

#include <gtest/gtest.h>

using namespace juce::gl;

namespace
{
struct GuiFixture : ::testing::Test
{
    void SetUp() override { SKIP_WITHOUT_DISPLAY(); }

    // Declared before the processor: members are built in this order, ahead of SetUp, so the
    // folder is in place when the processor is made and is destroyed after it.
    ScopedAppDataFolder appData;
    std::unique_ptr<KelvoAudioProcessor> processor = makeProcessor();

    // setValueNotifyingHost takes a normalised value from 0 to 1, so the decibels go through the
    // parameter's own range first. Listeners are called before it returns, which lets a test
    // compare call counts straight afterwards.
    void setNominal (float db)
    {
        auto* nominal = processor->parameterState.getParameter ("nominal");
        nominal->setValueNotifyingHost (nominal->convertTo0to1 (db));
    }
};

/** GL names a window's resources had while its context was alive. */
struct Names
{
    GLuint program = 0, texture = 0, textProgram = 0, buffer = 0;
};
} // namespace

TEST_F (GuiFixture, AttachRunsTimerListenersAndFramesDetachStopsThem)
{
    auto window = std::make_unique<GLTestWindow> (*processor, 300, 200, true);

    EXPECT_TRUE (pumpUntil ([&]
                            { return window->framesDrawn() >= 2 && window->ticks.load() >= 3; }));
    EXPECT_EQ (window->created.load(), 1);

    setNominal (-10.0f);
    EXPECT_EQ (window->parameterCalls.load(), 1);

    // The processor's own listener stays; only the window's go.
    window->detach();
    // Read after detach, so ticks and frames that ran up to that moment are allowed for and the
    // 200 ms of pumping below must add none.
    const int ticks = window->ticks.load(), frames = window->framesDrawn();
    EXPECT_EQ (window->closed.load(), 1);

    setNominal (-12.0f);
    pumpFor (200);
    EXPECT_EQ (window->parameterCalls.load(), 1);
    EXPECT_EQ (window->ticks.load(), ticks);
    EXPECT_EQ (window->framesDrawn(), frames);
    // Shows that the second change did go out, so the unchanged parameterCalls means the window's
    // listener is gone and not that nothing was sent.
    EXPECT_FLOAT_EQ (processor->presets[0].values[0], -12.0f);
}

TEST_F (GuiFixture, ContextClosingReleasesEverythingAndRecreationDrawsAgain)
{
    Names names;
    std::shared_ptr<brimwork_program> program;
    juce::OpenGLTexture texture;

    auto window = std::make_unique<GLTestWindow> (*processor, 300, 100, true, [&] (TestWindow& w)
                                                  {
        program = w.createShader (brimwork::glsl::bannerVertex, brimwork::glsl::bannerFragment);
        w.loadTexture (texture, brimwork::captionPng, brimwork::captionPngSize, GL_NEAREST, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_REPEAT);
        names.program = program->getProgramID();
        names.texture = texture.getTextureID(); });

    processor->logMessage ("hello");
    auto before = window->nextFrame();
    ASSERT_TRUE (before.isValid());
    // A texture that never loaded would also have the name 0, and the check after closing would
    // then prove nothing.
    ASSERT_NE (names.texture, 0u);
    EXPECT_EQ (texture.getWidth(), 494);
    EXPECT_EQ (texture.getHeight(), 21);

    // Hiding the window closes the context; showing it creates a new one.
    std::vector<bool> aliveAfterClosing;
    window->setVisible (false);
    EXPECT_TRUE (pumpUntil ([&]
                            { return window->closed.load() == 1; }));
    // The test owns this texture, yet closing the context must release it too, because its GL name
    // means nothing in the next context.
    EXPECT_EQ (texture.getTextureID(), 0u);
    const auto closed = window->registered();
    EXPECT_EQ (closed.bannerTexture, 0u);
    EXPECT_EQ (closed.quadBuffer, 0u);
    // The registries are empty: the next context registers its own objects.
    EXPECT_EQ (closed.programs, 0u);
    EXPECT_EQ (closed.textures, 0u);
    EXPECT_EQ (closed.textRenderers, 0u);

    window->setVisible (true);
    EXPECT_TRUE (pumpUntil ([&]
                            { return window->created.load() == 2; }));
    auto after = window->nextFrame();

    EXPECT_EQ (texture.getWidth(), 494);
    EXPECT_NE (texture.getTextureID(), 0u);
    // Each object registered once: the test's and the banner's (and the
    // log text's program).
    EXPECT_EQ (window->registered().programs, 3u);
    EXPECT_EQ (window->registered().textures, 2u);
    EXPECT_EQ (window->registered().textRenderers, 1u);

    // The same picture as before the context went away: banner and log text.
    ASSERT_EQ (after.width, before.width);
    ASSERT_EQ (after.height, before.height);
    int differing = 0;
    // The window is 100 + 21 = 121 rows high, so this compares rows 0 to 99 and leaves the strip
    // to the ink count below. A difference of up to 2 grey levels passes as rounding.
    for (int y = 0; y < after.height - 21; ++y)
        for (int x = 0; x < after.width; ++x)
            differing += std::abs (after.grey (x, y) - before.grey (x, y)) > 2;
    EXPECT_EQ (differing, 0);

    int captionInk = 0;
    for (int x = 0; x < after.width; ++x)
        captionInk += after.grey (x, after.height - 10) > 128;
    EXPECT_GT (captionInk, 10);

    // The log's last line sits in the 16 rows right above the strip, here rows 84 to 99.
    int logInk = 0;
    for (int y = after.height - 21 - 16; y < after.height - 21; ++y)
        for (int x = 0; x < 60; ++x)
            logInk += after.grey (x, y) > 200;
    EXPECT_GT (logInk, 20);
}

TEST_F (GuiFixture, ClosingDeletesTheGLObjects)
{
    // The answers start as GL_TRUE so that one never filled in cannot pass for a deleted object.
    // They are plain fields: the hook stores the atomic checked last and the test loads it first,
    // which makes them visible to the test's thread.
    struct Seen
    {
        std::atomic<bool> checked { false };
        GLboolean program = GL_TRUE, texture = GL_TRUE, buffer = GL_TRUE, textTexture = GL_TRUE;
    } seen;

    std::shared_ptr<brimwork_program> program;
    juce::OpenGLTexture texture;
    // Written on the render thread, read by the test.
    std::atomic<GLuint> programId { 0 }, textureId { 0 }, bufferId { 0 }, textTextureId { 0 };

    auto window = std::make_unique<GLTestWindow> (*processor, 200, 100, true, [&] (TestWindow& w)
                                                  {
        program = w.createShader (brimwork::glsl::textVertex, brimwork::glsl::textFragment);
        w.loadTexture (texture, brimwork::fontPng, brimwork::fontPngSize, GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT);
        programId = program->getProgramID();
        textureId = texture.getTextureID(); });

    window->setClosingHook ([&]
                            {
        // GL only marks a program for deletion while it is in use, and glIsProgram would go on
        // answering GL_TRUE until it is unbound.
        glUseProgram (0);
        seen.program = glIsProgram (programId);
        seen.texture = glIsTexture (textureId);
        seen.buffer = glIsBuffer (bufferId);
        seen.textTexture = glIsTexture (textTextureId);
        seen.checked = true; });

    window->setDrawHook ([&] (TestWindow& w)
                         {
        bufferId = w.registered().quadBuffer;
        textTextureId = w.getLogText().atlasTexture.getTextureID(); });
    window->nextFrame();
    // GL answers GL_FALSE for the name 0, so without real names the deletion checks would pass
    // emptily.
    ASSERT_NE (bufferId.load(), 0u);
    ASSERT_NE (textTextureId.load(), 0u);

    const bool shared = window->sharesObjects();
    window->detach();
    // No pumping in between: the closing hook must have run by the time detach returns.
    ASSERT_TRUE (seen.checked.load());
    // A program kept for every window of the process stays with the share
    // group; a context's own goes with it.
    EXPECT_EQ (seen.program, shared ? GL_TRUE : GL_FALSE);
    EXPECT_EQ (seen.texture, GL_FALSE);
    EXPECT_EQ (seen.buffer, GL_FALSE);
    EXPECT_EQ (seen.textTexture, GL_FALSE);
}

TEST_F (GuiFixture, LoadTextureWithBytesThatDoNotDecodeLeavesItEmpty)
{
    const char garbage[] = "not a picture at all";
    juce::OpenGLTexture texture;

    auto window = std::make_unique<GLTestWindow> (*processor, 100, 100, false, [&] (TestWindow& w)
                                                  { w.loadTexture (texture, garbage, (int) sizeof (garbage), GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT); });

    EXPECT_TRUE (window->nextFrame().isValid());
    EXPECT_EQ (texture.getTextureID(), 0u);
    EXPECT_EQ (texture.getWidth(), 0);
}

TEST_F (GuiFixture, FirstWindowStoresTheDefaultScale)
{
    ASSERT_EQ (processor->uiScale, -1.0);
    auto window = std::make_unique<GLTestWindow> (*processor, 100, 50, false);

    EXPECT_EQ (processor->uiScale, 1.0);
    EXPECT_EQ (processor->appProperties.getUserSettings()->getDoubleValue ("UIScale"), 1.0);
    EXPECT_EQ (window->getWidth(), 100);
    EXPECT_EQ (window->getHeight(), 50);
    EXPECT_EQ (window->getBannerFraction(), 0.0f); // no strip
}

TEST_F (GuiFixture, WorkedExampleAtScaleTwoAndRenderingScaleOnePointFive)
{
    processor->setUIScale (2.0);
    // This factor belongs to the whole process. The checks up to the reset at the end are EXPECTs,
    // which do not leave the test early and so cannot skip it.
    juce::Desktop::getInstance().setGlobalScaleFactor (1.5f);

    brimwork_text scaled; // an autoScale renderer beside the base's own
    auto window = std::make_unique<GLTestWindow> (*processor, 400, 300, true, [&] (TestWindow& w)
                                                  { w.addTextRenderer (scaled); });

    EXPECT_EQ (window->getWidth(), 800);
    EXPECT_EQ (window->getHeight(), 642); // floor((300 + 21) x 2)
    EXPECT_FLOAT_EQ (window->getBannerFraction(), 42.0f / 642.0f);

    window->waitUntilSettled();
    EXPECT_FLOAT_EQ (window->getRenderScale(), 1.5f);
    // An autoScale renderer works in logical units, 800 / 2 = 400 by 642 / 2 = 321, and its dpi
    // carries both scales, 2 x 1.5 = 3.
    EXPECT_EQ (scaled.targetWidth.load(), 400);
    EXPECT_EQ (scaled.targetHeight.load(), 321);
    EXPECT_FLOAT_EQ (scaled.dpi.load(), 3.0f);
    EXPECT_FLOAT_EQ (scaled.bannerFraction.load(), 42.0f / 642.0f);
    EXPECT_EQ (window->getLogText().targetWidth.load(), 800); // the built-in font renderer is not autoScale
    EXPECT_EQ (window->getLogText().targetHeight.load(), 642);
    EXPECT_EQ (window->getLogText().dpi.load(), 0.0f);

    window.reset();
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
}

TEST_F (GuiFixture, LogicalSizeChangesWaitForTheNextTick)
{
    auto window = std::make_unique<GLTestWindow> (*processor, 0, 0, true);
    EXPECT_EQ (window->getWidth(), 64); // zero size: attach sizes nothing
    window->waitUntilSettled();
    EXPECT_EQ (window->getWidth(), 64);
    EXPECT_EQ (window->getBannerFraction(), 0.0f);

    // With the timer stopped, the explicit update() below is the one tick that can apply the
    // pending size.
    window->stopTimer();
    window->setLogicalSize (505, 300);
    EXPECT_EQ (window->getWidth(), 64);
    EXPECT_TRUE (window->isResizePending());

    window->update();
    EXPECT_EQ (window->getWidth(), 505);
    EXPECT_EQ (window->getHeight(), 321);
    EXPECT_FLOAT_EQ (window->getBannerFraction(), 21.0f / 321.0f);
    EXPECT_EQ (window->getLogText().targetWidth.load(), 505);

    // The same size again corrects bounds something else changed, at once.
    window->setSize (200, 200);
    window->setLogicalSize (505, 300);
    EXPECT_EQ (window->getWidth(), 505);
    EXPECT_EQ (window->getHeight(), 321);
    EXPECT_FALSE (window->isResizePending());

    // A zero height skips the bounds but still updates the text renderers.
    window->setLogicalSize (505, 0);
    window->update();
    EXPECT_EQ (window->getHeight(), 321);
}

TEST_F (GuiFixture, WindowWithoutBannerIsExactlyItsScaledSize)
{
    processor->setUIScale (1.5);
    // Without a strip no 21 rows are added before scaling; with one the height would be floor(196
    // x 1.5) = 294.
    auto window = std::make_unique<GLTestWindow> (*processor, 200, 175, false);
    EXPECT_EQ (window->getWidth(), 300);
    EXPECT_EQ (window->getHeight(), 262); // floor(175 x 1.5)
    EXPECT_EQ (window->getBannerFraction(), 0.0f);
}
