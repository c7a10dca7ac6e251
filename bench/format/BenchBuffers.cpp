// Receipt-like and dense print buffers.
#include "bench/format/BenchBuffers.h"

#include <cstdio>

namespace format_bench {

namespace {

// Code page 1251 spellings.
const std::string kReceipt = "\xd7\xe5\xea";                              // Чек
const std::string kBread = "\xd5\xeb\xe5\xe1";                            // Хлеб
const std::string kMilk = "\xcc\xee\xeb\xee\xea\xee";                     // Молоко
const std::string kTea = "\xd7\xe0\xe9 \xf7\xe5\xf0\xed\xfb\xe9";         // Чай черный
const std::string kTotal = "\xc8\xd2\xce\xc3\xce";                        // ИТОГО

// Dots fill the gap so that item and price take 40 bytes, 42 with CR LF: the 6-byte kMilk at 4935
// becomes 49.35 after 29 dots. Item and price must fit in 40 together, since the unsigned count
// would wrap.
std::string Line(const std::string& item, int kopecks)
{
    char price[32];
    std::snprintf(price, sizeof price, "%d.%02d", kopecks / 100, kopecks % 100);
    std::string line = item;
    line.append(40 - item.size() - std::string(price).size(), '.');
    return line + price + "\r\n";
}

}  // namespace

std::string MakeReceipt(std::size_t size)
{
    // The literals are split because "\x1b1" would read as one longer hex escape.
    std::string out = "\x1b" "1" "\x1b" "5" + kReceipt + " 0001\r\n" "\x1b" "4";
    const std::string* items[] = {&kBread, &kMilk, &kTea};
    for (int n = 0; out.size() < size; ++n) {
        out += Line(*items[n % 3], 4200 + 735 * (n % 17));
        if (n % 6 == 5)
            out += "\x1b" "P1" "\x1b" "=";
        if (n % 20 == 19)
            out += "\x1b" "5" + kTotal + "\r\n" "\x1b" "4";
    }
    // The loop ends at or past size, so this cuts the tail, even inside a line or command.
    out.resize(size, ' ');
    return out;
}

std::string MakeDense(std::size_t size)
{
    static const char kGroups[] = "\xc0\xe1\x1b" "5" "ab\x1b" "4" "\xf2\xee\x1b" "3" "cd\x1b" "2";
    // Without the terminating NUL the cycle is 16 bytes, so byte 18 is kGroups[2], an ESC.
    constexpr std::size_t kCycle = sizeof kGroups - 1;
    std::string out;
    out.reserve(size);
    while (out.size() < size)
        out.push_back(kGroups[out.size() % kCycle]);
    return out;
}

}  // namespace format_bench
