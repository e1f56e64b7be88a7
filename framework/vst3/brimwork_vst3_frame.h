#pragma once

#include "brimwork_vst3_run_loop.h"

/** The frame JUCE's editor view is given in place of the host's: resize
    requests go on to the host's frame in the name of the view the host
    knows (brimwork_vst3_view, not JUCE's), and the run loop JUCE asks for is
    the view's own (brimwork_vst3_run_loop) over the host's. Anything else
    JUCE asks the frame for comes from the host's frame.

    One per view, owned by it; JUCE keeps a plain pointer to it between its
    setFrame and its removed(), which the view sees to.
*/
class brimwork_vst3_frame final : public Steinberg::IPlugFrame
{
public:
    /** `view` is the view the host knows; it outlives this object's use
        (it calls forgetView() when it goes). Host's UI thread. */
    explicit brimwork_vst3_frame (Steinberg::IPlugView& view);

    /** The host's frame to forward to, or nullptr to forward nothing more.
        Host's UI thread. */
    void setHostFrame (Steinberg::IPlugFrame* hostFrame);
    /** True while a host's frame is set. Host's UI thread. */
    bool hasHostFrame() const noexcept { return host != nullptr; }
    /** Drops the host's frame and the view: resizes are refused from then
        on. Host's UI thread. */
    void forgetView();

    /** FUnknown and IPlugFrame: this object; IRunLoop: the view's own loop,
        made over the host frame's loop the first time it is asked for and
        kept (JUCE looks for the same loop at removed() as at attached(),
        even after the host took its frame back); anything else: the host's
        frame. Host's UI thread. */
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID targetIid, void** obj) override;
    /** Any thread. */
    Steinberg::uint32 PLUGIN_API addRef() override;
    /** Any thread. */
    Steinberg::uint32 PLUGIN_API release() override;

    /** The host's resizeView for the view the host knows. JUCE's main thread
        (the host's UI thread once an editor is attached). */
    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* juceView, Steinberg::ViewRect* newSize) override;

private:
    /** Through release() only. Any thread. */
    ~brimwork_vst3_frame() = default;

    Steinberg::IPlugView* view;
    Steinberg::IPtr<Steinberg::IPlugFrame> host;
    Steinberg::IPtr<brimwork_vst3_run_loop> runLoop;
    std::atomic<Steinberg::uint32> refCount { 1 };
};
