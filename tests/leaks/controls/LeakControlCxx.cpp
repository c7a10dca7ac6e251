// A tiny C++ library for the leak probe's controls, built like every library of the tree: at
// each load it throws one C++ exception and catches it again, which sets up the C++ runtime's
// per-thread exception globals.  Two environment variables vary it, so that each part of what
// the runtime costs per load shows on its own:
//   LEAKCONTROL_NOTHROW  throw nothing: what linking the runtime alone costs
//   LEAKCONTROL_FREERES  at unload, call __gnu_cxx::__freeres, which gives back the runtime's
//                        emergency exception pool (allocated at start-up by any library that
//                        can throw, and otherwise never freed)
#include <windows.h>

#include <stdexcept>

namespace __gnu_cxx {
// Defined by libstdc++ (eh_alloc.cc) for tools that look for leaks; no header declares it.
void __freeres() noexcept;
}  // namespace __gnu_cxx

namespace {

bool IsSet(const char* name)
{
    return GetEnvironmentVariableA(name, nullptr, 0) > 0;
}

[[gnu::noinline]] void ThrowOne()
{
    throw std::runtime_error("leak control");
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_DETACH && IsSet("LEAKCONTROL_FREERES"))
        __gnu_cxx::__freeres();
    if (reason != DLL_PROCESS_ATTACH || IsSet("LEAKCONTROL_NOTHROW"))
        return TRUE;
    try {
        ThrowOne();
    } catch (const std::exception&) {
        return TRUE;
    }
    return TRUE;
}

// LeakControlLoaded (LEAKCONTROL_CXX.@): answers 1; the library's only export.
extern "C" int WINAPI LeakControlLoaded()
{
    return 1;
}
