// The stream decoder slipview had before its command table (commit 7deae4f), for the benchmark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/slipview/SlipEvents.h"

namespace oldslipview {

void DecodeSlip(std::string_view bytes, const slipview::EventSink& sink);

class SlipStream {
public:
    void Feed(std::string_view bytes, const slipview::EventSink& sink);
    void Finish(const slipview::EventSink& sink);

private:
    void Decode(bool final, const slipview::EventSink& sink);

    std::string pending_;
    std::size_t offset_ = 0;
    std::uint8_t mode_ = 0;
};

}  // namespace oldslipview
