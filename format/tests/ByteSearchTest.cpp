// The word-at-a-time byte search against a plain search: every start and end alignment, the
// byte sought at every place or nowhere, and the values that test the word trick's edges (0,
// 0x01, 0x7F, 0x80, 0xFF) among neighbours one above and below.
#include "format/ByteSearch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

const std::uint8_t* PlainFind(const std::uint8_t* from, const std::uint8_t* end, std::uint8_t value)
{
    for (; from < end; ++from)
        if (*from == value)
            return from;
    return nullptr;
}

TEST(ByteSearch, WordwiseFindsWhatAPlainSearchFinds)
{
    const std::uint8_t kValues[] = {0x00, 0x01, 0x1B, 0x7F, 0x80, 0xFF};
    std::vector<std::uint8_t> bytes(48);
    int compared = 0;
    for (const std::uint8_t value : kValues) {
        for (int filler = 0; filler < 3; ++filler) {
            // Neighbours of the value fill the run: one below, one above, or its high bit flipped.
            const auto fill = static_cast<std::uint8_t>(filler == 0 ? value - 1 : filler == 1 ? value + 1 : value ^ 0x80);
            for (std::size_t at = 0; at <= bytes.size(); ++at) {
                bytes.assign(bytes.size(), fill);
                if (at < bytes.size())
                    bytes[at] = value;
                for (std::size_t start = 0; start < 9; ++start) {
                    for (std::size_t length = 0; start + length <= bytes.size(); length += 1 + length / 4) {
                        const std::uint8_t* from = bytes.data() + start;
                        const std::uint8_t* end = from + length;
                        ASSERT_EQ(format::FindByteWordwise(from, end, value), PlainFind(from, end, value))
                            << "value " << int(value) << ", filler " << int(fill) << ", at " << at << ", start " << start
                            << ", length " << length;
                        ++compared;
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 10000);
}

}  // namespace
