// The one Library of faultlib32.dll on the Windows host services, per-thread state in a TLS
// slot.  Windows code only.
#include "hostenv/faultlib32/dll/DllInstance.h"

#include <memory>

#include "hostenv/faultlib32/dll/ArmedRaise.h"
#include "hostenv/faultlib32/dll/SettingsLoader.h"
#include "hostenv/faultlib32/dll/TlsThreadStates.h"
#include "hostenv/faultlib32/host/HostServices.h"

namespace faultlib::dll {

namespace {

// Owns the DLL's single library together with the thread states, lock and file sink it works on.
// Attach opens the thread storage and then loads the settings through Restart, which also serves
// later resets. DllPlatform forwards the library's questions about clock, thread and last error to
// the host services and Windows.
class DllPlatform final : public core::Platform {
public:
    explicit DllPlatform(TlsThreadStates& threads) noexcept : threads_(threads) {}
    std::string LocalTimeText() override { return host::LocalTimeText(); }
    std::uint32_t TickCount() noexcept override { return host::TickCount(); }
    std::uint32_t CurrentThreadId() noexcept override { return host::CurrentThreadId(); }
    core::ThreadState& CurrentThreadState() noexcept override { return threads_.Current(); }
    std::uint32_t SystemError() noexcept override { return GetLastError(); }
    void SetSystemError(std::uint32_t code) noexcept override { SetLastError(code); }

private:
    TlsThreadStates& threads_;
};

// Built before DllMain runs and torn down after its last call.
struct Instance {
    // Members are built in this order and destroyed in reverse: Library holds on to what stands
    // above it, so it must remain last.
    TlsThreadStates Threads;
    DllPlatform Platform{Threads};
    std::unique_ptr<core::Lock> Lock = host::MakeSystemLock();
    std::unique_ptr<core::FileSink> Sink = host::MakeSystemFileSink();
    core::Library Library{Platform, *Sink, *Lock};
};

Instance g_instance;

}  // namespace

// Defined after g_instance, since initialisation within one source file follows the order of
// definition.
core::Library& detail::g_library = g_instance.Library;

bool Attach() noexcept
{
    // Without thread storage the load is refused before any settings are read.
    if (!g_instance.Threads.Open())
        return false;
    Restart();
    return true;
}

void ThreadDetach() noexcept { g_instance.Threads.ReleaseCurrent(); }

void Detach(bool processEnds) noexcept { g_instance.Threads.Close(processEnds); }

void Restart() noexcept
{
    g_arming.DisarmAll();
    // The configuration is loaded in full before Reset is entered.
    g_instance.Library.Reset(LoadConfiguration());
}

}  // namespace faultlib::dll
