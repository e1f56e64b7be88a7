#pragma once

#include <pluginterfaces/base/smartpointer.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <atomic>

/** The edit controller the host gets in place of JUCE's: every
    IEditController and IPluginBase call goes on to JUCE's controller, except
    that the views it creates are handed out as brimwork_vst3_view. A query
    for any other interface (IConnectionPoint, IMidiMapping, IUnitInfo...)
    answers with JUCE's own object.
*/
class brimwork_vst3_controller final : public Steinberg::Vst::IEditController
{
public:
    /** Takes over the reference to JUCE's controller. Host's UI thread. */
    explicit brimwork_vst3_controller (Steinberg::IPtr<Steinberg::Vst::IEditController> juceController);

    /** FUnknown, IPluginBase and IEditController: this object; anything
        else: JUCE's controller. Any thread. */
    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID targetIid, void** obj) override;
    /** Any thread. */
    Steinberg::uint32 PLUGIN_API addRef() override;
    /** Any thread. */
    Steinberg::uint32 PLUGIN_API release() override;

    // IPluginBase and IEditController, forwarded to JUCE's controller; the
    // threads are the host's, as for JUCE's (the UI thread but for
    // getParamNormalized and the value conversions, which some hosts call
    // from others).
    Steinberg::tresult PLUGIN_API initialize (Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;
    Steinberg::tresult PLUGIN_API setComponentState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setState (Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState (Steinberg::IBStream* state) override;
    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::tresult PLUGIN_API getParameterInfo (Steinberg::int32 paramIndex, Steinberg::Vst::ParameterInfo& info) override;
    Steinberg::tresult PLUGIN_API getParamStringByValue (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) override;
    Steinberg::tresult PLUGIN_API getParamValueByString (Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API normalizedParamToPlain (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::Vst::ParamValue PLUGIN_API plainParamToNormalized (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue plainValue) override;
    Steinberg::Vst::ParamValue PLUGIN_API getParamNormalized (Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API setParamNormalized (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API setComponentHandler (Steinberg::Vst::IComponentHandler* handler) override;
    /** JUCE's view, handed out as a brimwork_vst3_view. Host's UI thread. */
    Steinberg::IPlugView* PLUGIN_API createView (Steinberg::FIDString name) override;

private:
    /** Through release() only. Any thread. */
    ~brimwork_vst3_controller() = default;

    const Steinberg::IPtr<Steinberg::Vst::IEditController> juce;
    std::atomic<Steinberg::uint32> refCount { 1 };
};
