// For the tests: the text path ScanText takes inside a scope, and the paths this processor has.
#pragma once

#include <vector>

#include "format/TextScan.h"

namespace format_test {

// Takes path (which the processor must have) for the scope, then the path taken before.
class ForcedTextPath {
public:
    explicit ForcedTextPath(format::tTextPath path) : Before(format::TextPathInUse()) { format::UseTextPath(path); }
    ~ForcedTextPath() { format::UseTextPath(Before); }
    ForcedTextPath(const ForcedTextPath&) = delete;
    ForcedTextPath& operator=(const ForcedTextPath&) = delete;

private:
    format::tTextPath Before;
};

// Every path this processor can take, the scalar one first.
inline std::vector<format::tTextPath> SupportedTextPaths()
{
    std::vector<format::tTextPath> paths;
    for (const format::tTextPath path : format::kTextPaths)
        if (format::TextPathSupported(path))
            paths.push_back(path);
    return paths;
}

}  // namespace format_test
