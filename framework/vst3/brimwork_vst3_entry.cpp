// The VST3 binary's plug-in factory on Linux (built into the VST3 plug-in
// only): JUCE's, whose own entry point the build renames to
// brimwork_wrapped_GetPluginFactory, handed out through proxies that give
// every editor view a run loop of its own (brimwork_vst3_run_loop explains
// why). The chain: brimwork_vst3_factory wraps the edit controllers JUCE's
// factory makes, brimwork_vst3_controller the views they create,
// brimwork_vst3_view gives JUCE's view a brimwork_vst3_frame over the host's
// frame, and that frame answers JUCE's question for the run loop.
//
// Without it, in a host that hands all views one IRunLoop (Ardour 7), closing
// one editor of the plug-in stops every other editor of it in that process: no
// frames, no repaints, no clicks, until an editor is opened again.
//
// ModuleEntry and ModuleExit stay JUCE's.

#undef GetPluginFactory

#include "brimwork_vst3_factory.h"

extern "C" Steinberg::IPluginFactory* PLUGIN_API brimwork_wrapped_GetPluginFactory();

// The host's thread that loads the module.
extern "C" SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()
{
    auto* juceFactory = brimwork_wrapped_GetPluginFactory();

    if (juceFactory == nullptr)
        return nullptr;

    return new brimwork_vst3_factory (Steinberg::owned (juceFactory));
}
