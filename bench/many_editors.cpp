// Many editors of one VST3 plug-in in one host process, made the way Ardour
// makes them (as tests/hosts/vst3-editors.cpp does for two): the binary
// dlopened (ModuleEntry, GetPluginFactory), N instances (component and
// controller, connected, the processor active), an editor view of each in an
// X window of its own, host frames that all hand out ONE run loop, which the
// main thread dispatches with select. One audio thread processes every
// instance in turn, paced in real time (48 kHz, 512-sample blocks, each
// started at its deadline), with silence or a -18 dBFS 1 kHz sine. Prints
// one line of key=value figures (bench/many.sh makes the table):
//   plugin editors signal seconds     what ran
//   first_frame_s                     editors opened to the last editor's first frame
//   fps_min fps_median fps_max        frames per second of each editor over the measuring period
//   drawn                             editors that drew at least one frame
//   cpu_pct                           user + system time of the process, % of one core
//   rss_kib hwm_kib                   VmRSS and VmHWM at the end of the measuring period
//   late_ms                           worst lateness of the host's own 10 ms tick
//   audio_late_blocks                 blocks that started a whole block late
//   stereo_s stereo_late_ms stereo_done stereo_width_min stereo_width_max
//   stereo_longest_fd_ms stereo_longest_onsize_ms      (--toggle-stereo)
//                                     the slowest instance's transition (to the widest
//                                     final width, which it kept), the tick's worst
//                                     lateness during it, instances that ended at that
//                                     width, the final widths, the longest single call
//                                     of a plug-in's file descriptor handler and of
//                                     IPlugView::onSize while it lasted
// Frames are counted by bench/swap_count.c, preloaded (LD_PRELOAD): each GLX
// drawable is the editor whose window holds it in the X window tree.
// Usage: kelvo_many_editors BINARY.so N --seconds S [--sine] [--toggle-stereo]

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <pluginterfaces/vst/vstspeaker.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/select.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using Clock = std::chrono::steady_clock; // CLOCK_MONOTONIC, the shim's clock

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double sineHertz = 1000.0;
constexpr double sineDecibels = -18.0; // peak, dBFS
constexpr double pi = 3.14159265358979323846;
constexpr auto tickPeriod = std::chrono::milliseconds (10);
// The editors' first frames: a generous limit for 32 editors compiling
// their shaders on llvmpipe on 2 busy cores.
constexpr auto firstFrameLimit = std::chrono::seconds (180);
// After the last first frame, before measuring: the windows' start-up
// (atlas decodes, shader builds, the window manager's placing) is over.
constexpr auto settleTime = std::chrono::seconds (2);
// A transition is over once no view has changed size while the host's tick
// ran this many times (2.5 s of ticks on time): longer than the plug-in's own
// 1.5 s window for late echoes of its sizes. Counted in ticks, so that a
// message thread stalled inside one call does not pass for a quiet one.
constexpr long transitionQuietTicks = 250;
constexpr auto transitionLimit = std::chrono::seconds (60);
// The parameter --toggle-stereo sets: Kelvo's title (plugin/KelvoParameters.h).
constexpr const char* stereoTitle = "Stereo";

Display* display = nullptr; // the host's own connection; main thread

double secondsSince (Clock::time_point start, Clock::time_point end = Clock::now())
{
    return std::chrono::duration<double> (end - start).count();
}

Clock::time_point fromMonotonicNanoseconds (long long nanoseconds)
{
    return Clock::time_point (std::chrono::nanoseconds (nanoseconds));
}

bool sameIid (const TUID a, const TUID b)
{
    return std::memcmp (a, b, sizeof (TUID)) == 0;
}

int ignoreXErrors (Display*, XErrorEvent*)
{
    return 0; // a drawable gone while the tree is walked
}

/** The host's tick: due every 10 ms in the main loop, late by however long
    the loop was kept from it. Main thread. */
struct Tick
{
    Clock::time_point due = Clock::now() + tickPeriod;
    double worst = 0; // seconds, since the last reset
    long count = 0; // ticks run
    std::vector<std::pair<Clock::time_point, double>>* samples = nullptr; // when and how late, while set

    void runIfDue (Clock::time_point now)
    {
        if (now < due)
            return;

        ++count;
        const auto late = secondsSince (due, now);
        worst = std::max (worst, late);

        if (samples != nullptr)
            samples->emplace_back (now, late);

        while (due <= now)
            due += tickPeriod;
    }
};

/** The host's one run loop for every plug-in view, as Ardour has it, with
    the host's own tick. Main thread; owned by main (no reference counting). */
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

    /** While set, the longest single onFDIsSet call so far, in seconds. */
    double* longestHandler = nullptr;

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

    /** Dispatches until `until`. */
    void runUntil (Clock::time_point until)
    {
        while (Clock::now() < until)
            runOnce (until);
    }

    /** Dispatches until `done` holds (true) or `limit` has passed (false). */
    template <typename Condition>
    bool runUntil (Condition done, Clock::duration limit)
    {
        for (const auto deadline = Clock::now() + limit; ! done();)
        {
            if (Clock::now() >= deadline)
                return false;

            runOnce (std::min (deadline, Clock::now() + std::chrono::milliseconds (20)));
        }

        return true;
    }

    Tick tick;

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

    /** One select, at most until `until`, the next timer or the tick, then
        whatever is ready and due. */
    void runOnce (Clock::time_point until)
    {
        auto wake = std::min (until, tick.due);

        for (const auto& t : timers)
            wake = std::min (wake, t.due);

        fd_set readable;
        FD_ZERO (&readable);
        int highest = ConnectionNumber (display);
        FD_SET (highest, &readable);

        for (const auto& h : handlers)
        {
            FD_SET (h.fd, &readable);
            highest = std::max (highest, h.fd);
        }

        const auto wait = std::max<long long> (0, std::chrono::duration_cast<std::chrono::microseconds> (wake - Clock::now()).count());
        timeval timeout { static_cast<time_t> (wait / 1000000), static_cast<suseconds_t> (wait % 1000000) };

        if (select (highest + 1, &readable, nullptr, nullptr, &timeout) > 0)
        {
            // A callback may register and unregister: each entry still there
            // when its turn comes is called.
            for (const auto& h : std::vector<Handler> (handlers))
            {
                if (FD_ISSET (h.fd, &readable) && std::find (handlers.begin(), handlers.end(), h) != handlers.end())
                {
                    const auto called = Clock::now();
                    h.handler->onFDIsSet (h.fd);

                    if (longestHandler != nullptr)
                        *longestHandler = std::max (*longestHandler, secondsSince (called));
                }
            }
        }

        // The host's own connection: nothing asked for, but the queue is kept empty.
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
        }

        auto now = Clock::now();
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

        tick.runIfDue (Clock::now());
    }

    std::vector<Handler> handlers;
    std::vector<Timer> timers;
};

/** The host's frame around one view, with the shared run loop. Main thread;
    owned by its editor. */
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
        if (newSize->getWidth() != size.getWidth() || newSize->getHeight() != size.getHeight())
        {
            lastChange = Clock::now();
            lastChangeTick = loop.tick.count;
        }

        size = *newSize;
        XResizeWindow (display, window, static_cast<unsigned> (std::max (1, size.getWidth())), static_cast<unsigned> (std::max (1, size.getHeight())));
        XSync (display, False);
        const auto called = Clock::now();
        view->onSize (newSize);

        if (longestOnSize != nullptr)
            *longestOnSize = std::max (*longestOnSize, secondsSince (called));

        return kResultTrue;
    }

    Window window = 0;
    double* longestOnSize = nullptr; // while set, the longest onSize call so far, in seconds
    ViewRect size;
    Clock::time_point lastChange {};
    long lastChangeTick = 0; // the host tick's count at the last change

private:
    SharedRunLoop& loop;
};

/** What the plug-in learns of its host. Main thread; owned by main. */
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
        const char host[] = "kelvo_many_editors";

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
    explicit Module (const char* path)
        : handle (dlopen (path, RTLD_NOW | RTLD_LOCAL))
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
            {
                std::memcpy (audioClass, info.cid, sizeof (TUID));
                name = info.name;
            }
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
    std::string name;
};

/** One plug-in instance: the component and its controller, initialised and
    connected, its processor set up for stereo 512-sample blocks at 48 kHz
    and processing. Main thread, but for process(), which the audio thread
    calls. */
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

        component->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor));

        if (processor == nullptr)
            return;

        Vst::SpeakerArrangement stereoIn = Vst::SpeakerArr::kStereo, stereoOut = Vst::SpeakerArr::kStereo;
        processor->setBusArrangements (&stereoIn, 1, &stereoOut, 1);
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
        processor->setupProcessing (setup);
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        active = component->setActive (true) == kResultOk;
        processor->setProcessing (true);
    }

    ~Instance()
    {
        if (processor != nullptr)
        {
            processor->setProcessing (false);

            if (active)
                component->setActive (false);

            processor->release();
        }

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

    bool ready() const { return controller != nullptr && processor != nullptr && active; }

    /** The VST3 id of the parameter titled `title`, or -1. */
    int64_t parameterId (const char* title) const
    {
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (i, info);
            size_t c = 0;

            while (title[c] != 0 && info.title[c] == title[c])
                ++c;

            if (title[c] == 0 && info.title[c] == 0)
                return info.id;
        }

        return -1;
    }

    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    bool active = false;
};

/** An editor view of `instance` in an X window of its own at (left, top),
    in a frame with the shared run loop. Main thread. */
class Editor
{
public:
    Editor (Instance& instance, SharedRunLoop& loop, int left, int top)
        : frame (loop)
        , view (instance.controller->createView (Vst::ViewType::kEditor))
    {
        if (view == nullptr)
            return;

        ViewRect size (0, 0, 400, 300);
        view->getSize (&size);
        frame.size = size;
        frame.window = XCreateSimpleWindow (display, DefaultRootWindow (display), left, top, static_cast<unsigned> (size.getWidth()), static_cast<unsigned> (size.getHeight()), 0, 0, 0);

        // Where the host put it, not where the window manager would.
        XSizeHints hints {};
        hints.flags = USPosition | PPosition;
        hints.x = left;
        hints.y = top;
        XSetWMNormalHints (display, frame.window, &hints);
        XStoreName (display, frame.window, "kelvo_many_editors");
        XMapWindow (display, frame.window);
        XSync (display, False);
        view->setFrame (&frame);
        attached = view->attached (reinterpret_cast<void*> (frame.window), kPlatformTypeX11EmbedWindowID) == kResultTrue;
    }

    ~Editor()
    {
        if (view != nullptr)
        {
            view->removed();
            view->setFrame (nullptr);
            view->release();
        }

        if (frame.window != 0)
            XDestroyWindow (display, frame.window);
    }

    HostFrame frame;
    IPlugView* view;
    bool attached = false;
    unsigned long frames = 0; // swaps of its drawables so far
    Clock::time_point firstFrame = Clock::time_point::max();
};

/** The preloaded shim's table (bench/swap_count.c) seen per editor. Main thread. */
class FrameCounter
{
public:
    FrameCounter()
        : read (reinterpret_cast<ReadCounts> (dlsym (RTLD_DEFAULT, "kelvo_swap_counts")))
    {
    }

    bool available() const { return read != nullptr; }

    /** Every editor's frames and first frame, from its drawables' swaps;
        frames of drawables in no editor's window go to `stray`. */
    void update (std::vector<std::unique_ptr<Editor>>& editors)
    {
        if (read == nullptr)
            return;

        constexpr int capacity = 1024; // the shim's table size
        std::vector<unsigned long> drawables (capacity), swaps (capacity);
        std::vector<long long> firsts (capacity);
        const int count = read (drawables.data(), swaps.data(), firsts.data(), capacity);

        for (auto& editor : editors)
        {
            editor->frames = 0;
            editor->firstFrame = Clock::time_point::max();
        }

        stray = 0;

        for (int i = 0; i < count; ++i)
        {
            auto known = owners.find (drawables[(size_t) i]);

            if (known == owners.end())
                known = owners.emplace (drawables[(size_t) i], ownerOf (drawables[(size_t) i], editors)).first;

            if (known->second < 0)
            {
                stray += swaps[(size_t) i];
                continue;
            }

            auto& editor = *editors[(size_t) known->second];
            editor.frames += swaps[(size_t) i];
            editor.firstFrame = std::min (editor.firstFrame, fromMonotonicNanoseconds (firsts[(size_t) i]));
        }
    }

    unsigned long stray = 0;

private:
    using ReadCounts = int (*) (unsigned long*, unsigned long*, long long*, int);

    /** The editor whose host window holds the drawable, or -1. */
    static int ownerOf (Window window, const std::vector<std::unique_ptr<Editor>>& editors)
    {
        // JUCE nests the GL window in its peer, the peer in the host's window.
        for (int depth = 0; depth < 16 && window != 0; ++depth)
        {
            for (size_t e = 0; e < editors.size(); ++e)
                if (editors[e]->frame.window == window)
                    return static_cast<int> (e);

            Window root = 0, parent = 0, *children = nullptr;
            unsigned childCount = 0;

            if (XQueryTree (display, window, &root, &parent, &children, &childCount) == 0)
                return -1;

            if (children != nullptr)
                XFree (children);

            if (parent == root)
                return -1;

            window = parent;
        }

        return -1;
    }

    const ReadCounts read;
    std::map<unsigned long, int> owners;
};

/** Calls every instance's process() at each block's deadline. */
class AudioThread
{
public:
    AudioThread (std::vector<std::unique_ptr<Instance>>& instancesToRun, bool sine)
        : instances (instancesToRun)
        , withSine (sine)
        , thread ([this]
                  { run(); })
    {
    }

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    std::atomic<int> lateBlocks { 0 };

private:
    void run()
    {
        std::vector<float> left (blockSize), right (blockSize), outLeft (blockSize), outRight (blockSize);
        float* inputs[] = { left.data(), right.data() };
        float* outputs[] = { outLeft.data(), outRight.data() };
        Vst::AudioBusBuffers in {}, out {};
        in.numChannels = out.numChannels = 2;
        in.channelBuffers32 = inputs;
        out.channelBuffers32 = outputs;

        Vst::ProcessContext transport {};
        transport.sampleRate = sampleRate;

        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = blockSize;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        data.processContext = &transport;

        const auto amplitude = static_cast<float> (std::pow (10.0, sineDecibels / 20.0));
        const auto start = Clock::now();
        long long sample = 0;

        for (long long block = 0; running; ++block)
        {
            for (int i = 0; i < blockSize; ++i, ++sample)
                left[(size_t) i] = right[(size_t) i] = withSine ? amplitude * static_cast<float> (std::sin (2.0 * pi * sineHertz * static_cast<double> (sample) / sampleRate)) : 0.0f;

            transport.projectTimeSamples = sample - blockSize;

            for (auto& instance : instances)
                instance->processor->process (data);

            // Block n starts at n * 512 / 48000 s: in nanoseconds n * 32e6 / 3, exact in integers.
            const auto next = start + std::chrono::nanoseconds ((block + 1) * 32000000LL / 3);

            if (Clock::now() > next + std::chrono::nanoseconds (32000000LL / 3))
                ++lateBlocks;

            std::this_thread::sleep_until (next);
        }
    }

    std::vector<std::unique_ptr<Instance>>& instances;
    const bool withSine;
    std::atomic<bool> running { true };
    std::thread thread;
};

double processorSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return static_cast<double> (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + static_cast<double> (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

/** A field of /proc/self/status in KiB, or -1. */
long statusKib (const char* field)
{
    std::ifstream status ("/proc/self/status");
    const std::string prefix = std::string (field) + ":";

    for (std::string line; std::getline (status, line);)
        if (line.compare (0, prefix.size(), prefix) == 0)
            return std::strtol (line.c_str() + prefix.size(), nullptr, 10);

    return -1;
}

int usage()
{
    std::fprintf (stderr, "usage: kelvo_many_editors BINARY.so N --seconds S [--sine] [--toggle-stereo]\n");
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
        return usage();

    const char* binary = argv[1];
    const int count = std::atoi (argv[2]);
    double seconds = 10;
    bool sine = false, toggle = false;

    for (int i = 3; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--seconds") == 0 && i + 1 < argc)
            seconds = std::atof (argv[++i]);
        else if (std::strcmp (argv[i], "--sine") == 0)
            sine = true;
        else if (std::strcmp (argv[i], "--toggle-stereo") == 0)
            toggle = true;
        else
            return usage();
    }

    if (count < 1 || seconds <= 0)
        return usage();

    XInitThreads();
    display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        std::fprintf (stderr, "no X display\n");
        return 1;
    }

    XSetErrorHandler (ignoreXErrors);

    FrameCounter counter;

    if (! counter.available())
        std::fprintf (stderr, "kelvo_swap_counts not found: preload libkelvo_swap_count.so to count frames\n");

    HostApplication host;
    SharedRunLoop loop;
    Module module (binary);

    if (module.factory == nullptr)
    {
        std::fprintf (stderr, "%s: %s\n", binary, module.handle == nullptr ? dlerror() : "no ModuleEntry or factory");
        return 1;
    }

    std::vector<std::unique_ptr<Instance>> instances;

    for (int i = 0; i < count; ++i)
    {
        instances.push_back (std::make_unique<Instance> (module, host));

        if (! instances.back()->ready())
        {
            std::fprintf (stderr, "instance %d could not be made and activated\n", i);
            return 1;
        }
    }

    auto audio = std::make_unique<AudioThread> (instances, sine);

    // A grid on the screen, one window per cell; with --toggle-stereo the
    // cells are as wide as the stereo window while the screen holds them.
    const int screenWidth = DisplayWidth (display, DefaultScreen (display)), screenHeight = DisplayHeight (display, DefaultScreen (display));
    constexpr int monoWidth = 505, stereoWidth = 1010, rowHeight = 321 + 30; // the meter window with a title bar's room
    const int rows = std::max (1, screenHeight / rowHeight);
    const int pitch = toggle && (screenWidth / stereoWidth) * rows >= count ? stereoWidth : monoWidth;
    const int columns = std::max (1, screenWidth / pitch);

    std::vector<std::unique_ptr<Editor>> editors;
    const auto opened = Clock::now();

    for (int i = 0; i < count; ++i)
    {
        const int cell = i % (columns * rows);
        editors.push_back (std::make_unique<Editor> (*instances[(size_t) i], loop, (cell % columns) * pitch, (cell / columns) * rowHeight));

        if (! editors.back()->attached)
        {
            std::fprintf (stderr, "editor %d was not attached\n", i);
            return 1;
        }
    }

    const auto allDrawn = [&]
    {
        counter.update (editors);
        return std::all_of (editors.begin(), editors.end(), [] (const std::unique_ptr<Editor>& e)
                            { return e->frames > 0; });
    };
    const bool everyEditorDrew = loop.runUntil (allDrawn, firstFrameLimit);
    auto lastFirstFrame = opened;

    for (auto& editor : editors)
        if (editor->frames > 0)
            lastFirstFrame = std::max (lastFirstFrame, editor->firstFrame);

    loop.runUntil (Clock::now() + settleTime);

    // The measuring period.
    counter.update (editors);
    std::vector<unsigned long> framesBefore;

    for (auto& editor : editors)
        framesBefore.push_back (editor->frames);

    const auto cpuBefore = processorSeconds();
    const auto measureStart = Clock::now();
    loop.tick.worst = 0;
    loop.runUntil (measureStart + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (seconds)));
    const auto measured = secondsSince (measureStart);
    const auto cpu = processorSeconds() - cpuBefore;
    const auto worstLate = loop.tick.worst;
    const auto rss = statusKib ("VmRSS"), hwm = statusKib ("VmHWM");
    counter.update (editors);

    std::vector<double> fps;
    int drawn = 0;

    for (size_t e = 0; e < editors.size(); ++e)
    {
        fps.push_back (static_cast<double> (editors[e]->frames - framesBefore[e]) / measured);
        drawn += editors[e]->frames > 0 ? 1 : 0;
    }

    std::sort (fps.begin(), fps.end());
    const auto median = fps.size() % 2 == 1 ? fps[fps.size() / 2] : 0.5 * (fps[fps.size() / 2 - 1] + fps[fps.size() / 2]);

    std::printf ("plugin=%s editors=%d signal=%s seconds=%.1f first_frame_s=", module.name.c_str(), count, sine ? "sine" : "rest", measured);

    if (everyEditorDrew)
        std::printf ("%.3f", secondsSince (opened, lastFirstFrame));
    else
        std::printf ("none");

    std::printf (" fps_min=%.1f fps_median=%.1f fps_max=%.1f drawn=%d stray_frames=%lu cpu_pct=%.1f rss_kib=%ld hwm_kib=%ld late_ms=%.1f audio_late_blocks=%d",
                 counter.available() ? fps.front() : -1.0,
                 counter.available() ? median : -1.0,
                 counter.available() ? fps.back() : -1.0,
                 drawn,
                 counter.stray,
                 100.0 * cpu / measured,
                 rss,
                 hwm,
                 1000.0 * worstLate,
                 audio->lateBlocks.load());

    if (toggle)
    {
        // Stereo on in every controller at once, then the views followed
        // until none has changed size for a while.
        std::vector<int> widthsBefore;
        bool found = true;

        for (auto& editor : editors)
            widthsBefore.push_back (editor->frame.size.getWidth());

        std::vector<std::pair<Clock::time_point, double>> lateness;
        double longestHandler = 0, longestOnSize = 0;
        loop.tick.samples = &lateness;
        loop.longestHandler = &longestHandler;

        for (auto& editor : editors)
            editor->frame.longestOnSize = &longestOnSize;

        const auto toggled = Clock::now();

        for (auto& instance : instances)
        {
            const auto id = instance->parameterId (stereoTitle);
            found = found && id >= 0;

            if (id >= 0)
                instance->controller->setParamNormalized (static_cast<Vst::ParamID> (id), 1.0);
        }

        const auto ticksAtToggle = loop.tick.count;
        const auto quiet = [&]
        {
            auto last = ticksAtToggle;

            for (auto& editor : editors)
                last = std::max (last, editor->frame.lastChangeTick);

            return loop.tick.count - last >= transitionQuietTicks;
        };
        loop.runUntil (quiet, transitionLimit);
        loop.tick.samples = nullptr;
        loop.longestHandler = nullptr;

        for (auto& editor : editors)
            editor->frame.longestOnSize = nullptr;

        // Over for an instance once its view has the widest final width and
        // keeps it: at its last change of size.
        int narrowest = std::numeric_limits<int>::max(), widest = 0, done = 0;

        for (auto& editor : editors)
        {
            narrowest = std::min (narrowest, editor->frame.size.getWidth());
            widest = std::max (widest, editor->frame.size.getWidth());
        }

        auto slowest = toggled;

        for (size_t e = 0; e < editors.size(); ++e)
        {
            const auto& frame = editors[e]->frame;

            if (frame.size.getWidth() == widest && widest != widthsBefore[e] && frame.lastChange > toggled)
            {
                ++done;
                slowest = std::max (slowest, frame.lastChange);
            }
        }

        double worstDuring = 0;

        for (const auto& [when, late] : lateness)
            if (when <= slowest + tickPeriod)
                worstDuring = std::max (worstDuring, late);

        if (found && done > 0)
            std::printf (" stereo_s=%.3f", secondsSince (toggled, slowest));
        else
            std::printf (" stereo_s=none");

        std::printf (" stereo_late_ms=%.1f stereo_done=%d stereo_width_min=%d stereo_width_max=%d stereo_longest_fd_ms=%.1f stereo_longest_onsize_ms=%.1f",
                     1000.0 * worstDuring,
                     done,
                     narrowest,
                     widest,
                     1000.0 * longestHandler,
                     1000.0 * longestOnSize);
    }

    std::printf ("\n");
    std::fflush (stdout);

    // Taken down as a host does: audio stopped, editors closed, instances
    // let go, then the module.
    audio.reset();
    editors.clear();
    instances.clear();
    XCloseDisplay (display);
    return 0;
}
