// A test with TASKLIB32.DLL freshly loaded, and the tasks it starts: every task the test
// spawned has ended, its thread has gone and the library is unloaded before the next test.
// Windows tests only.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hostenv/tasklib32/tests/LoadedTaskLib.h"

namespace tasklib::testing {

// Signal codes of the tests; kNeverSent is never sent by any test.
constexpr std::int32_t kNeverSent = 2147483647;

class TaskLibTest : public ::testing::Test {
protected:
    TaskLibTest();
    ~TaskLibTest() override;
    void SetUp() override;
    void TearDown() override;
    // The library file this fixture loads.
    virtual std::string LibraryFile() const { return kLibraryName; }

    // A task that runs body; its handle (0 and a failure when the library refuses).
    std::int32_t Spawn(const char* name, std::function<void()> body);
    // Makes the test thread a task for the rest of the test; it leaves in TearDown.
    std::int32_t AdoptTestThread(const char* name = "test");
    // Waits, without limit, until the task has ended.
    void Join(std::int32_t task);
    // Blocks the calling thread with plain sleeps, never a task wait, until condition holds.
    static void SleepUntil(const std::function<bool()>& condition);

    const Api& Lib() const { return dll_->Lib; }
    const Control& Ctl() const { return dll_->Ctl; }
    HMODULE Module() const { return dll_->Module(); }

private:
    struct Body;
    static void SP_STDCALL RunBody(void* param);
    void JoinAll();

    std::unique_ptr<LoadedTaskLib> dll_;
    std::vector<std::unique_ptr<Body>> bodies_;
    bool adopted_ = false;
};

// The same tests' fixture on the variant without IsInTrustedThread.
class NoTrustedVariantTest : public TaskLibTest {
protected:
    std::string LibraryFile() const override { return NoTrustedVariantPath(); }
};

// A record with every word set to fill, so that words written by mistake show.
SignalRec FilledRecord(std::int32_t fill);

}  // namespace tasklib::testing
