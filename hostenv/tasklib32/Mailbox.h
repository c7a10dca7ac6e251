// One task's pending signals, in arrival order.  Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace tasklib32 {

struct Signal {
    std::int32_t Code;
    std::int32_t Data1;
    std::int32_t Data2;
    std::int32_t Data3;
};

class Mailbox {
public:
    // Queues a signal behind the others; throws std::bad_alloc when memory runs out.
    void Push(const Signal& signal);
    // Takes the earliest signal of that code; false when there is none.
    bool TakeFirst(std::int32_t code, Signal& out);
    // Drops every signal of that code; how many there were.
    std::size_t RemoveCode(std::int32_t code);
    // Drops every signal; how many there were.
    std::size_t Clear();

private:
    std::deque<Signal> queue_;
};

}  // namespace tasklib32
