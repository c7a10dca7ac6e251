// In-memory stand-ins for what the core takes from its host: a clock that stands still,
// threads switched by hand, files kept in strings, and a lock that catches nested or
// unbalanced use.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hostenv/faultlib32/core/FileTrim.h"
#include "hostenv/faultlib32/core/Platform.h"
#include "hostenv/faultlib32/core/ThreadState.h"

namespace faultlib::core::testing {

class FakePlatform final : public Platform {
public:
    std::string Time = "2026-12-22 23:10:05.123";
    std::uint32_t Tick = 1000;
    std::uint32_t ThreadId = 0x1a4;  // the "current thread"; set it to switch threads

    std::string LocalTimeText() override { return Time; }
    std::uint32_t TickCount() noexcept override { return Tick; }
    std::uint32_t CurrentThreadId() noexcept override { return ThreadId; }
    ThreadState& CurrentThreadState() noexcept override { return states_[ThreadId]; }

private:
    std::map<std::uint32_t, ThreadState> states_;
};

class FakeFileSink final : public FileSink {
public:
    std::map<std::string, std::string> Files;
    std::set<std::string> Failing;      // paths that cannot be written
    std::set<std::string> Untrimmable;  // paths that take lines but cannot be trimmed
    std::vector<std::pair<std::string, std::int64_t>> KeepTailCalls;

    std::vector<std::string> Notes;  // what the library said through Note

    bool Append(const std::string& path, std::string_view bytes, std::string& reason) noexcept override
    {
        if (Failing.count(path) != 0) {
            reason = "Access denied. (system error 5)";
            return false;
        }
        Files[path].append(bytes.data(), bytes.size());
        return true;
    }

    std::int64_t Size(const std::string& path) noexcept override
    {
        const auto found = Files.find(path);
        return found == Files.end() ? -1 : static_cast<std::int64_t>(found->second.size());
    }

    // Trims the way the real sinks do: read from one byte before the kept part.
    bool KeepTail(const std::string& path, std::int64_t keepBytes, std::string& reason) noexcept override
    {
        KeepTailCalls.emplace_back(path, keepBytes);
        const auto found = Files.find(path);
        if (found == Files.end() || Failing.count(path) != 0 || Untrimmable.count(path) != 0) {
            reason = "The process cannot access the file because it is being used by another process. "
                     "(system error 32)";
            return false;
        }
        std::string& text = found->second;
        const auto keep = static_cast<std::size_t>(keepBytes);
        if (text.size() <= keep)
            return true;
        text = std::string(FromFirstLineStart(std::string_view(text).substr(text.size() - keep - 1)));
        return true;
    }

    void Note(std::string_view text) noexcept override { Notes.emplace_back(text); }
};

class FakeLock final : public Lock {
public:
    void Acquire() noexcept override
    {
        EXPECT_FALSE(held_) << "the library took its lock again while holding it";
        held_ = true;
    }
    void Release() noexcept override
    {
        EXPECT_TRUE(held_) << "the library released a lock it did not hold";
        held_ = false;
    }
    bool Held() const { return held_; }

private:
    bool held_ = false;
};

}  // namespace faultlib::core::testing
