// Threads and tasks of the soak's parties.
#include "tests/soak/Crew.h"

namespace soak {
namespace {

// A signal code nobody sends: waiting for it is a pause that lets other tasks run.
constexpr std::int32_t kNapSignal = 0x50AC;

DWORD WINAPI RunThread(void* body)
{
    (*static_cast<std::function<void()>*>(body))();
    return 0;
}

void SP_STDCALL RunTask(void* body) { (*static_cast<std::function<void()>*>(body))(); }

}  // namespace

// Parties run function objects that bodies_ owns, so these must not be destroyed under them. After
// a Join that timed out, joined_ is still false and this waits without limit.
Crew::~Crew()
{
    if (!joined_)
        Join(INFINITE);
}

bool Crew::AddThread(std::function<void()> body)
{
    // Each body has its own allocation because the thread holds its raw address, which must stay
    // valid when bodies_ grows.
    bodies_.push_back(std::make_unique<std::function<void()>>(std::move(body)));
    HANDLE thread = CreateThread(nullptr, 0, RunThread, bodies_.back().get(), 0, nullptr);
    if (thread == nullptr)
        return false;
    threads_.push_back(std::make_unique<platform::win32::KernelHandle>(thread));
    joined_ = false;
    return true;
}

bool Crew::AddTask(const std::string& name, std::function<void()> body)
{
    bodies_.push_back(std::make_unique<std::function<void()>>(std::move(body)));
    const std::int32_t task = host_.Tasks.Create(name.c_str(), RunTask, bodies_.back().get());
    if (task == 0)
        return false;
    tasks_.push_back(task);
    joined_ = false;
    return true;
}

// All parties share one time budget: if the first takes 700 of 1000 ms, 300 are left for the
// others. Once it is spent, each remaining party is still checked with a timeout of 0.
bool Crew::Join(DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    const auto left = [&]() -> DWORD {
        if (timeoutMs == INFINITE)
            return INFINITE;
        // Unsigned subtraction stays right when the tick count wraps past zero.
        const DWORD spent = GetTickCount() - start;
        return spent < timeoutMs ? timeoutMs - spent : 0;
    };
    bool all = true;
    // The wait stands before "&& all", so a party that failed to end does not keep the later ones
    // from being waited for.
    for (const auto& thread : threads_)
        all = WaitForSingleObject(thread->Get(), left()) == WAIT_OBJECT_0 && all;
    for (std::int32_t task : tasks_)
        all = host_.Tasks.Join(task, left() == INFINITE ? -1 : static_cast<std::int32_t>(left())) != 0 && all;
    joined_ = all;
    return all;
}

void Nap(const SoakHost& host, bool task)
{
    // The flag must match the caller: Sleep in a task would hold up the other tasks.
    if (task) {
        SignalRec record{};
        host.WaitSignal(kNapSignal, &record, 1);
    } else {
        Sleep(1);
    }
}

}  // namespace soak
