#pragma once

#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/gui/iplugview.h>

#include <atomic>

/** One editor's own run loop: every call goes on to the run loop of the
    host's frame, unchanged. What it adds is a pointer of its own.

    JUCE 7.0.5's VST3 wrapper keeps the run loops of all open editors in one
    multiset and, when an editor is removed, erases every entry equal to that
    editor's run loop. A host that hands all views the same IRunLoop (Ardour)
    thereby loses JUCE's file descriptors and message dispatch for every
    editor still open. With one of these per editor, JUCE erases only the
    closing editor's entry and moves its handler to the next editor's loop,
    which ends at the same host loop.

    Made by brimwork_vst3_frame; JUCE takes references through the frame's
    queryInterface (and 7.0.5 never gives them back, so an editor leaves this
    small object behind).
*/
class brimwork_vst3_run_loop final : public Steinberg::Linux::IRunLoop
{
public:
    /** Keeps a reference to `hostLoop`. Host's UI thread. */
    explicit brimwork_vst3_run_loop (Steinberg::IPtr<Steinberg::Linux::IRunLoop> hostLoop);

    /** FUnknown and IRunLoop: this object. Any thread. */
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID targetIid, void** obj) override;
    /** Any thread. */
    Steinberg::uint32 PLUGIN_API addRef() override;
    /** Any thread. */
    Steinberg::uint32 PLUGIN_API release() override;

    /** Forwarded to the host's loop. Host's UI thread. */
    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    /** Forwarded to the host's loop. Host's UI thread. */
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
    /** Forwarded to the host's loop. Host's UI thread. */
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler* handler, Steinberg::Linux::TimerInterval milliseconds) override;
    /** Forwarded to the host's loop. Host's UI thread. */
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

private:
    /** Through release() only. Any thread. */
    ~brimwork_vst3_run_loop() = default;

    const Steinberg::IPtr<Steinberg::Linux::IRunLoop> host;
    std::atomic<Steinberg::uint32> refCount { 1 };
};
