// The platform-free part of Threads.h: telling which of the recorded threads have ended.
#include "platform/Threads.h"

#include <algorithm>

namespace platform {

std::vector<ThreadMark> EndedThreads(std::vector<ThreadMark> marks)
{
    marks.erase(std::remove_if(marks.begin(), marks.end(), [](const ThreadMark& mark) { return !ThreadHasEnded(mark); }),
                marks.end());
    return marks;
}

void RemoveMarks(std::vector<ThreadMark>& kept, const std::vector<ThreadMark>& ended)
{
    for (const ThreadMark& gone : ended) {
        const auto same = std::find_if(kept.begin(), kept.end(), [&gone](const ThreadMark& mark) {
            return mark.Token == gone.Token && mark.Id == gone.Id && mark.Started == gone.Started;
        });
        if (same != kept.end()) {
            *same = kept.back();
            kept.pop_back();
        }
    }
}

}  // namespace platform
