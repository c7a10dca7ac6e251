// The process-wide history of processed reports, newest last, bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace faultlib::core {

struct Report {
    std::int32_t Code = 0;
    std::string Text;
    std::uint32_t ThreadId = 0;
    std::uint32_t Tick = 0;  // TickCount when processed
};

// Keeps the last kCapacity reports.  Not thread-safe: the library guards it.
class History {
public:
    static constexpr std::size_t kCapacity = 256;

    void Add(Report report);
    // back 0 is the newest report; false when fewer than back + 1 are kept.
    bool Get(std::int32_t back, Report& report) const;
    std::size_t Size() const noexcept { return reports_.size(); }
    void Clear() noexcept { reports_.clear(); }

private:
    std::deque<Report> reports_;
};

}  // namespace faultlib::core
