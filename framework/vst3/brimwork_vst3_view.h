#pragma once

#include "brimwork_vst3_frame.h"

/** The editor view the host gets in place of JUCE's: every IPlugView call
    goes on to JUCE's view, and so does every query for another interface
    (IPlugViewContentScaleSupport is JUCE's own object). Only the frame is
    ours: JUCE is given a brimwork_vst3_frame over the host's, whose run loop
    belongs to this view alone.

    Hosts may take the frame back (setFrame (nullptr)) before or after
    removed(), and release the view in any order: JUCE keeps its frame until
    it has been removed, so that it unregisters from the loop it registered
    with, and gives it up before this view goes.
*/
class brimwork_vst3_view final : public Steinberg::IPlugView
{
public:
    /** Takes over the reference to JUCE's view. Host's UI thread. */
    explicit brimwork_vst3_view (Steinberg::IPtr<Steinberg::IPlugView> juceView);

    /** FUnknown and IPlugView: this object; anything else: JUCE's view.
        Host's UI thread. */
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID targetIid, void** obj) override;
    /** Any thread. */
    Steinberg::uint32 PLUGIN_API addRef() override;
    /** Host's UI thread (the last release removes JUCE's view if the host
        did not). */
    Steinberg::uint32 PLUGIN_API release() override;

    // IPlugView, forwarded to JUCE's view. Host's UI thread.
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported (Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API attached (void* parent, Steinberg::FIDString type) override;
    Steinberg::tresult PLUGIN_API removed() override;
    Steinberg::tresult PLUGIN_API onWheel (float distance) override;
    Steinberg::tresult PLUGIN_API onKeyDown (Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API onKeyUp (Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API getSize (Steinberg::ViewRect* size) override;
    Steinberg::tresult PLUGIN_API onSize (Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API onFocus (Steinberg::TBool state) override;
    /** JUCE gets this view's frame over `frame`; nullptr reaches JUCE once
        it has been removed. */
    Steinberg::tresult PLUGIN_API setFrame (Steinberg::IPlugFrame* frame) override;
    Steinberg::tresult PLUGIN_API canResize() override;
    Steinberg::tresult PLUGIN_API checkSizeConstraint (Steinberg::ViewRect* rect) override;

private:
    /** Through release() only. Host's UI thread. */
    ~brimwork_vst3_view();

    const Steinberg::IPtr<Steinberg::IPlugView> juce;
    const Steinberg::IPtr<brimwork_vst3_frame> frame;
    bool isAttached = false;
    std::atomic<Steinberg::uint32> refCount { 1 };
};
