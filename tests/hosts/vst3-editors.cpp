// Two Kelvo editors in one VST3 host process, made the way Ardour makes them:
// the binary dlopened (ModuleEntry, GetPluginFactory), two plug-in instances
// (component and controller, connected), an editor view of each attached to
// an X window of its own, and host frames that all hand out ONE run loop. The
// run loop keeps the plug-in's handlers and timers and dispatches them (select
// on the file descriptors) while the test waits. Closing one editor must leave
// the other one running. A process of its own: the plug-in carries its own
// copy of JUCE. Needs an X display with a window manager; exits with 77 (skip)
// without one. Everything runs on the test's main thread, which becomes
// JUCE's message thread once an editor is attached.
// Usage: kelvo_vst3_editor_tests (KELVO_VST3_BINARY names the plug-in).

#include "KelvoParameters.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <sys/select.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

using namespace Steinberg;
using Clock = std::chrono::steady_clock;

namespace
{
Display* display = nullptr; // the host's own connection; main thread

bool sameIid (const TUID a, const TUID b)
{
    return std::memcmp (a, b, sizeof (TUID)) == 0;
}

/** The host's one run loop for every plug-in view, as Ardour has it: it keeps
    what plug-ins register and runs it while the test waits. The test's
    thread; owned by the test (no reference counting, as hosts do). */
class SharedRunLoop final : public Linux::IRunLoop
{
public:
    tresult PLUGIN_API queryInterface (const TUID targetIid, void** obj) override
    {
        *obj = sameIid (targetIid, Linux::IRunLoop_iid) || sameIid (targetIid, FUnknown_iid) ? this : nullptr;
        return *obj != nullptr ? kResultOk : kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        handlers.push_back ({ handler, fd });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const Handler& h)
                                        { return h.handler == handler; }),
                        handlers.end());
        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        timers.push_back ({ handler, std::chrono::milliseconds (milliseconds), Clock::now() + std::chrono::milliseconds (milliseconds) });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const Timer& t)
                                      { return t.handler == handler; }),
                      timers.end());
        return kResultTrue;
    }

    /** File descriptors and timers registered now. */
    size_t registered() const { return handlers.size() + timers.size(); }
    /** File descriptors found ready and handed to their handler so far. */
    int dispatched() const { return fdCallbacks; }

    /** Runs the loop until `done` holds (true) or `limit` has passed (false). */
    template <typename Condition>
    bool runUntil (Condition done, std::chrono::seconds limit)
    {
        for (const auto deadline = Clock::now() + limit; ! done();)
        {
            if (Clock::now() >= deadline)
                return false;

            runOnce (std::chrono::milliseconds (20));
        }

        return true;
    }

private:
    struct Handler
    {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;
        bool operator== (const Handler& other) const { return handler == other.handler && fd == other.fd; }
    };

    struct Timer
    {
        Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };

    void runOnce (std::chrono::milliseconds longest)
    {
        fd_set readable;
        FD_ZERO (&readable);
        int highest = -1;

        for (const auto& h : handlers)
        {
            FD_SET (h.fd, &readable);
            highest = std::max (highest, h.fd);
        }

        timeval timeout { 0, static_cast<suseconds_t> (std::chrono::microseconds (longest).count()) };

        if (select (highest + 1, &readable, nullptr, nullptr, &timeout) > 0)
        {
            // A callback may register and unregister: each entry still there
            // when its turn comes is called.
            for (const auto& h : std::vector<Handler> (handlers))
            {
                if (FD_ISSET (h.fd, &readable) && std::find (handlers.begin(), handlers.end(), h) != handlers.end())
                {
                    ++fdCallbacks;
                    h.handler->onFDIsSet (h.fd);
                }
            }
        }

        const auto now = Clock::now();
        std::vector<Linux::ITimerHandler*> due;

        for (auto& t : timers)
        {
            if (t.due <= now)
            {
                t.due = now + t.interval;
                due.push_back (t.handler);
            }
        }

        for (auto* handler : due)
            if (std::any_of (timers.begin(), timers.end(), [handler] (const Timer& t)
                             { return t.handler == handler; }))
                handler->onTimer();
    }

    std::vector<Handler> handlers;
    std::vector<Timer> timers;
    int fdCallbacks = 0;
};

/** The host's frame around one view, with the shared run loop. The test's
    thread; owned by the test. */
class HostFrame final : public IPlugFrame
{
public:
    explicit HostFrame (SharedRunLoop& loopToShare)
        : loop (loopToShare)
    {
    }

    tresult PLUGIN_API queryInterface (const TUID targetIid, void** obj) override
    {
        if (sameIid (targetIid, Linux::IRunLoop_iid))
            return loop.queryInterface (targetIid, obj);

        *obj = sameIid (targetIid, IPlugFrame_iid) || sameIid (targetIid, FUnknown_iid) ? this : nullptr;
        return *obj != nullptr ? kResultOk : kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    /** Sizes the window and tells the view, as hosts do. */
    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        lastView = view;
        lastSize = *newSize;
        XResizeWindow (display, window, static_cast<unsigned> (newSize->getWidth()), static_cast<unsigned> (newSize->getHeight()));
        XSync (display, False);
        view->onSize (newSize);
        return kResultTrue;
    }

    Window window = 0;
    IPlugView* lastView = nullptr;
    ViewRect lastSize;

private:
    SharedRunLoop& loop;
};

/** What the plug-in learns of its host. The test's thread; owned by the
    test. */
class HostApplication final : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API queryInterface (const TUID targetIid, void** obj) override
    {
        *obj = sameIid (targetIid, Vst::IHostApplication_iid) || sameIid (targetIid, FUnknown_iid) ? this : nullptr;
        return *obj != nullptr ? kResultOk : kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char host[] = "kelvo_vst3_editor_tests";

        for (size_t i = 0; i < sizeof (host); ++i)
            name[i] = static_cast<Vst::TChar> (host[i]);

        return kResultOk;
    }

    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }
};

/** The binary loaded as a host loads it, its factory and its audio class. */
class Module
{
public:
    Module()
        : handle (dlopen (KELVO_VST3_BINARY, RTLD_NOW | RTLD_LOCAL))
    {
        if (handle == nullptr)
            return;

        const auto entry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry"));
        const auto getFactory = reinterpret_cast<GetFactoryProc> (dlsym (handle, "GetPluginFactory"));

        if (entry == nullptr || getFactory == nullptr || ! entry (handle))
            return;

        entered = true;
        factory = getFactory();

        for (int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
        {
            PClassInfo info;

            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                std::memcpy (audioClass, info.cid, sizeof (TUID));
        }
    }

    ~Module()
    {
        if (factory != nullptr)
            factory->release();

        if (entered)
            reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit"))();

        if (handle != nullptr)
            dlclose (handle);
    }

    void* const handle;
    bool entered = false;
    IPluginFactory* factory = nullptr;
    TUID audioClass {};
};

/** One plug-in instance: the component and its controller, initialised and
    connected. */
class Instance
{
public:
    Instance (Module& module, HostApplication& host)
    {
        module.factory->createInstance (module.audioClass, Vst::IComponent_iid, reinterpret_cast<void**> (&component));

        TUID controllerClass {};

        if (component == nullptr || component->initialize (&host) != kResultOk || component->getControllerClassId (controllerClass) != kResultOk)
            return;

        module.factory->createInstance (controllerClass, Vst::IEditController_iid, reinterpret_cast<void**> (&controller));

        if (controller == nullptr || controller->initialize (&host) != kResultOk)
            return;

        component->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&componentPoint));
        controller->queryInterface (Vst::IConnectionPoint_iid, reinterpret_cast<void**> (&controllerPoint));

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
    }

    ~Instance()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        for (auto* point : { componentPoint, controllerPoint })
            if (point != nullptr)
                point->release();

        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }

        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    /** The VST3 id of the parameter named `name`, or -1. */
    int64_t parameterId (const char* name) const
    {
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (i, info);
            size_t c = 0;

            while (name[c] != 0 && info.title[c] == name[c])
                ++c;

            if (name[c] == 0 && info.title[c] == 0)
                return info.id;
        }

        return -1;
    }

    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
};

/** An editor view of `instance` in an X window of its own, in a frame with
    the shared run loop. */
class Editor
{
public:
    Editor (Instance& instance, SharedRunLoop& loop, int left)
        : frame (loop)
        , view (instance.controller->createView (Vst::ViewType::kEditor))
    {
        ViewRect size (0, 0, 400, 300);

        if (view == nullptr)
            return;

        view->getSize (&size);
        frame.window = XCreateSimpleWindow (display, DefaultRootWindow (display), left, 0, static_cast<unsigned> (size.getWidth()), static_cast<unsigned> (size.getHeight()), 0, 0, 0);
        XMapWindow (display, frame.window);
        XSync (display, False);
        view->setFrame (&frame);
        isAttached = view->attached (reinterpret_cast<void*> (frame.window), kPlatformTypeX11EmbedWindowID) == kResultTrue;
    }

    ~Editor()
    {
        close (Order::removedFirst);

        if (frame.window != 0)
            XDestroyWindow (display, frame.window);
    }

    /** The orders hosts take a view down in. */
    enum class Order
    {
        removedFirst,
        frameFirst
    };

    /** Takes the view down and lets it go. */
    void close (Order order)
    {
        if (view == nullptr)
            return;

        if (order == Order::frameFirst)
            view->setFrame (nullptr);

        view->removed();

        if (order == Order::removedFirst)
            view->setFrame (nullptr);

        view->release();
        view = nullptr;
    }

    HostFrame frame;
    IPlugView* view;
    bool isAttached = false;
};
} // namespace

TEST (Vst3Editors, ClosingOneEditorLeavesTheOtherRunningAndTheLastLeavesNothingBehind)
{
    HostApplication host;
    SharedRunLoop loop;
    Module module;
    ASSERT_NE (module.factory, nullptr) << (module.handle == nullptr ? dlerror() : "no ModuleEntry or factory");

    Instance first (module, host), second (module, host);
    ASSERT_NE (first.controller, nullptr);
    ASSERT_NE (second.controller, nullptr);
    const auto stereo = second.parameterId (KelvoParameters::declaration (KelvoParameters::stereo).name);
    ASSERT_GE (stereo, 0);

    Editor closing (first, loop, 0), staying (second, loop, 600);
    ASSERT_TRUE (closing.isAttached);
    ASSERT_TRUE (staying.isAttached);

    // Attached: JUCE's handler is on the host's loop and gets its events.
    ASSERT_GT (loop.registered(), 0u);
    ASSERT_TRUE (loop.runUntil ([&]
                                { return loop.dispatched() > 0; },
                                std::chrono::seconds (20)));

    // One editor closed (the plug-in removed, or its window switched to the
    // host's generic controls): the other editor's handler stays ...
    closing.close (Editor::Order::removedFirst);
    EXPECT_GT (loop.registered(), 0u) << "closing one editor took the other one's handler off the host's loop";

    // ... and its timers keep running: Stereo set by the host widens it,
    // which it asks the host for in the name of the view the host knows.
    const auto monoWidth = staying.frame.lastSize.getWidth();
    ASSERT_GT (monoWidth, 0) << "no size asked for when attached";
    const auto dispatchedBefore = loop.dispatched();
    second.controller->setParamNormalized (static_cast<Vst::ParamID> (stereo), 1.0);
    EXPECT_TRUE (loop.runUntil ([&]
                                { return staying.frame.lastSize.getWidth() > monoWidth; },
                                std::chrono::seconds (30)))
        << "the remaining editor did not follow Stereo (width " << staying.frame.lastSize.getWidth() << ")";
    EXPECT_EQ (staying.frame.lastView, staying.view);
    EXPECT_GT (loop.dispatched(), dispatchedBefore);

    // The last editor closed, its frame taken back first: nothing is left on
    // the host's loop.
    staying.close (Editor::Order::frameFirst);
    EXPECT_EQ (loop.registered(), 0u);
}

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    XInitThreads();
    display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        std::fprintf (stderr, "no X display: skipped\n");
        return 77;
    }

    // The plug-in's settings go to a fresh folder, never the user's.
    char folder[] = "/tmp/kelvo-vst3-editors-XXXXXX";

    if (mkdtemp (folder) == nullptr)
        return 1;

    setenv ("XDG_CONFIG_HOME", folder, 1);
    const auto result = RUN_ALL_TESTS();
    XCloseDisplay (display);
    std::filesystem::remove_all (folder);
    return result;
}
