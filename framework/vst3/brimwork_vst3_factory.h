#pragma once

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/smartpointer.h>

#include <atomic>

/** The plug-in factory the host gets in place of JUCE's: everything goes
    on to JUCE's factory, except that an edit controller it creates is
    handed out as a brimwork_vst3_controller. It answers for
    IPluginFactory2 and IPluginFactory3 when JUCE's factory does (JUCE's
    answers for all three with the same object, as this one does).
*/
class brimwork_vst3_factory final : public Steinberg::IPluginFactory3
{
public:
    /** Takes over the reference to JUCE's factory. The host's thread that
        loads the module. */
    explicit brimwork_vst3_factory (Steinberg::IPtr<Steinberg::IPluginFactory> juceFactory);

    /** FUnknown and the factory interfaces JUCE's factory has: this object.
        Any thread. */
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID targetIid, void** obj) override;
    /** Any thread. */
    Steinberg::uint32 PLUGIN_API addRef() override;
    /** Any thread. */
    Steinberg::uint32 PLUGIN_API release() override;

    // The factory interfaces, forwarded to JUCE's factory. The host's thread
    // that loads the module and makes instances (its UI thread).
    Steinberg::tresult PLUGIN_API getFactoryInfo (Steinberg::PFactoryInfo* info) override;
    Steinberg::int32 PLUGIN_API countClasses() override;
    Steinberg::tresult PLUGIN_API getClassInfo (Steinberg::int32 index, Steinberg::PClassInfo* info) override;
    /** JUCE's instance; an edit controller wrapped. */
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::FIDString cid, Steinberg::FIDString targetIid, void** obj) override;
    Steinberg::tresult PLUGIN_API getClassInfo2 (Steinberg::int32 index, Steinberg::PClassInfo2* info) override;
    Steinberg::tresult PLUGIN_API getClassInfoUnicode (Steinberg::int32 index, Steinberg::PClassInfoW* info) override;
    Steinberg::tresult PLUGIN_API setHostContext (Steinberg::FUnknown* context) override;

private:
    /** Through release() only. Any thread. */
    ~brimwork_vst3_factory() = default;

    /** True when `cid` names a class of the edit controller category. Host's
        UI thread. */
    bool isEditController (Steinberg::FIDString cid);

    const Steinberg::IPtr<Steinberg::IPluginFactory> juce;
    Steinberg::IPtr<Steinberg::IPluginFactory2> juce2;
    Steinberg::IPtr<Steinberg::IPluginFactory3> juce3;
    std::atomic<Steinberg::uint32> refCount { 1 };
};
