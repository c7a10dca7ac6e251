// A structured exception raised in a foreign library (a port driver, a host library) that the
// driver caught at the call so that its own clean-up runs.  It travels as a C++ exception to
// the driver's boundary, which raises it again unchanged towards the host.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>

#include "platform/SehGuard.h"

namespace diagnostics {

// The exception's record as the structured-exception guard copies it out.
using StructuredExceptionRecord = platform::SehRecord;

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
