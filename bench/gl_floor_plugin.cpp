// The floor plug-in bench/many.sh measures Kelvo's VST3 against: the least
// any OpenGL meter plug-in of this kind must do, as a JUCE VST3 plug-in. The
// processor reads every sample (the block's sum of squares, as a meter must)
// and passes the audio through; the editor is the mono meter window's size,
// an OpenGL 3.2 core context redrawn by the meter's 30 Hz tick, one quad
// sampled with GL_LINEAR from a texture of the face atlas's size (the
// pattern of bench/gl_floor.cpp). The texture is uploaded once per process:
// every editor's context shares its objects with a small GLX context of the
// floor's own (the share root, made with the first editor, destroyed with
// the last), and the last context to close deletes the texture.

// JUCE's X display and lock, for the share root.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

// After juce_gl.h, which stands in for GL/gl.h (as in juce_opengl.cpp).
#include <GL/glx.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

namespace
{
using namespace juce::gl;

constexpr int windowWidth = 505, windowHeight = 321; // the mono meter window, banner included
constexpr int atlasWidth = 2875, atlasHeight = 1900; // resources/map.png
constexpr int cellWidth = 800, cellHeight = 475; // one face in the atlas
constexpr int tickMilliseconds = 33; // the meter's redraw timer (brimwork_gui.h)

juce::uint8 pattern (int x, int y, int channel) { return (juce::uint8) ((x * (channel + 1) + y * (3 - channel)) & 0xff); }

const char* vertexShader = R"(#version 150
in vec2 position;
uniform vec2 cell;
out vec2 uv;
void main() { uv = vec2 (position.x + 1.0, 1.0 - position.y) * 0.5 * cell; gl_Position = vec4 (position, 0.0, 1.0); })";

// The level brightens the picture, so that what the processor measured
// reaches every frame.
const char* fragmentShader = R"(#version 150
in vec2 uv;
uniform sampler2D atlas;
uniform float level;
out vec4 colour;
void main() { colour = texture (atlas, uv) * (0.75 + 0.25 * level); })";

/** What every editor of the process shares: the share root and the atlas
    texture with the count of contexts that hold it. The root is made and
    destroyed on the message thread; the texture is made on the render
    thread (newOpenGLContextCreated) and deleted where JUCE closes a context
    (the message thread in JUCE 7.0.5), hence the lock. */
struct ShareGroup
{
    std::mutex lock;
    int editors = 0;
    GLXContext root = nullptr;
    int contexts = 0;
    GLuint texture = 0;
};

ShareGroup& shareGroup()
{
    static ShareGroup group;
    return group;
}

/** A 3.2 core context on JUCE's display, never made current: the object
    namespace every editor's context joins. Message thread; JUCE's X lock
    held. nullptr if the driver refuses it. */
GLXContext makeShareRoot()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        return nullptr;

    const int configAttributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 8, None };
    int configCount = 0;
    auto* configs = glXChooseFBConfig (display, juce::X11Symbols::getInstance()->xDefaultScreen (display), configAttributes, &configCount);

    using CreateContext = GLXContext (*) (Display*, GLXFBConfig, GLXContext, Bool, const int*);
    const auto create = (CreateContext) glXGetProcAddressARB ((const GLubyte*) "glXCreateContextAttribsARB");
    const int contextAttributes[] = { GLX_CONTEXT_MAJOR_VERSION_ARB, 3, GLX_CONTEXT_MINOR_VERSION_ARB, 2, GLX_CONTEXT_PROFILE_MASK_ARB, GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None };
    GLXContext root = configs != nullptr && configCount > 0 && create != nullptr ? create (display, configs[0], nullptr, True, contextAttributes) : nullptr;

    if (configs != nullptr)
        juce::X11Symbols::getInstance()->xFree (configs);

    return root;
}

/** The share root for a new editor, made if this is the first. Message thread. */
void* joinShareGroup()
{
    auto& group = shareGroup();
    const std::lock_guard<std::mutex> hold (group.lock);

    if (group.editors++ == 0)
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        group.root = makeShareRoot();

        if (group.root == nullptr)
            std::fprintf (stderr, "KelvoFloor: no share root; every editor uploads its own texture\n");
    }

    return group.root;
}

/** An editor gone, its context detached; the last one destroys the root.
    Message thread. */
void leaveShareGroup()
{
    auto& group = shareGroup();
    const std::lock_guard<std::mutex> hold (group.lock);

    if (--group.editors == 0 && group.root != nullptr)
    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        glXDestroyContext (juce::XWindowSystem::getInstance()->getDisplay(), group.root);
        group.root = nullptr;
    }
}

/** The atlas-sized texture, uploaded into the current context. */
GLuint uploadAtlas()
{
    std::vector<juce::uint8> texels ((size_t) atlasWidth * atlasHeight * 4);

    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = pattern ((int) (i / 4 % atlasWidth), (int) (i / 4 / atlasWidth), (int) (i % 4));

    GLuint texture = 0;
    glGenTextures (1, &texture);
    glBindTexture (GL_TEXTURE_2D, texture);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA, atlasWidth, atlasHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Complete before another context of the group samples it.
    glFinish();
    return texture;
}

class FloorEditor final : public juce::AudioProcessorEditor, private juce::OpenGLRenderer, private juce::Timer
{
public:
    /** Message thread. */
    FloorEditor (juce::AudioProcessor& processorToShow, const std::atomic<float>& levelToShow)
        : AudioProcessorEditor (processorToShow)
        , level (levelToShow)
    {
        setSize (windowWidth, windowHeight);
        setOpaque (true);
        auto* root = joinShareGroup();
        shared = root != nullptr;
        context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
        context.setComponentPaintingEnabled (false);
        context.setNativeSharedContext (root);
        context.setRenderer (this);
        context.attachTo (*this);
        startTimer (tickMilliseconds);
    }

    /** Message thread. */
    ~FloorEditor() override
    {
        stopTimer();
        context.detach();
        leaveShareGroup();
    }

private:
    void timerCallback() override { context.triggerRepaint(); }

    /** Render thread. */
    void newOpenGLContextCreated() override
    {
        if (shared)
        {
            auto& group = shareGroup();
            const std::lock_guard<std::mutex> hold (group.lock);

            if (group.contexts++ == 0)
                group.texture = uploadAtlas();

            texture = group.texture;
        }
        else
        {
            texture = uploadAtlas();
        }

        shader = std::make_unique<juce::OpenGLShaderProgram> (context);

        if (! shader->addVertexShader (vertexShader) || ! shader->addFragmentShader (fragmentShader) || ! shader->link())
            std::fprintf (stderr, "KelvoFloor shader: %s\n", shader->getLastError().toRawUTF8());

        shader->use();
        glUniform2f (glGetUniformLocation (shader->getProgramID(), "cell"), (float) cellWidth / (float) atlasWidth, (float) cellHeight / (float) atlasHeight);
        levelUniform = glGetUniformLocation (shader->getProgramID(), "level");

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

    /** Render thread. */
    void renderOpenGL() override
    {
        const auto scale = (float) context.getRenderingScale();
        glViewport (0, 0, juce::roundToInt (scale * (float) getWidth()), juce::roundToInt (scale * (float) getHeight()));
        glClear (GL_COLOR_BUFFER_BIT);
        // JUCE binds a vertex array of its own around each frame.
        shader->use();
        glUniform1f (levelUniform, juce::jlimit (0.0f, 1.0f, level.load (std::memory_order_relaxed)));
        glBindVertexArray (vertexArray);
        glActiveTexture (GL_TEXTURE0);
        glBindTexture (GL_TEXTURE_2D, texture);
        glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
    }

    /** Where JUCE closes the context, with it current. */
    void openGLContextClosing() override
    {
        shader.reset();
        glDeleteBuffers (1, &vertexBuffer);
        glDeleteVertexArrays (1, &vertexArray);

        if (shared)
        {
            auto& group = shareGroup();
            const std::lock_guard<std::mutex> hold (group.lock);

            if (--group.contexts == 0)
            {
                glDeleteTextures (1, &group.texture);
                group.texture = 0;
            }
        }
        else
        {
            glDeleteTextures (1, &texture);
        }

        texture = vertexArray = vertexBuffer = 0;
    }

    const std::atomic<float>& level;
    juce::OpenGLContext context;
    bool shared = false;
    std::unique_ptr<juce::OpenGLShaderProgram> shader;
    GLuint texture = 0, vertexArray = 0, vertexBuffer = 0; // render thread
    GLint levelUniform = -1;
};

class FloorProcessor final : public juce::AudioProcessor
{
public:
    FloorProcessor()
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto main = layouts.getMainOutputChannelSet();
        return main == layouts.getMainInputChannelSet() && (main == juce::AudioChannelSet::mono() || main == juce::AudioChannelSet::stereo());
    }

    using AudioProcessor::processBlock;

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    /** Audio thread: the input is the output already; the RMS of the block
        goes to the editor. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        float sum = 0.0f;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
                sum += samples[i] * samples[i];
        }

        const auto count = buffer.getNumChannels() * buffer.getNumSamples();
        level.store (count > 0 ? std::sqrt (sum / (float) count) : 0.0f, std::memory_order_relaxed);
    }

    juce::AudioProcessorEditor* createEditor() override { return new FloorEditor (*this, level); }
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return JucePlugin_Name; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    std::atomic<float> level { 0.0f };
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FloorProcessor();
}
