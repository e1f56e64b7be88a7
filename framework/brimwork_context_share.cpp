// JUCE's X11 declarations (its display connection and lock) come with its GUI
// header when asked for first.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "brimwork_context_share.h"
#include "brimwork_gl_probe.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
    #include <GL/glx.h>
#endif

#include <map>
#include <mutex>
#include <utility>

using namespace juce::gl;

struct brimwork_context_share::Root
{
    Root();
    ~Root();

    void* native = nullptr; // a GLXContext; null when none could be made
    std::mutex lock;
    std::map<const void*, Texture> textures; // guarded by lock
    std::map<std::pair<juce::String, juce::String>, GLuint> programs; // by their stages' sources; guarded by lock

    JUCE_DECLARE_NON_COPYABLE (Root)
};

namespace
{
#if JUCE_LINUX || JUCE_BSD
// From GLX_ARB_create_context and GLX_ARB_create_context_profile: the
// context JUCE makes for openGL3_2 (juce_OpenGL_linux_X11.h).
constexpr int contextMajorVersion = 0x2091, contextMinorVersion = 0x2092, contextProfileMask = 0x9126, coreProfileBit = 0x00000001;

int ignoreXError (Display*, XErrorEvent*) { return 0; }

void* makeRootContext()
{
    // Only where the windows' own contexts can be made: without GLX a GLX
    // call is not to be made at all.
    if (! brimwork::openGL32CanBeMade())
        return nullptr;

    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return nullptr;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = juce::X11Symbols::getInstance();

    // Contexts of one screen share objects whatever their configuration; this
    // one is never made current, so any RGBA configuration of it will do.
    const int configAttributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None };
    int count = 0;
    auto* configs = glXChooseFBConfig (display, x->xDefaultScreen (display), configAttributes, &count);

    if (configs == nullptr || count == 0)
    {
        if (configs != nullptr)
            x->xFree (configs);
        return nullptr;
    }

    using CreateContext = GLXContext (*) (Display*, GLXFBConfig, GLXContext, Bool, const int*);
    const auto create = reinterpret_cast<CreateContext> (glXGetProcAddressARB (reinterpret_cast<const GLubyte*> ("glXCreateContextAttribsARB")));
    GLXContext context = nullptr;

    if (create != nullptr)
    {
        const int contextAttributes[] = { contextMajorVersion, 3, contextMinorVersion, 2, contextProfileMask, coreProfileBit, None };

        // A refusal arrives as an X error: caught here, for this attempt only.
        x->xSync (display, False);
        const auto previous = x->xSetErrorHandler (ignoreXError);
        context = create (display, configs[0], nullptr, True, contextAttributes);
        x->xSync (display, False);
        x->xSetErrorHandler (previous);
    }

    x->xFree (configs);
    return context;
}

void destroyRootContext (void* native)
{
    auto* windowSystem = juce::XWindowSystem::getInstance();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (native == nullptr || display == nullptr)
        return;

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    glXDestroyContext (display, static_cast<GLXContext> (native));
}
#else
// Windows: a root context there needs a window of its own for its device
// context; not made, so each window's context keeps its own objects.
void* makeRootContext() { return nullptr; }
void destroyRootContext (void*) {}
#endif

/** The process's root, while any window holds it. */
std::mutex rootsLock;
std::weak_ptr<brimwork_context_share::Root> processRoot; // guarded by rootsLock
} // namespace

brimwork_context_share::Root::Root()
    : native (makeRootContext())
{
}

brimwork_context_share::Root::~Root()
{
    destroyRootContext (native);
}

brimwork_context_share::brimwork_context_share()
{
    const std::lock_guard<std::mutex> guard (rootsLock);
    root = processRoot.lock();

    if (root == nullptr)
    {
        root = std::make_shared<Root>();
        processRoot = root;
    }
}

brimwork_context_share::~brimwork_context_share()
{
    // The last holder destroys the root here, under the lock, so that a
    // window made meanwhile makes a new one instead of joining a dying one.
    const std::lock_guard<std::mutex> guard (rootsLock);
    root.reset();
}

void* brimwork_context_share::nativeContext() const noexcept
{
    return root->native;
}

brimwork_context_share::Texture brimwork_context_share::find (const void* key) const
{
    if (root->native == nullptr)
        return {};

    const std::lock_guard<std::mutex> guard (root->lock);
    const auto found = root->textures.find (key);
    return found != root->textures.end() ? found->second : Texture {};
}

brimwork_context_share::Texture brimwork_context_share::keep (const void* key, Texture made)
{
    jassert (root->native != nullptr && made.isValid());

    const std::lock_guard<std::mutex> guard (root->lock);
    const auto [entry, added] = root->textures.emplace (key, made);

    if (added)
    {
        // Every other context sees the texture whole once its upload has
        // finished here.
        glFinish();
    }
    else
    {
        glDeleteTextures (1, &made.id);
    }

    return entry->second;
}

GLuint brimwork_context_share::findProgram (const juce::String& vertexSource, const juce::String& fragmentSource) const
{
    if (root->native == nullptr)
        return 0;

    const auto key = std::make_pair (vertexSource, fragmentSource);
    const std::lock_guard<std::mutex> guard (root->lock);
    const auto found = root->programs.find (key);
    return found != root->programs.end() ? found->second : 0;
}

GLuint brimwork_context_share::keepProgram (const juce::String& vertexSource, const juce::String& fragmentSource, GLuint made)
{
    jassert (root->native != nullptr && made != 0);

    const auto key = std::make_pair (vertexSource, fragmentSource);
    const std::lock_guard<std::mutex> guard (root->lock);
    const auto [entry, added] = root->programs.emplace (key, made);

    if (added)
        glFinish(); // linked whole before another context uses it
    else
        glDeleteProgram (made);

    return entry->second;
}
