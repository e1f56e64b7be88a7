// JUCE's X11 declarations (its display connection and lock) come with its GUI
// header when asked for first.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "brimwork_gl_probe.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
    #include <GL/glx.h>
#endif

#include <mutex>

namespace brimwork
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
    // From GLX_ARB_create_context and GLX_ARB_create_context_profile.
    constexpr int contextMajorVersion = 0x2091, contextMinorVersion = 0x2092, contextProfileMask = 0x9126, coreProfileBit = 0x00000001;

    int ignoreXError (Display*, XErrorEvent*) { return 0; }

    bool probe()
    {
        auto* windowSystem = juce::XWindowSystem::getInstance();
        auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

        if (display == nullptr)
            return false;

        const juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x = juce::X11Symbols::getInstance();
        int errorBase = 0, eventBase = 0;

        if (! glXQueryExtension (display, &errorBase, &eventBase))
            return false;

        const int configAttributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_DOUBLEBUFFER, True, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None };
        int count = 0;
        auto* configs = glXChooseFBConfig (display, x->xDefaultScreen (display), configAttributes, &count);

        if (configs == nullptr || count == 0)
        {
            if (configs != nullptr)
                x->xFree (configs);
            return false;
        }

        using CreateContext = GLXContext (*) (Display*, GLXFBConfig, GLXContext, Bool, const int*);
        const auto create = reinterpret_cast<CreateContext> (glXGetProcAddressARB (reinterpret_cast<const GLubyte*> ("glXCreateContextAttribsARB")));
        bool made = false;

        if (create != nullptr)
        {
            const int contextAttributes[] = { contextMajorVersion, 3, contextMinorVersion, 2, contextProfileMask, coreProfileBit, None };

            // A refused version arrives as an X error: caught here, for this attempt only.
            x->xSync (display, False);
            const auto previous = x->xSetErrorHandler (ignoreXError);
            auto* context = create (display, configs[0], nullptr, True, contextAttributes);
            x->xSync (display, False);
            x->xSetErrorHandler (previous);

            if (context != nullptr)
            {
                glXDestroyContext (display, context);
                made = true;
            }
        }

        x->xFree (configs);
        return made;
    }
#else
    bool probe()
    {
        return true;
    }
#endif
} // namespace

bool openGL32CanBeMade()
{
    static std::once_flag once;
    static bool canBeMade = false;
    std::call_once (once, []
                    { canBeMade = probe(); });
    return canBeMade;
}
} // namespace brimwork
