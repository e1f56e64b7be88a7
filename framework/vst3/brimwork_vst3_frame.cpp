/*
 * Sits between JUCE's view and the host's frame, so that JUCE gets a run loop made for this frame
 * instead of the host's. Resize requests and other queries go on to the host while a host frame is
 * set. forgetView cuts both links, after which resizing is refused.
 */
#include "brimwork_vst3_frame.h"

using namespace Steinberg;

brimwork_vst3_frame::brimwork_vst3_frame (IPlugView& viewToReport)
    : view (&viewToReport)
{
}

void brimwork_vst3_frame::setHostFrame (IPlugFrame* hostFrame)
{
    host = hostFrame;
}

void brimwork_vst3_frame::forgetView()
{
    host = nullptr;
    view = nullptr;
}

tresult PLUGIN_API brimwork_vst3_frame::queryInterface (const TUID targetIid, void** obj)
{
    if (FUnknownPrivate::iidEqual (targetIid, FUnknown_iid) || FUnknownPrivate::iidEqual (targetIid, IPlugFrame_iid))
    {
        addRef();
        *obj = static_cast<IPlugFrame*> (this);
        return kResultOk;
    }

    if (FUnknownPrivate::iidEqual (targetIid, Linux::IRunLoop_iid))
    {
        Linux::IRunLoop* hostLoop = nullptr;

        // Made at the first request that finds a host loop, then kept, so handlers registered and
        // later unregistered through it meet the same object.
        if (runLoop == nullptr && host != nullptr
            && host->queryInterface (Linux::IRunLoop_iid, reinterpret_cast<void**> (&hostLoop)) == kResultOk && hostLoop != nullptr)
            runLoop = owned (new brimwork_vst3_run_loop (owned (hostLoop)));

        if (runLoop != nullptr)
            return runLoop->queryInterface (targetIid, obj);

        *obj = nullptr;
        return kNoInterface;
    }

    if (host != nullptr)
        return host->queryInterface (targetIid, obj);

    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API brimwork_vst3_frame::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API brimwork_vst3_frame::release()
{
    const auto left = --refCount;

    if (left == 0)
        delete this;

    return left;
}

tresult PLUGIN_API brimwork_vst3_frame::resizeView (IPlugView*, ViewRect* newSize)
{
    if (host == nullptr || view == nullptr)
        return kResultFalse;

    // Names the view given at construction, not the one the caller passed, so the host is told of
    // the view it knows.
    return host->resizeView (view, newSize);
}
