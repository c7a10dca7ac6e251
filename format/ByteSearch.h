// Finding a byte in a run of bytes, as memchr does.  glibc's memchr is vectorised and is used
// as it is; elsewhere (the C runtime of 32-bit Windows, under Wine, looks at one byte at a
// time) a word-at-a-time search takes its place: a whole word is tested for the byte at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace format {

// The first byte equal to value in [from, end), or null, a word at a time.
inline const std::uint8_t* FindByteWordwise(const std::uint8_t* from, const std::uint8_t* end, std::uint8_t value)
{
    using Word = std::uintptr_t;
    constexpr std::size_t kWord = sizeof(Word);
    constexpr Word kOnes = ~Word{0} / 0xFF;  // 0x01 in every byte
    constexpr Word kHighs = kOnes * 0x80;    // 0x80 in every byte
    const Word pattern = kOnes * value;
    while (from < end && reinterpret_cast<std::uintptr_t>(from) % kWord != 0) {
        if (*from == value)
            return from;
        ++from;
    }
    // A byte of word ^ pattern is 0 exactly where word holds value; the expression below is
    // not 0 exactly when one byte is 0.  Only whole words inside the run are read.
    while (static_cast<std::size_t>(end - from) >= kWord) {
        Word word;
        std::memcpy(&word, from, kWord);
        const Word x = word ^ pattern;
        if (((x - kOnes) & ~x & kHighs) != 0)
            break;
        from += kWord;
    }
    for (; from < end; ++from)
        if (*from == value)
            return from;
    return nullptr;
}

// The first byte equal to value in [from, end), or null.
inline const std::uint8_t* FindByte(const std::uint8_t* from, const std::uint8_t* end, std::uint8_t value)
{
#if defined(__GLIBC__)
    return static_cast<const std::uint8_t*>(std::memchr(from, value, static_cast<std::size_t>(end - from)));
#else
    return FindByteWordwise(from, end, value);
#endif
}

}  // namespace format
