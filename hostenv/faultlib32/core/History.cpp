// The history of processed reports.
#include "hostenv/faultlib32/core/History.h"

#include <utility>

namespace faultlib::core {

void History::Add(Report report)
{
    // Dropping the oldest first keeps the size within kCapacity.
    if (reports_.size() == kCapacity)
        reports_.pop_front();
    reports_.push_back(std::move(report));
}

bool History::Get(std::int32_t back, Report& report) const
{
    if (back < 0 || static_cast<std::size_t>(back) >= reports_.size())
        return false;
    // With three reports kept, back 0 reads index 2 and back 2 reads index 0.
    report = reports_[reports_.size() - 1 - static_cast<std::size_t>(back)];
    return true;
}

}  // namespace faultlib::core
