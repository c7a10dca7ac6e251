// FreeLibrary of a library that keeps a wait object with an idle thread: the thread is gone
// afterwards, and the time FreeLibrary took is printed, with the ordinary Destroy beside it
// for comparison.  Figures only; nothing here asserts a time.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tasks/tests/win32/WaitTestSupport.h"

namespace tasks::testing {
namespace {

using KeepFn = std::uint32_t(WINAPI*)();

constexpr const char* kProbe = "tasks_unload_probe.dll";

// The host libraries the probe imports stay loaded, so that only the probe's own unload is
// timed.
class UnloadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Hosts.push_back(LoadLibraryA("faultlib32.dll"));
        Hosts.push_back(LoadLibraryA("TASKLIB32.DLL"));
        QueryPerformanceFrequency(&Frequency);
    }
    void TearDown() override
    {
        for (HMODULE host : Hosts)
            if (host != nullptr)
                FreeLibrary(host);
    }

    // Loads the probe, has it keep a wait object through the named export, frees it; the time
    // FreeLibrary took in ms.  The wait thread must be gone afterwards.
    double UnloadWithWaitObject(const char* keepExport)
    {
        HMODULE probe = LoadLibraryA(kProbe);
        EXPECT_NE(probe, nullptr) << kProbe << " not loaded, error " << GetLastError();
        if (probe == nullptr)
            return -1;
        auto keep = reinterpret_cast<KeepFn>(reinterpret_cast<void*>(GetProcAddress(probe, keepExport)));
        EXPECT_NE(keep, nullptr) << keepExport;
        const DWORD threadId = keep != nullptr ? keep() : 0;
        EXPECT_NE(threadId, 0u);
        KernelHandle thread(OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, threadId));
        EXPECT_TRUE(thread);
        LARGE_INTEGER before, after;
        QueryPerformanceCounter(&before);
        FreeLibrary(probe);
        QueryPerformanceCounter(&after);
        if (thread) {
            EXPECT_TRUE(EndedWithCodeZero(thread.Get()));
        }
        return static_cast<double>(after.QuadPart - before.QuadPart) * 1000.0 /
               static_cast<double>(Frequency.QuadPart);
    }

    void Print(const char* what, std::vector<double> times)
    {
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::printf("FreeLibrary %s: median %.2f ms, min %.2f ms, max %.2f ms over %u rounds\n", what, median,
                    times.front(), times.back(), static_cast<unsigned>(times.size()));
        RecordProperty(std::string("median_ms_") + what, std::to_string(median));
    }

    std::vector<HMODULE> Hosts;
    LARGE_INTEGER Frequency{};
};

TEST_F(UnloadTest, FreeLibraryWithTheSpareWaitObject)
{
    std::vector<double> times;
    for (int round = 0; round < 15; ++round)
        times.push_back(UnloadWithWaitObject("ProbeKeepSpareWaitObject"));
    Print("with_spare_wait_object", times);
}

TEST_F(UnloadTest, FreeLibraryWithTheOrdinaryDestroyForComparison)
{
    std::vector<double> times;
    for (int round = 0; round < 2; ++round)
        times.push_back(UnloadWithWaitObject("ProbeKeepOwnWaitObject"));
    Print("with_ordinary_destroy", times);
}

}  // namespace
}  // namespace tasks::testing
