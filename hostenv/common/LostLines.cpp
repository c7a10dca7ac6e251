// Counting and telling the lines an outlet could not take.
#include "hostenv/common/LostLines.h"

namespace hostenv {

std::string LostLines::Lost(std::string_view target, std::string_view reason)
{
    if (count_ < UINT32_MAX)
        ++count_;
    target_.assign(target.data(), target.size());
    reason_.assign(reason.data(), reason.size());
    if (noted_.size() >= kNotedCauses)
        return std::string();
    if (!noted_.insert(target_ + '\n' + reason_).second)
        return std::string();
    return "cannot write " + target_ + ": " + reason_ +
           "; its lines are lost until it can be written again, and the next line written says how many";
}

std::string LostLines::Notice() const
{
    if (count_ == 0)
        return std::string();
    return std::to_string(count_) + (count_ == 1 ? " line" : " lines") + " lost before this one: " + target_ +
           " could not be written: " + reason_;
}

void LostLines::Clear()
{
    count_ = 0;
    target_.clear();
    reason_.clear();
    noted_.clear();
}

}  // namespace hostenv
