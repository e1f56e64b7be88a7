#include "brimwork_gui.h"
#include "brimwork_alert.h"
#include "brimwork_caption_data.h"
#include "brimwork_gl_probe.h"
#include "brimwork_glsl.h"
#include "brimwork_texture_upload.h"
#include "brimwork_window_visibility.h"

using namespace juce::gl;

brimwork_gui::brimwork_gui (juce::Component* ownerIn, brimwork_dsp* dspIn, int widthIn, int heightIn, float defaultScaleIn, bool showBannerIn)
    : showBanner (showBannerIn)
    , defaultScale (defaultScaleIn)
    , dsp (dspIn)
    , owner (ownerIn)
    , width (widthIn)
    , height (heightIn)
{
}

brimwork_gui::~brimwork_gui()
{
    // The window's destructor detaches first: a context still attached would
    // go on rendering into the half-destroyed window.
    jassert (! context.isAttached());

    bannerShader.reset();

    // After detach() no context is current here, and release() then only
    // forgets the id; the GL texture went with the context.
    if (juce::OpenGLContext::getCurrentContext() == &context)
        bannerTexture.release();
}

void brimwork_gui::attach()
{
    if (dsp->uiScale == -1.0)
        dsp->setUIScale (defaultScale);

    // setUIScale refuses nonsense; fall back on the default scale then.
    windowScale = dsp->uiScale > 0.0 ? static_cast<float> (dsp->uiScale) : defaultScale;

    if (width != 0 && height != 0)
        applyBounds();

    owner->setOpaque (true);

    // Only now that the window is whole: a host may change a parameter on
    // any thread, and a call into a window still being built would reach a
    // half-made object.
    for (const auto& id : parameterIds)
        dsp->apvts->addParameterListener (id, this);

    withOpenGL = brimwork::openGL32CanBeMade();

    if (! withOpenGL)
    {
        // Painted with JUCE's graphics instead: a context on this display
        // would crash the process or draw nothing.
        owner->repaint();
        startTimer (tickMilliseconds);
        return;
    }

    // Every window made again asks again: JUCE may have opened its display
    // connection anew.
    if (dsp->wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        brimwork::ignoreTopLevelWindowChanges();

    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    // The window draws everything itself. JUCE's component painting would make
    // the shared render thread take the message-manager lock every frame, and
    // with two windows open (meter and settings) that races the message
    // thread's X calls into a crash inside the GL driver.
    context.setComponentPaintingEnabled (false);
    context.setRenderer (this);

    if (auto* root = share.nativeContext())
        context.setNativeSharedContext (root);

    context.attachTo (*owner);
    startTimer (tickMilliseconds);
}

void brimwork_gui::detach()
{
    if (detached)
        return;

    detached = true;

    for (const auto& id : parameterIds)
        dsp->apvts->removeParameterListener (id, this);

    stopTimer();

    if (renderHeldForMessage)
    {
        renderGate.release();
        renderHeldForMessage = false;
    }

    context.detach();
}

void brimwork_gui::addParameterListener (const juce::String& id)
{
    parameterIds.push_back (id);
}

std::shared_ptr<brimwork_program> brimwork_gui::createShader (const juce::String& vertexSource, const juce::String& fragmentSource)
{
    std::shared_ptr<brimwork_program> program;

    if (const auto kept = share.findProgram (vertexSource, fragmentSource); kept != 0)
    {
        program = std::make_shared<brimwork_program> (kept);
    }
    else
    {
        program = std::make_shared<brimwork_program> (vertexSource, fragmentSource);

        // Kept for every window, this one included: ours, or one another
        // window kept meanwhile (ours is then deleted).
        if (program->isLinked() && share.nativeContext() != nullptr)
            program = std::make_shared<brimwork_program> (share.keepProgram (vertexSource, fragmentSource, program->getProgramID()));
    }

    shaders.push_back (program);
    return program;
}

void brimwork_gui::loadTexture (juce::OpenGLTexture& texture, const void* bytes, int numBytes, GLint minFilter, GLint magFilter, GLint wrapS, GLint wrapT)
{
    loadTexture (texture, juce::ImageCache::getFromMemory (bytes, numBytes), minFilter, magFilter, wrapS, wrapT);
}

void brimwork_gui::loadTexture (juce::OpenGLTexture& texture, const juce::Image& image, GLint minFilter, GLint magFilter, GLint wrapS, GLint wrapT)
{
    if (image.isValid() && brimwork::uploadFlipped (texture, image))
    {
        texture.bind();
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
        glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
    }

    textures.push_back (&texture);
}

brimwork_context_share::Texture brimwork_gui::sharedTexture (const void* key, const std::function<juce::Image()>& picture, GLint minFilter, GLint magFilter, GLint wrapS, GLint wrapT)
{
    const bool shared = share.nativeContext() != nullptr;

    if (shared)
        if (const auto kept = share.find (key); kept.isValid())
            return kept;

    const auto image = picture();
    brimwork_context_share::Texture made { brimwork::makeFlipped (image), image.getWidth(), image.getHeight() };

    if (! made.isValid())
        return {};

    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);

    if (shared)
        return share.keep (key, made);

    ownTextures.push_back (made.id);
    return made;
}

void brimwork_gui::addLayer (brimwork_layer& layer)
{
    layer.create();
    layers.push_back (&layer);
}

void brimwork_gui::contextCreated()
{
    addTextRenderer (text);

    if (showBanner)
    {
        bannerShader = createShader (brimwork::glsl::bannerVertex, brimwork::glsl::bannerFragment);
        loadTexture (bannerTexture, brimwork::captionPng, brimwork::captionPngSize, GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT);
    }

    glGenBuffers (1, &quadBuffer);
}

void brimwork_gui::contextClosing()
{
    // Released and forgotten: a context made again (a host hiding and
    // showing the window) registers each object once more.
    for (auto* texture : textures)
        texture->release();

    for (auto* layer : layers)
        layer->release();

    for (auto& program : shaders)
        program->release();

    if (! ownTextures.empty())
        glDeleteTextures (static_cast<GLsizei> (ownTextures.size()), ownTextures.data());

    textures.clear();
    ownTextures.clear();
    layers.clear();
    shaders.clear();

    const std::lock_guard<std::mutex> lock (textRenderersLock);

    for (auto* renderer : textRenderers)
        renderer->release();

    textRenderers.clear();

    glDeleteBuffers (1, &quadBuffer);
    quadBuffer = 0;
}

brimwork_gui::Registered brimwork_gui::registered() const
{
    Registered r;
    r.programs = shaders.size();
    r.textures = textures.size();
    r.quadBuffer = quadBuffer;
    r.bannerTexture = bannerTexture.getTextureID();
    r.bannerProgram = bannerShader != nullptr ? bannerShader->getProgramID() : 0;
    const std::lock_guard<std::mutex> lock (textRenderersLock);
    r.textRenderers = textRenderers.size();
    return r;
}

void brimwork_gui::bindQuad()
{
    glBindBuffer (GL_ARRAY_BUFFER, quadBuffer);
    glBufferData (GL_ARRAY_BUFFER, static_cast<GLsizeiptr> (sizeof (float) * quad.size()), quad.data(), GL_DYNAMIC_DRAW);
}
