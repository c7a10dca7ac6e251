// The name among candidates that a person most likely meant: for "did you mean" hints.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace slipctl {

// Edits (one character inserted, dropped or changed) from a to b, ASCII letter case ignored.
std::size_t EditDistance(std::string_view a, std::string_view b);

// The index of the candidate nearest to name, when it is near enough to be a typing mistake
// (at most 2 edits, and fewer than half the name's length); -1 otherwise.  Ties go to the first.
int NearestName(std::string_view name, const std::vector<std::string>& candidates);

}  // namespace slipctl
