// The printers of the formatter benchmarks, whose output only counts bytes and calls:
// CountingPrinter with the formatter's base translation and command table, ShippedPrinter the
// SP-298 model as it prints with no configured parameters (code page 1251 to 866, its own
// command bytes).
#pragma once

#include <cstdint>

#include "format/SimplePrinter.h"
#include "model/EpsonPrinter.h"

namespace format_bench {

struct OutputCount {
    std::int64_t Bytes = 0;
    std::int64_t Calls = 0;
};

class CountingPrinter : public format::TSimplePrinter {
public:
    explicit CountingPrinter(bool escape) : Escape(escape) {}

    bool UsesEscapeOutput() const override { return Escape; }
    bool OutputBytes(const std::uint8_t* data, std::int32_t length) override;
    bool OutputEscape(const std::uint8_t* data, std::int32_t length, std::int32_t mode) override;
    void Delay(std::int32_t) override {}

    OutputCount Output;

private:
    bool Escape;
};

class ShippedPrinter : public model::tEpsonPrinter {
public:
    explicit ShippedPrinter(bool escape);

    bool UsesEscapeOutput() const override { return Escape; }
    bool OutputBytes(const std::uint8_t* data, std::int32_t length) override;
    bool OutputEscape(const std::uint8_t* data, std::int32_t length, std::int32_t mode) override;
    void Delay(std::int32_t) override {}

    OutputCount Output;

private:
    bool Escape;
};

}  // namespace format_bench
