// A minimal VST3 host that reads what a plug-in's factory tells hosts: loads
// the bundle's binary as a host does (dlopen, ModuleEntry, GetPluginFactory)
// and prints the factory's vendor, web address and e-mail, and its classes.
// Usage: kelvo_vst3_factory_info BUNDLE.vst3/Contents/x86_64-linux/NAME.so

#include <pluginterfaces/base/ipluginbase.h>

#include <dlfcn.h>

#include <cstdio>

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s plugin.so\n", argv[0]);
        return 2;
    }

    auto* module = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        std::fprintf (stderr, "dlopen: %s\n", dlerror());
        return 1;
    }

    // The entry points the VST3 module ABI defines for Linux.
    using ModuleEntry = bool (*) (void*);
    using ModuleExit = bool (*)();
    const auto entry = reinterpret_cast<ModuleEntry> (dlsym (module, "ModuleEntry"));
    const auto moduleExit = reinterpret_cast<ModuleExit> (dlsym (module, "ModuleExit"));
    const auto getFactory = reinterpret_cast<GetFactoryProc> (dlsym (module, "GetPluginFactory"));
    if (entry == nullptr || moduleExit == nullptr || getFactory == nullptr || ! entry (module))
    {
        std::fprintf (stderr, "not a VST3 module: ModuleEntry, ModuleExit or GetPluginFactory missing or failing\n");
        return 1;
    }

    auto status = 1;
    if (auto* factory = getFactory())
    {
        Steinberg::PFactoryInfo info;
        if (factory->getFactoryInfo (&info) == Steinberg::kResultOk)
        {
            std::printf ("vendor: %s\nurl: %s\nemail: %s\n", info.vendor, info.url, info.email);
            for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
            {
                Steinberg::PClassInfo classInfo;
                if (factory->getClassInfo (i, &classInfo) == Steinberg::kResultOk)
                    std::printf ("class: %s (%s)\n", classInfo.name, classInfo.category);
            }
            status = 0;
        }
        factory->release();
    }

    moduleExit();
    dlclose (module);
    return status;
}
