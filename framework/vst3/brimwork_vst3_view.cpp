/*
 * Stands between the host and JUCE's view, passing most calls straight through and returning
 * JUCE's result. attached() and removed() also keep isAttached, which setFrame() and the
 * destructor read to decide when JUCE may lose its frame.
 */
#include "brimwork_vst3_view.h"

using namespace Steinberg;

// owned() adopts the count of 1 the frame starts with, adding none.
brimwork_vst3_view::brimwork_vst3_view (IPtr<IPlugView> juceView)
    : juce (std::move (juceView))
    , frame (owned (new brimwork_vst3_frame (*this)))
{
}

brimwork_vst3_view::~brimwork_vst3_view()
{
    // The order matters: removed() still needs the frame to find its run loop, so the frame is
    // withdrawn after it. forgetView() comes last, as a frame still referenced elsewhere would
    // otherwise point to a deleted view.
    if (isAttached)
        juce->removed();

    juce->setFrame (nullptr);
    frame->forgetView();
}

tresult PLUGIN_API brimwork_vst3_view::queryInterface (const TUID targetIid, void** obj)
{
    if (FUnknownPrivate::iidEqual (targetIid, FUnknown_iid) || FUnknownPrivate::iidEqual (targetIid, IPlugView_iid))
    {
        addRef();
        *obj = static_cast<IPlugView*> (this);
        return kResultOk;
    }

    // Adds no reference to this view.
    return juce->queryInterface (targetIid, obj);
}

uint32 PLUGIN_API brimwork_vst3_view::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API brimwork_vst3_view::release()
{
    const auto left = --refCount;

    if (left == 0)
        delete this;

    return left;
}

tresult PLUGIN_API brimwork_vst3_view::isPlatformTypeSupported (FIDString type)
{
    return juce->isPlatformTypeSupported (type);
}

tresult PLUGIN_API brimwork_vst3_view::attached (void* parent, FIDString type)
{
    const auto result = juce->attached (parent, type);
    // A failed repeat call leaves an attached view marked attached; only removed() clears the
    // flag.
    isAttached = isAttached || result == kResultOk;
    return result;
}

tresult PLUGIN_API brimwork_vst3_view::removed()
{
    const auto result = juce->removed();
    isAttached = false;

    // Completes a setFrame (nullptr) that came while attached. With a host frame still set, JUCE
    // keeps its frame.
    if (! frame->hasHostFrame())
        juce->setFrame (nullptr);

    return result;
}

tresult PLUGIN_API brimwork_vst3_view::onWheel (float distance)
{
    return juce->onWheel (distance);
}

tresult PLUGIN_API brimwork_vst3_view::onKeyDown (char16 key, int16 keyCode, int16 modifiers)
{
    return juce->onKeyDown (key, keyCode, modifiers);
}

tresult PLUGIN_API brimwork_vst3_view::onKeyUp (char16 key, int16 keyCode, int16 modifiers)
{
    return juce->onKeyUp (key, keyCode, modifiers);
}

tresult PLUGIN_API brimwork_vst3_view::getSize (ViewRect* size)
{
    return juce->getSize (size);
}

tresult PLUGIN_API brimwork_vst3_view::onSize (ViewRect* newSize)
{
    return juce->onSize (newSize);
}

tresult PLUGIN_API brimwork_vst3_view::onFocus (TBool state)
{
    return juce->onFocus (state);
}

tresult PLUGIN_API brimwork_vst3_view::setFrame (IPlugFrame* hostFrame)
{
    // Comes first, so that whatever JUCE asks of the frame during its own setFrame already reaches
    // the new host frame.
    frame->setHostFrame (hostFrame);

    if (hostFrame != nullptr)
        return juce->setFrame (frame);

    // JUCE finds the run loop it registered with through its frame again in
    // removed(): it keeps ours, cut off from the host, until then.
    return isAttached ? kResultTrue : juce->setFrame (nullptr);
}

tresult PLUGIN_API brimwork_vst3_view::canResize()
{
    return juce->canResize();
}

tresult PLUGIN_API brimwork_vst3_view::checkSizeConstraint (ViewRect* rect)
{
    return juce->checkSizeConstraint (rect);
}
