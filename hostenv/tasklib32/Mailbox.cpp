// One task's pending signals.  Platform-free.
#include "hostenv/tasklib32/Mailbox.h"

#include <algorithm>

namespace tasklib32 {

void Mailbox::Push(const Signal& signal)
{
    queue_.push_back(signal);
}

bool Mailbox::TakeFirst(std::int32_t code, Signal& out)
{
    // The queue is in arrival order, so the first match is the earliest; with codes 5, 7, 5
    // pending, taking 7 leaves both 5s in order.
    const auto it = std::find_if(queue_.begin(), queue_.end(), [code](const Signal& s) { return s.Code == code; });
    if (it == queue_.end())
        return false;
    out = *it;
    queue_.erase(it);
    return true;
}

std::size_t Mailbox::RemoveCode(std::int32_t code)
{
    // Signals that stay move forward in their order; the leftover tail is counted before erase
    // shortens the queue.
    const auto end = std::remove_if(queue_.begin(), queue_.end(), [code](const Signal& s) { return s.Code == code; });
    const auto removed = static_cast<std::size_t>(queue_.end() - end);
    queue_.erase(end, queue_.end());
    return removed;
}

std::size_t Mailbox::Clear()
{
    const std::size_t removed = queue_.size();
    queue_.clear();
    return removed;
}

}  // namespace tasklib32
