// The LV2 plug-in instantiated and run the way hosts do it: its binary
// dlopened, lv2_descriptor, instantiate with the features hosts give (URID
// map, bounded block length, options), ports connected, run. A process of its
// own: the plug-in carries its own copy of JUCE.
// Usage: kelvo_lv2_instance_tests (KELVO_LV2_BINARY names the plug-in).

#include "KelvoParameters.h"

extern "C"
{
#include "lv2/atom/util.h"
#include "lv2/buf-size/buf-size.h"
#include "lv2/core/lv2.h"
#include "lv2/options/options.h"
#include "lv2/patch/patch.h"
#include "lv2/urid/urid.h"
}

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
class UridMap
{
public:
    LV2_URID id (const std::string& uri)
    {
        auto [entry, added] = ids.try_emplace (uri, static_cast<LV2_URID> (uris.size() + 1));
        if (added)
            uris.push_back (uri);
        return entry->second;
    }

    std::string uri (LV2_URID id) const { return id >= 1 && id <= uris.size() ? uris[id - 1] : std::string(); }

    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle h, const char* uri)
                           { return static_cast<UridMap*> (h)->id (uri); } };

private:
    std::map<std::string, LV2_URID> ids;
    std::vector<std::string> uris;
};

/** The plug-in's binary, loaded as a host loads it. */
class Binary
{
public:
    Binary()
        : module (dlopen (KELVO_LV2_BINARY, RTLD_NOW | RTLD_LOCAL))
    {
        if (module != nullptr)
            if (auto entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (module, "lv2_descriptor")))
                descriptor = entry (0);
    }

    ~Binary()
    {
        if (module != nullptr)
            dlclose (module);
    }

    void* const module;
    const LV2_Descriptor* descriptor = nullptr;
};

// The plug-in's ports (its dsp.ttl): stereo audio in and out, the control
// atom sequences in and out, latency, free-wheeling, enabled.
enum Port : uint32_t
{
    audioIn1,
    audioIn2,
    audioOut1,
    audioOut2,
    controlIn,
    controlOut,
    latency,
    freeWheeling,
    enabled
};

constexpr uint32_t blockLength = 512;
constexpr double sampleRate = 48000.0;

/** One instance with every port connected, as a host makes it. */
class Instance
{
public:
    /** The block lengths given as an option of `type` and `size` bytes. */
    Instance (const Binary& binary, const char* type, uint32_t size)
        : descriptor (*binary.descriptor)
    {
        const auto typeId = map.id (type);
        std::memcpy (minimum, &one, sizeof (one));
        std::memcpy (maximum, &blockLength64, sizeof (blockLength64));

        options = {
            { LV2_OPTIONS_INSTANCE, 0, map.id (LV2_BUF_SIZE__minBlockLength), size, typeId, minimum },
            { LV2_OPTIONS_INSTANCE, 0, map.id (LV2_BUF_SIZE__maxBlockLength), size, typeId, maximum },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
        };
        // A little-endian 64-bit value whose first four bytes are its 32-bit
        // form: one buffer serves every width.
        static_assert (sizeof (one) == 8 && sizeof (blockLength64) == 8);

        const LV2_Feature mapFeature { LV2_URID__map, &map.feature };
        const LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, options.data() };
        const LV2_Feature* features[] = { &mapFeature, &bounded, &optionsFeature, nullptr };

        handle = descriptor.instantiate (&descriptor, sampleRate, "", features);

        if (handle == nullptr)
            return;

        for (auto& channel : audio)
            channel.assign (blockLength, 0.0f);

        sequenceIn.atom = { sizeof (LV2_Atom_Sequence_Body), map.id (LV2_ATOM__Sequence) };
        descriptor.connect_port (handle, audioIn1, audio[0].data());
        descriptor.connect_port (handle, audioIn2, audio[1].data());
        descriptor.connect_port (handle, audioOut1, audio[2].data());
        descriptor.connect_port (handle, audioOut2, audio[3].data());
        descriptor.connect_port (handle, controlIn, &sequenceIn);
        descriptor.connect_port (handle, controlOut, sequenceOut.data());
        descriptor.connect_port (handle, latency, &latencyValue);
        descriptor.connect_port (handle, freeWheeling, &freeWheelingValue);
        descriptor.connect_port (handle, enabled, &enabledValue);
        descriptor.activate (handle);
    }

    ~Instance()
    {
        if (handle != nullptr)
        {
            descriptor.deactivate (handle);
            descriptor.cleanup (handle);
        }
    }

    /** One block of a 750 Hz sine of peak 0.5 on both inputs. */
    void run()
    {
        for (uint32_t i = 0; i < blockLength; ++i)
            audio[0][i] = audio[1][i] = 0.5f * std::sin (2.0f * 3.14159265f * 750.0f * static_cast<float> (i) / 48000.0f);

        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (sequenceOut.data());
        out->atom = { static_cast<uint32_t> (sequenceOut.size() * sizeof (sequenceOut[0]) - sizeof (LV2_Atom)), map.id (LV2_ATOM__Chunk) };
        descriptor.run (handle, blockLength);
    }

    /** The values of the parameters the last run told the host (patch:Set),
        by parameter URI. */
    std::map<std::string, float> valuesSent()
    {
        std::map<std::string, float> values;
        const auto* out = reinterpret_cast<const LV2_Atom_Sequence*> (sequenceOut.data());

        if (out->atom.type != map.id (LV2_ATOM__Sequence))
            return values;

        LV2_ATOM_SEQUENCE_FOREACH (out, event)
        {
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

            if (event->body.type != map.id (LV2_ATOM__Object) || object->body.otype != map.id (LV2_PATCH__Set))
                continue;

            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, map.id (LV2_PATCH__property), &property, map.id (LV2_PATCH__value), &value, 0);

            if (property != nullptr && value != nullptr && value->type == map.id (LV2_ATOM__Float))
                values[map.uri (reinterpret_cast<const LV2_Atom_URID*> (property)->body)] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
        }

        return values;
    }

    UridMap map;
    const LV2_Descriptor& descriptor;
    LV2_Handle handle = nullptr;
    std::vector<float> audio[4];

private:
    const int64_t one = 1, blockLength64 = blockLength;
    alignas (8) unsigned char minimum[8] {}, maximum[8] {};
    std::vector<LV2_Options_Option> options;
    LV2_Atom_Sequence sequenceIn {};
    std::vector<uint64_t> sequenceOut = std::vector<uint64_t> (8192 / sizeof (uint64_t));
    float latencyValue = 0.0f, freeWheelingValue = 0.0f, enabledValue = 1.0f;
};
} // namespace

TEST (Lv2Instance, BlockLengthsOfEveryWidthInstantiateAndTheAudioPassesThrough)
{
    const Binary binary;
    ASSERT_NE (binary.descriptor, nullptr) << dlerror();

    struct Case
    {
        const char* type;
        uint32_t size;
        const char* what;
    };

    const Case cases[] {
        { LV2_ATOM__Int, 4, "atom:Int of 4 bytes (jalv, Ardour, Qtractor)" },
        { LV2_ATOM__Int, 8, "atom:Int of 8 bytes (a size_t, as Audacity 3.2 passes it)" },
        { LV2_ATOM__Long, 8, "atom:Long" },
    };

    for (const auto& c : cases)
    {
        Instance instance (binary, c.type, c.size);
        ASSERT_NE (instance.handle, nullptr) << c.what;

        for (int block = 0; block < 4; ++block)
        {
            instance.run();

            for (uint32_t i = 0; i < blockLength; ++i)
            {
                ASSERT_EQ (instance.audio[2][i], instance.audio[0][i]) << c.what << ", sample " << i;
                ASSERT_EQ (instance.audio[3][i], instance.audio[1][i]) << c.what << ", sample " << i;
            }
        }
    }
}

TEST (Lv2Instance, FirstRunTellsTheHostEveryParameterValue)
{
    // Hosts that ask for the values instead of reading the defaults (Qtractor
    // sends patch:Get) show what the plug-in tells them.
    const Binary binary;
    ASSERT_NE (binary.descriptor, nullptr) << dlerror();
    Instance instance (binary, LV2_ATOM__Int, 4);
    ASSERT_NE (instance.handle, nullptr);

    instance.run();
    const auto values = instance.valuesSent();

    for (const auto& d : KelvoParameters::declarations)
    {
        const auto uri = std::string (KELVO_LV2_URI) + ":" + d.id;
        const auto found = values.find (uri);
        ASSERT_NE (found, values.end()) << uri << " not sent";
        EXPECT_FLOAT_EQ (found->second, d.defaultValue) << uri;
    }

    // Told once: the next run sends only what changed (nothing).
    instance.run();
    EXPECT_TRUE (instance.valuesSent().empty());
}
