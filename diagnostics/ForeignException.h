// A structured exception raised in a foreign library (a port driver, a host library) that the
// driver caught at the call so that its own clean-up runs.  It travels as a C++ exception to
// the driver's boundary, which raises it again unchanged towards the host.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>

namespace diagnostics {

struct StructuredExceptionRecord {
    std::uint32_t Code = 0;
    std::uint32_t Flags = 0;
    std::uintptr_t Address = 0;
    std::uint32_t ParameterCount = 0;
    std::uintptr_t Parameters[15] = {};
};

class ForeignException : public std::exception {
public:
    explicit ForeignException(const StructuredExceptionRecord& record) : Record(record)
    {
        std::snprintf(Text, sizeof Text, "External exception %08lX",
                      static_cast<unsigned long>(record.Code));
    }
    const char* what() const noexcept override { return Text; }
    const StructuredExceptionRecord& record() const { return Record; }

private:
    StructuredExceptionRecord Record;
    char Text[40];
};

}  // namespace diagnostics
