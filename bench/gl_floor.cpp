// The floor the meter window is measured against (bench/benchmarks.sh): the
// smallest JUCE application that shows a window of the meter's size, redrawn
// by the meter's 30 Hz tick, with one textured quad on an OpenGL 3.2 core
// context, sampled with GL_LINEAR from a texture of the face atlas's size at
// the meter's scale. No settings, no audio.
// Usage: kelvo_gl_floor [--stereo] [--software] [--frames N]
//   --stereo    the stereo window's width (two faces)
//   --software  no OpenGL: a juce::Image of the cell painted on every tick
//   --frames N  prints the median and mean of N frames (render start to
//               glFinish) after a second of settling, then quits

#include <juce_opengl/juce_opengl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace juce::gl;

constexpr int faceWidth = 505, windowHeight = 321; // the mono meter window, banner included
constexpr int atlasWidth = 2875, atlasHeight = 1900; // resources/map.png
constexpr int cellWidth = 800, cellHeight = 475; // one face in the atlas
constexpr int tickMilliseconds = 33; // the meter's redraw timer (brimwork_gui.h)
constexpr int settleFrames = 30; // about a second: shader compile and texture upload

juce::uint8 pattern (int x, int y, int channel) { return (juce::uint8) ((x * (channel + 1) + y * (3 - channel)) & 0xff); }

const char* vertexShader = R"(#version 150
in vec2 position;
uniform vec2 cell;
out vec2 uv;
void main() { uv = vec2 (position.x + 1.0, 1.0 - position.y) * 0.5 * cell; gl_Position = vec4 (position, 0.0, 1.0); })";

const char* fragmentShader = R"(#version 150
in vec2 uv;
uniform sampler2D atlas;
out vec4 colour;
void main() { colour = texture (atlas, uv); })";

class Floor : public juce::Component, private juce::OpenGLRenderer, private juce::Timer
{
public:
    Floor (int faceCount, bool openGL, int framesToTime)
        : faces (faceCount)
        , framesWanted (framesToTime)
    {
        setSize (faceWidth * faces, windowHeight);
        setOpaque (true);

        if (! openGL)
        {
            cell = juce::Image (juce::Image::RGB, cellWidth * faces, cellHeight, false);
            juce::Image::BitmapData pixels (cell, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < cell.getHeight(); ++y)
                for (int x = 0; x < cell.getWidth(); ++x)
                    pixels.setPixelColour (x, y, juce::Colour (pattern (x, y, 0), pattern (x, y, 1), pattern (x, y, 2)));
        }
        else
        {
            context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
            context.setComponentPaintingEnabled (false);
            context.setRenderer (this);
            context.attachTo (*this);
        }
        startTimer (tickMilliseconds);
    }

    ~Floor() override
    {
        stopTimer();
        context.detach();
    }

    void paint (juce::Graphics& g) override
    {
        if (cell.isValid())
            g.drawImage (cell, getLocalBounds().toFloat());
    }

private:
    void timerCallback() override
    {
        if (context.isAttached())
            context.triggerRepaint();
        else
            repaint();
    }

    void newOpenGLContextCreated() override
    {
        std::vector<juce::uint8> texels ((size_t) atlasWidth * atlasHeight * 4);
        for (size_t i = 0; i < texels.size(); ++i)
            texels[i] = pattern ((int) (i / 4 % atlasWidth), (int) (i / 4 / atlasWidth), (int) (i % 4));

        glGenTextures (1, &texture);
        glBindTexture (GL_TEXTURE_2D, texture);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA, atlasWidth, atlasHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());

        shader = std::make_unique<juce::OpenGLShaderProgram> (context);
        if (! shader->addVertexShader (vertexShader) || ! shader->addFragmentShader (fragmentShader) || ! shader->link())
            std::fprintf (stderr, "shader: %s\n", shader->getLastError().toRawUTF8());
        shader->use();
        glUniform2f (glGetUniformLocation (shader->getProgramID(), "cell"),
                     (float) (cellWidth * faces) / (float) atlasWidth,
                     (float) cellHeight / (float) atlasHeight);

        const float corners[] = { -1, -1, 1, -1, -1, 1, 1, 1 }; // one triangle strip over the window
        glGenVertexArrays (1, &vertexArray);
        glBindVertexArray (vertexArray);
        glGenBuffers (1, &vertexBuffer);
        glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
        glBufferData (GL_ARRAY_BUFFER, sizeof (corners), corners, GL_STATIC_DRAW);
        const auto position = (GLuint) glGetAttribLocation (shader->getProgramID(), "position");
        glEnableVertexAttribArray (position);
        glVertexAttribPointer (position, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    }

    void renderOpenGL() override
    {
        const auto start = juce::Time::getHighResolutionTicks();
        const auto scale = (float) context.getRenderingScale();
        glViewport (0, 0, juce::roundToInt (scale * (float) (faceWidth * faces)), juce::roundToInt (scale * (float) windowHeight));
        // Cleared first (a memset's worth on llvmpipe) so that a quad that
        // fails to draw shows as a black window, not as the last frame.
        glClear (GL_COLOR_BUFFER_BIT);
        // JUCE binds a vertex array of its own around each frame.
        shader->use();
        glBindVertexArray (vertexArray);
        glActiveTexture (GL_TEXTURE0);
        glBindTexture (GL_TEXTURE_2D, texture);
        glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);

        if (framesWanted > 0)
        {
            glFinish();
            const auto ms = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start) * 1000.0;
            if (++framesDrawn > settleFrames && (int) times.size() < framesWanted)
            {
                times.push_back (ms);
                if ((int) times.size() == framesWanted)
                    juce::MessageManager::callAsync ([this]
                                                     { report(); });
            }
        }
    }

    void openGLContextClosing() override
    {
        shader.reset();
        glDeleteBuffers (1, &vertexBuffer);
        glDeleteVertexArrays (1, &vertexArray);
        glDeleteTextures (1, &texture);
    }

    /** Message thread, once the render thread has stopped adding times. */
    void report()
    {
        std::sort (times.begin(), times.end());
        double sum = 0;
        for (auto t : times)
            sum += t;
        std::printf ("floor %4d x %3d  frames %4zu  mean %6.2f ms  median %6.2f ms\n",
                     getWidth(),
                     getHeight(),
                     times.size(),
                     sum / (double) times.size(),
                     times[times.size() / 2]);
        std::fflush (stdout);
        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    juce::OpenGLContext context;
    std::unique_ptr<juce::OpenGLShaderProgram> shader;
    GLuint texture = 0, vertexArray = 0, vertexBuffer = 0;
    const int faces, framesWanted;
    int framesDrawn = 0; // render thread
    std::vector<double> times; // render thread until framesWanted are in, then message thread
    juce::Image cell; // the software path's picture
};
} // namespace

int main (int argc, char** argv)
{
    const std::vector<std::string> args (argv + 1, argv + argc);
    const auto has = [&] (const char* flag)
    { return std::find (args.begin(), args.end(), flag) != args.end(); };
    const auto frames = std::find (args.begin(), args.end(), "--frames");
    const int framesToTime = frames != args.end() && frames + 1 != args.end() ? std::max (1, std::atoi (frames[1].c_str())) : 0;

    juce::ScopedJuceInitialiser_GUI juce;
    juce::DocumentWindow window ("Kelvo floor", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (true);
    window.setContentOwned (new Floor (has ("--stereo") ? 2 : 1, ! has ("--software"), framesToTime), true);
    window.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoop();
    return 0;
}
