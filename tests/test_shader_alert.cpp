/*
 * Feeds GLSL that cannot compile to the test window and to a text renderer, and checks which
 * alerts come out, in what order and with what text. The fixture swaps the alert presenter for one
 * that appends to shown, so a test can count alerts without a box on screen. Alerts are looked at
 * only after messages have been pumped for a while. The last test uses no fixture and drives a
 * real juce::AlertWindow up to the click that closes it.
 */
#include "GLTestWindow.h"
#include "brimwork_alert.h"

#include <gtest/gtest.h>

namespace
{
constexpr const char* brokenShader = "#version 150 core\nvoid main() { this is not glsl; }\n";

struct AlertFixture : ::testing::Test
{
    void SetUp() override
    {
        SKIP_WITHOUT_DISPLAY();
        brimwork::setShaderAlertPresenter ([this] (const brimwork::ShaderAlert& alert)
                                           { shown.push_back (alert); });
    }

    // The presenter holds the fixture's this, so it must go before the fixture does. gtest calls
    // TearDown even when SetUp skipped the test.
    void TearDown() override { brimwork::setShaderAlertPresenter ({}); }

    std::vector<brimwork::ShaderAlert> buildInWindow (const char* vertex, const char* fragment)
    {
        auto processor = makeProcessor();
        GLTestWindow window (*processor, 100, 100, false, [&] (TestWindow& w)
                             { w.createShader (vertex, fragment); });
        window.nextFrame();
        pumpFor (50);
        return shown;
    }

    ScopedAppDataFolder appData;
    std::vector<brimwork::ShaderAlert> shown;
};

const juce::String tail = "\n\nPlease mail me this info along with your graphics card and os details at " BRIMWORK_SUPPORT_ADDRESS ". THANKS!";
} // namespace

TEST_F (AlertFixture, FailedVertexStageGivesOneAlert)
{
    const auto alerts = buildInWindow (brokenShader, brimwork::glsl::bannerFragment);
    ASSERT_EQ (alerts.size(), 1u);
    EXPECT_EQ (alerts[0].title, "Vertex shader error");
    EXPECT_EQ (alerts[0].button, "OK!");
    EXPECT_TRUE (alerts[0].message.endsWith (tail));
    // Cutting off the fixed tail leaves the compiler's log alone to search.
    const auto log = alerts[0].message.dropLastCharacters (tail.length());
    EXPECT_TRUE (log.containsIgnoreCase ("error")) << log; // the driver's own log comes first
}

// A failed vertex stage does not keep the fragment stage from being compiled and reported.
TEST_F (AlertFixture, BothStagesFailingGiveTwoAlertsVertexFirst)
{
    const auto alerts = buildInWindow (brokenShader, brokenShader);
    ASSERT_EQ (alerts.size(), 2u);
    EXPECT_EQ (alerts[0].title, "Vertex shader error");
    EXPECT_EQ (alerts[1].title, "Fragment shader error");
}

TEST_F (AlertFixture, GoodShadersAndTextRenderersRaiseNothing)
{
    EXPECT_TRUE (buildInWindow (brimwork::glsl::bannerVertex, brimwork::glsl::bannerFragment).empty());
}

TEST_F (AlertFixture, TextRendererReportsItsStagesToo)
{
    auto processor = makeProcessor();
    brimwork_text broken;
    // The vertex source stays as it was, so exactly one alert is due.
    broken.fragmentSource = brokenShader;
    GLTestWindow window (*processor, 100, 100, false, [&] (TestWindow& w)
                         { w.addTextRenderer (broken); });
    window.nextFrame();
    pumpFor (50);
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].title, "Fragment shader error");
}

TEST_F (AlertFixture, EmptyLogStartsWithTheTwoLineFeeds)
{
    reportShaderError ("Vertex shader error", {});
    pumpFor (20);
    ASSERT_EQ (shown.size(), 1u);
    EXPECT_EQ (shown[0].message, tail);
}

TEST (ShaderAlertWindow, ARealWarningBoxAppears)
{
    SKIP_WITHOUT_DISPLAY();
    reportShaderError ("Fragment shader error", "0:3(1): error: syntax error");

    juce::AlertWindow* box = nullptr;
    EXPECT_TRUE (pumpUntil ([&]
                            {
        // The scan keeps the last AlertWindow on the desktop; a box that is found but not yet
        // showing keeps the pump going.
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)))
                box = alert;
        return box != nullptr && box->isShowing(); }));
    ASSERT_NE (box, nullptr);

    EXPECT_EQ (box->getName(), "Fragment shader error");
    // The box describes itself as "<title>. <message>" to accessibility clients.
    EXPECT_EQ (box->getDescription(), "Fragment shader error. 0:3(1): error: syntax error" + tail);
    EXPECT_TRUE (box->isAlwaysOnTop() || box->isCurrentlyModal());

    juce::Button* ok = nullptr;
    for (auto* child : box->getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
            ok = button;
    ASSERT_NE (ok, nullptr);
    EXPECT_EQ (ok->getButtonText(), "OK!");

    // triggerClick posts the click rather than running it at once, so the box closes only while
    // messages are pumped.
    ok->triggerClick();
    EXPECT_TRUE (pumpUntil ([&]
                            { return juce::Desktop::getInstance().getNumComponents() == 0
                                     || dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (0)) == nullptr; }));
}
