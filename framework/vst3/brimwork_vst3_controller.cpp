/*
 * Stands between the host and JUCE's edit controller, passing calls through with their arguments
 * and results unchanged. Two places differ: queries for the controller's own interfaces are
 * answered with this object, which keeps the host calling through it, and new views are wrapped
 * before the host sees them. The object holds no parameter or state data, only its reference count
 * and one reference to JUCE's controller, which it gives up when its own last reference goes.
 */
#include "brimwork_vst3_controller.h"

#include "brimwork_vst3_view.h"

using namespace Steinberg;

// The pointer is moved into the member, so the caller's reference changes hands without the count
// of JUCE's controller rising.
brimwork_vst3_controller::brimwork_vst3_controller (IPtr<Vst::IEditController> juceController)
    : juce (std::move (juceController))
{
}

tresult PLUGIN_API brimwork_vst3_controller::queryInterface (const TUID targetIid, void** obj)
{
    if (FUnknownPrivate::iidEqual (targetIid, FUnknown_iid) || FUnknownPrivate::iidEqual (targetIid, IPluginBase_iid)
        || FUnknownPrivate::iidEqual (targetIid, Vst::IEditController_iid))
    {
        // The pointer handed out carries its own reference, which the caller must release.
        addRef();
        *obj = static_cast<Vst::IEditController*> (this);
        return kResultOk;
    }

    // A reference gained this way is counted by JUCE's object, so refCount stays unchanged.
    return juce->queryInterface (targetIid, obj);
}

uint32 PLUGIN_API brimwork_vst3_controller::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API brimwork_vst3_controller::release()
{
    // The new count is kept in a local because refCount is gone once the object has deleted
    // itself. Testing the result of the atomic decrement also lets just one of several releasing
    // threads see zero.
    const auto left = --refCount;

    if (left == 0)
        delete this;

    return left;
}

tresult PLUGIN_API brimwork_vst3_controller::initialize (FUnknown* context)
{
    return juce->initialize (context);
}

tresult PLUGIN_API brimwork_vst3_controller::terminate()
{
    // Ends JUCE's controller but keeps the reference to it, which is dropped only with this
    // object.
    return juce->terminate();
}

tresult PLUGIN_API brimwork_vst3_controller::setComponentState (IBStream* state)
{
    return juce->setComponentState (state);
}

tresult PLUGIN_API brimwork_vst3_controller::setState (IBStream* state)
{
    return juce->setState (state);
}

tresult PLUGIN_API brimwork_vst3_controller::getState (IBStream* state)
{
    return juce->getState (state);
}

int32 PLUGIN_API brimwork_vst3_controller::getParameterCount()
{
    return juce->getParameterCount();
}

tresult PLUGIN_API brimwork_vst3_controller::getParameterInfo (int32 paramIndex, Vst::ParameterInfo& info)
{
    return juce->getParameterInfo (paramIndex, info);
}

tresult PLUGIN_API brimwork_vst3_controller::getParamStringByValue (Vst::ParamID id, Vst::ParamValue valueNormalized, Vst::String128 string)
{
    return juce->getParamStringByValue (id, valueNormalized, string);
}

tresult PLUGIN_API brimwork_vst3_controller::getParamValueByString (Vst::ParamID id, Vst::TChar* string, Vst::ParamValue& valueNormalized)
{
    return juce->getParamValueByString (id, string, valueNormalized);
}

Vst::ParamValue PLUGIN_API brimwork_vst3_controller::normalizedParamToPlain (Vst::ParamID id, Vst::ParamValue valueNormalized)
{
    return juce->normalizedParamToPlain (id, valueNormalized);
}

Vst::ParamValue PLUGIN_API brimwork_vst3_controller::plainParamToNormalized (Vst::ParamID id, Vst::ParamValue plainValue)
{
    return juce->plainParamToNormalized (id, plainValue);
}

Vst::ParamValue PLUGIN_API brimwork_vst3_controller::getParamNormalized (Vst::ParamID id)
{
    // Read from JUCE on each call; no copy is kept here that could fall out of step with it.
    return juce->getParamNormalized (id);
}

tresult PLUGIN_API brimwork_vst3_controller::setParamNormalized (Vst::ParamID id, Vst::ParamValue value)
{
    return juce->setParamNormalized (id, value);
}

tresult PLUGIN_API brimwork_vst3_controller::setComponentHandler (Vst::IComponentHandler* handler)
{
    // JUCE gets the host's handler itself, so the edits it reports reach the host without passing
    // through this class.
    return juce->setComponentHandler (handler);
}

IPlugView* PLUGIN_API brimwork_vst3_controller::createView (FIDString name)
{
    // The view arrives with a reference that owned() takes over without adding another; a second
    // one would keep JUCE's view alive for good. Null is passed on as null, so the host can still
    // tell that there is no view.
    auto* view = juce->createView (name);
    return view != nullptr ? new brimwork_vst3_view (owned (view)) : nullptr;
}
