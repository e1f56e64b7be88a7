/*
 * Forwards the host's factory calls to JUCE's factory and steps in only when an edit controller is
 * made. createInstance looks the class up by its category, has JUCE build the controller, wraps it
 * and lets the wrapper answer for the interface the host wanted. The newer factory interfaces are
 * queried once at construction, and what was found then decides both which interfaces are offered
 * and whether their calls are forwarded.
 */
#include "brimwork_vst3_factory.h"

#include "brimwork_vst3_controller.h"

#include <cstring>

using namespace Steinberg;

namespace
{
/** JUCE's interface `targetIid` of `factory`, or nullptr. */
template <typename Interface>
IPtr<Interface> queried (IPluginFactory& factory, const TUID targetIid)
{
    Interface* result = nullptr;

    if (factory.queryInterface (targetIid, reinterpret_cast<void**> (&result)) != kResultOk)
        return {};

    // A successful query has already added a reference, so it is taken over here, not counted
    // again.
    return owned (result);
}
} // namespace

// The queries read the member juce, not the moved-from parameter. This relies on juce being
// declared before juce2 and juce3 in the class, since members are initialised in that order.
brimwork_vst3_factory::brimwork_vst3_factory (IPtr<IPluginFactory> juceFactory)
    : juce (std::move (juceFactory))
    , juce2 (queried<IPluginFactory2> (*juce, IPluginFactory2_iid))
    , juce3 (queried<IPluginFactory3> (*juce, IPluginFactory3_iid))
{
}

tresult PLUGIN_API brimwork_vst3_factory::queryInterface (const TUID targetIid, void** obj)
{
    // The interfaces derive from one another in a single line, so one IPluginFactory3 pointer
    // serves for all four ids.
    if (FUnknownPrivate::iidEqual (targetIid, FUnknown_iid) || FUnknownPrivate::iidEqual (targetIid, IPluginFactory_iid)
        || (juce2 != nullptr && FUnknownPrivate::iidEqual (targetIid, IPluginFactory2_iid))
        || (juce3 != nullptr && FUnknownPrivate::iidEqual (targetIid, IPluginFactory3_iid)))
    {
        addRef();
        *obj = static_cast<IPluginFactory3*> (this);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API brimwork_vst3_factory::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API brimwork_vst3_factory::release()
{
    const auto left = --refCount;

    if (left == 0)
        delete this;

    return left;
}

tresult PLUGIN_API brimwork_vst3_factory::getFactoryInfo (PFactoryInfo* info)
{
    return juce->getFactoryInfo (info);
}

int32 PLUGIN_API brimwork_vst3_factory::countClasses()
{
    return juce->countClasses();
}

tresult PLUGIN_API brimwork_vst3_factory::getClassInfo (int32 index, PClassInfo* info)
{
    return juce->getClassInfo (index, info);
}

tresult PLUGIN_API brimwork_vst3_factory::createInstance (FIDString cid, FIDString targetIid, void** obj)
{
    // Other classes, unknown ids and null arguments go to JUCE untouched, so its own result codes
    // reach the host.
    if (targetIid == nullptr || obj == nullptr || ! isEditController (cid))
        return juce->createInstance (cid, targetIid, obj);

    Vst::IEditController* controller = nullptr;
    // Asks for IEditController whatever the host wanted, because that is the type the wrapper
    // holds; targetIid is answered further down.
    const auto result = juce->createInstance (cid, Vst::IEditController_iid, reinterpret_cast<void**> (&controller));

    if (result != kResultOk || controller == nullptr)
    {
        *obj = nullptr;
        // A success that came without an object is turned into kNoInterface, so the host is not
        // told kResultOk with a null pointer.
        return result != kResultOk ? result : kNoInterface;
    }

    // The wrapper starts with a count of 1, held by this local. A query it answers itself makes
    // that 2, and leaving the scope brings it back to 1, the host's. If the query fails, the count
    // falls to 0 and the wrapper goes, along with its reference to JUCE's controller.
    const auto wrapped = owned (new brimwork_vst3_controller (owned (controller)));
    return wrapped->queryInterface (targetIid, obj);
}

tresult PLUGIN_API brimwork_vst3_factory::getClassInfo2 (int32 index, PClassInfo2* info)
{
    return juce2 != nullptr ? juce2->getClassInfo2 (index, info) : kNotImplemented;
}

tresult PLUGIN_API brimwork_vst3_factory::getClassInfoUnicode (int32 index, PClassInfoW* info)
{
    return juce3 != nullptr ? juce3->getClassInfoUnicode (index, info) : kNotImplemented;
}

tresult PLUGIN_API brimwork_vst3_factory::setHostContext (FUnknown* context)
{
    return juce3 != nullptr ? juce3->setHostContext (context) : kNotImplemented;
}

bool brimwork_vst3_factory::isEditController (FIDString cid)
{
    if (cid == nullptr)
        return false;

    for (int32 i = 0; i < juce->countClasses(); ++i)
    {
        PClassInfo info;

        // A class id is 16 raw bytes that may include zeros, so it is compared by length; the
        // category is text. The first matching id decides.
        if (juce->getClassInfo (i, &info) == kResultOk && std::memcmp (info.cid, cid, sizeof (TUID)) == 0)
            return std::strcmp (info.category, kVstComponentControllerClass) == 0;
    }

    return false;
}
