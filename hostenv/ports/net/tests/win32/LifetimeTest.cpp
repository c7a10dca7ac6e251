// Many opens and closes of NETPORT.DLL leave nothing behind (threads, sockets, handles), and a
// copy that its host frees while a port is open stays loaded until the port is closed, then
// goes.  Windows tests only.  Under Wine GetProcessHandleCount answers 0, so handles are seen
// through the next handle value the process is given, sockets through the process's open files.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>

#include "hostenv/ports/net/tests/win32/NetFixture.h"

namespace netport::testing {
namespace {

int ThreadsOfThisProcess()
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ++count;
    CloseHandle(snapshot);
    return count;
}

// The files the process has open, as Wine's host sees them (sockets among them); -1 where
// that cannot be seen.
int OpenFilesOfThisProcess()
{
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA("Z:\\proc\\self\\fd\\*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return -1;
    int count = 0;
    do {
        if (found.cFileName[0] != '.')
            ++count;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

// The value the next handle gets: higher when handles were left open.
std::uintptr_t NextHandleValue()
{
    const HANDLE probe = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const auto value = reinterpret_cast<std::uintptr_t>(probe);
    CloseHandle(probe);
    return value;
}

using LifetimeTest = NetTest;

TEST_F(LifetimeTest, ManyOpensAndClosesLeaveNothingBehind)
{
    Listening();
    struct Row {
        const char* Name;
        bool TwoWay;
        bool FarEndCloses;  // the printer closes first: the next Print is told, the one after connects again
    };
    const Row rows[] = {{"one-way", false, false}, {"two-way", true, false}, {"with a reconnect", false, true}};
    const auto cycle = [&](const Row& row) {
        const std::int32_t handle = OpenAccepted(row.TwoWay);
        ExpectWorks(handle);
        if (row.FarEndCloses) {
            Far().Close();
            WaitFor([&] { return Api().ReadyForOutput(handle) == 0; });
            Print(handle, {'x'});
            Print(handle, {'y'});
            Far().Accept(kPatienceMs);
            Far().Read(1, kPatienceMs);
        }
        Api().Close(handle);
        Closed(handle);
        Far().Close();
    };
    for (const Row& row : rows)
        cycle(row);  // whatever is made once and kept (Winsock's own threads and tables)
    Sleep(500);
    const int threads = ThreadsOfThisProcess();
    const int files = OpenFilesOfThisProcess();
    const std::uintptr_t handle = NextHandleValue();
    for (int round = 0; round < 40; ++round)
        for (const Row& row : rows)
            cycle(row);
    std::printf("before the cycles: %d threads, %d open files, next handle value %lu\n", threads, files,
                static_cast<unsigned long>(handle));
    ASSERT_GT(threads, 0) << "the process's threads cannot be seen";
    ASSERT_TRUE(WaitFor([&] { return ThreadsOfThisProcess() <= threads; }, 5000))
        << ThreadsOfThisProcess() << " threads, " << threads << " before";
    if (files >= 0) {
        // The reader of a lost connection closes its socket as it ends, after the Print that
        // connected again.
        EXPECT_TRUE(WaitFor([&] { return OpenFilesOfThisProcess() <= files; }, 5000))
            << OpenFilesOfThisProcess() << " open files, " << files << " before: sockets or files left open";
    }
    std::printf("after 120 cycles: %d threads, %d open files, next handle value %lu\n", ThreadsOfThisProcess(),
                OpenFilesOfThisProcess(), static_cast<unsigned long>(NextHandleValue()));
    EXPECT_LE(NextHandleValue(), handle) << "handles left open";
}

TEST_F(LifetimeTest, AnOpenPortKeepsTheLibraryLoadedUntilClosed)
{
    Listening();
    ExpectOpenPortKeepsTheLibraryLoaded("netport_unload_copy.dll", [&](const PortDriverApi& copy) {
        const std::int32_t handle = copy.InitTwoWay(0, 9600);
        if (handle >= 0)  // a failure stops the test once the helper holds the port to close
            [&] { ASSERT_TRUE(Far().Accept(kPatienceMs)); }();
        return handle;
    });
}

}  // namespace
}  // namespace netport::testing
