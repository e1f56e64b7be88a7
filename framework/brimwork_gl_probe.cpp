// JUCE's X11 declarations (its display connection and lock) come with its GUI
// header when asked for first.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "brimwork_gl_probe.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
    #include <GL/glx.h>
#elif JUCE_WINDOWS
    #include <windows.h>
#endif

#include <memory>
#include <mutex>
#include <type_traits>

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
#elif JUCE_WINDOWS
    // From WGL_ARB_create_context and WGL_ARB_create_context_profile.
    constexpr int contextMajorVersion = 0x2091, contextMinorVersion = 0x2092, contextProfileMask = 0x9126, coreProfileBit = 0x00000001;

    // The context a host may have made current on this thread, made current
    // again when the attempt is over.
    struct KeepCurrentContext
    {
        HDC dc = wglGetCurrentDC();
        HGLRC context = wglGetCurrentContext();
        ~KeepCurrentContext() { wglMakeCurrent (dc, context); }
    };

    struct DeleteContext
    {
        void operator() (HGLRC context) const { wglDeleteContext (context); }
    };
    using Context = std::unique_ptr<std::remove_pointer_t<HGLRC>, DeleteContext>;

    // A hidden window of our own, its device context set to the pixel format
    // JUCE asks for: a window's pixel format can be set once only, so the
    // attempt never touches a window that is drawn.
    class ProbeWindow
    {
    public:
        ProbeWindow()
        {
            WNDCLASSW windowClass {};
            windowClass.style = CS_OWNDC;
            windowClass.lpfnWndProc = DefWindowProcW;
            windowClass.hInstance = instance;
            windowClass.lpszClassName = className;
            registered = RegisterClassW (&windowClass) != 0;
            window = CreateWindowExW (0, className, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
            dc = window != nullptr ? GetDC (window) : nullptr;
        }

        ~ProbeWindow()
        {
            if (dc != nullptr)
                ReleaseDC (window, dc);
            if (window != nullptr)
                DestroyWindow (window);
            if (registered)
                UnregisterClassW (className, instance);
        }

        ProbeWindow (const ProbeWindow&) = delete;
        ProbeWindow& operator= (const ProbeWindow&) = delete;

        HDC getDC() const { return dc; }

    private:
        static constexpr const wchar_t* className = L"brimwork OpenGL probe";
        HINSTANCE instance = static_cast<HINSTANCE> (juce::Process::getCurrentModuleInstanceHandle());
        bool registered = false;
        HWND window = nullptr;
        HDC dc = nullptr;
    };

    // As JUCE makes its contexts (juce_OpenGL_win32.h): an RGBA double-buffered
    // format, a legacy context to reach wglCreateContextAttribsARB, then the
    // 3.2 core context, which JUCE would silently replace by a legacy one.
    bool probe()
    {
        const KeepCurrentContext keep;
        const ProbeWindow probeWindow;
        const auto dc = probeWindow.getDC();

        if (dc == nullptr)
            return false;

        PIXELFORMATDESCRIPTOR format {};
        format.nSize = sizeof (format);
        format.nVersion = 1;
        format.dwFlags = PFD_SUPPORT_OPENGL | PFD_DRAW_TO_WINDOW | PFD_DOUBLEBUFFER;
        format.iPixelType = PFD_TYPE_RGBA;
        format.cColorBits = 24;
        format.cAlphaBits = 8;
        format.iLayerType = PFD_MAIN_PLANE;
        const auto formatIndex = ChoosePixelFormat (dc, &format);

        if (formatIndex == 0 || ! SetPixelFormat (dc, formatIndex, &format))
            return false;

        const Context legacy { wglCreateContext (dc) };

        if (legacy == nullptr || ! wglMakeCurrent (dc, legacy.get()))
            return false;

        using CreateContext = HGLRC (WINAPI*) (HDC, HGLRC, const int*);
        const auto create = reinterpret_cast<CreateContext> (reinterpret_cast<void*> (wglGetProcAddress ("wglCreateContextAttribsARB")));

        if (create == nullptr)
            return false;

        const int contextAttributes[] = { contextMajorVersion, 3, contextMinorVersion, 2, contextProfileMask, coreProfileBit, 0 };
        const Context core { create (dc, nullptr, contextAttributes) };
        return core != nullptr;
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
