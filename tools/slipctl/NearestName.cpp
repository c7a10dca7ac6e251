// Edit distance and the nearest name.
#include "tools/slipctl/NearestName.h"

namespace slipctl {
namespace {

// Compares names by edit distance, one table row at a time, and picks the nearest candidate for a
// hint. Both strings pass through Lower byte by byte, so only A to Z lose their case and other
// bytes must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::size_t EditDistance(std::string_view a, std::string_view b)
{
    // Row j starts as the cost of building the first j characters of b from nothing, which is j
    // insertions.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t change = diagonal + (Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1);
            const std::size_t insertOrDrop = (above < row[j - 1] ? above : row[j - 1]) + 1;
            row[j] = change < insertOrDrop ? change : insertOrDrop;
            diagonal = above;
        }
    }
    return row[b.size()];
}

int NearestName(std::string_view name, const std::vector<std::string>& candidates)
{
    constexpr std::size_t kMostEdits = 2;
    int best = -1;
    std::size_t bestDistance = kMostEdits + 1;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::size_t distance = EditDistance(name, candidates[i]);
        // The strict comparison keeps the first of equals. A four-letter name allows one edit,
        // since 2 * 2 < 4 fails.
        if (distance < bestDistance && distance * 2 < name.size()) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace slipctl
