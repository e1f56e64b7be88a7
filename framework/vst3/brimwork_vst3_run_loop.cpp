/*
 * Counts references and answers interface queries itself, and passes the four registration calls
 * to the host's loop, returning its result. No handler or timer is recorded here, so destroying
 * this object unregisters nothing.
 */
#include "brimwork_vst3_run_loop.h"

using namespace Steinberg;

// `hostLoop` must not be null: the forwarding calls use it unchecked.
brimwork_vst3_run_loop::brimwork_vst3_run_loop (IPtr<Linux::IRunLoop> hostLoop)
    : host (std::move (hostLoop))
{
}

tresult PLUGIN_API brimwork_vst3_run_loop::queryInterface (const TUID targetIid, void** obj)
{
    if (FUnknownPrivate::iidEqual (targetIid, FUnknown_iid) || FUnknownPrivate::iidEqual (targetIid, Linux::IRunLoop_iid))
    {
        addRef();
        *obj = static_cast<Linux::IRunLoop*> (this);
        return kResultOk;
    }

    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API brimwork_vst3_run_loop::addRef()
{
    return ++refCount;
}

uint32 PLUGIN_API brimwork_vst3_run_loop::release()
{
    // Kept in a local because refCount is gone after the delete. From the initial 1, an addRef()
    // gives 2, then two releases return 1 and 0, and the second deletes.
    const auto left = --refCount;

    if (left == 0)
        delete this;

    return left;
}

tresult PLUGIN_API brimwork_vst3_run_loop::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    return host->registerEventHandler (handler, fd);
}

tresult PLUGIN_API brimwork_vst3_run_loop::unregisterEventHandler (Linux::IEventHandler* handler)
{
    return host->unregisterEventHandler (handler);
}

tresult PLUGIN_API brimwork_vst3_run_loop::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    return host->registerTimer (handler, milliseconds);
}

tresult PLUGIN_API brimwork_vst3_run_loop::unregisterTimer (Linux::ITimerHandler* handler)
{
    return host->unregisterTimer (handler);
}
