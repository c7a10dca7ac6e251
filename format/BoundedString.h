// A byte string of fixed capacity, kept inside its owner like the host's short strings: no
// heap, and a text longer than the capacity is cut to its first Capacity bytes when stored.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace format {

template <std::size_t Capacity>
class tBoundedString {
    static_assert(Capacity > 0 && Capacity <= 255, "a short string holds 1 to 255 bytes");

public:
    static constexpr std::size_t kCapacity = Capacity;

    // Stores text, cut to the capacity; answers whether all of it fitted.
    bool Store(std::string_view text)
    {
        const std::size_t kept = std::min(text.size(), Capacity);
        if (kept > 0)
            std::memcpy(Bytes.data(), text.data(), kept);
        Length = static_cast<std::uint8_t>(kept);
        return kept == text.size();
    }

    void Clear() { Length = 0; }
    std::string_view View() const { return {Bytes.data(), Length}; }
    std::size_t Size() const { return Length; }
    bool Empty() const { return Length == 0; }

private:
    std::array<char, Capacity> Bytes{};
    std::uint8_t Length = 0;
};

}  // namespace format
