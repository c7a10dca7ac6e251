// The fixture of the task lock's native tests: a lock with fake error and task libraries that
// know tasks 1 to 9, and readers of the lock's queue, the reports and the signals sent.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tasks/TaskLock.h"
#include "tests/support/FakeErrorLibrary.h"
#include "tests/support/FakeTaskLibrary.h"

namespace tasks::testing {

struct TaskLockFixture : ::testing::Test {
    testing_support::FakeErrorLibrary Errors;
    testing_support::FakeTaskLibrary Tasks;
    tTaskLock Lock;

    void SetUp() override
    {
        for (std::int32_t task = 1; task <= 9; ++task)
            Tasks.AddTask(task, "task" + std::to_string(task));
    }
    // Puts the given tasks into the queue as if they had entered in this order.
    void Queue(std::vector<std::int32_t> tasks)
    {
        Lock.Queue.Count = static_cast<std::int32_t>(tasks.size());
        for (std::size_t i = 0; i < tasks.size(); ++i)
            Lock.Queue.Entries[i] = tasks[i];
    }
    std::vector<std::int32_t> Queued() const
    {
        return std::vector<std::int32_t>(Lock.Queue.Entries.begin(), Lock.Queue.Entries.begin() + Lock.Queue.Count);
    }
    // The texts of the reports of one code, oldest first.
    std::vector<std::string> Texts(std::int32_t code) const
    {
        std::vector<std::string> texts;
        for (const auto& r : Errors.ReportsOf(code))
            texts.push_back(r.Text);
        return texts;
    }
    // The tasks the signals went to, in the order they were sent.
    std::vector<std::int32_t> SentTo() const
    {
        std::vector<std::int32_t> tasks;
        for (const auto& sent : Tasks.Sent)
            tasks.push_back(sent.Task);
        return tasks;
    }
};

}  // namespace tasks::testing
