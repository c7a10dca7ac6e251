// Windows: foreign calls run inside the structured-exception guard; an exception that leaves
// one continues as a ForeignException carrying the system's record.
#include "diagnostics/ForeignCall.h"

#include "platform/SehGuard.h"

namespace diagnostics {

void RunForeign(void (*body)(void*), void* context)
{
    struct Call {
        void (*Body)(void*);
        void* Context;
        void operator()() const { Body(Context); }
    } call{body, context};
    platform::SehRecord record;
    if (platform::SehGuarded(call, &record))
        return;
    StructuredExceptionRecord foreign;
    foreign.Code = record.Code;
    foreign.Flags = record.Flags;
    foreign.Address = record.Address;
    foreign.ParameterCount = record.ParameterCount > platform::kSehMaxParameters ? platform::kSehMaxParameters
                                                                                : record.ParameterCount;
    for (std::uint32_t i = 0; i < foreign.ParameterCount; ++i)
        foreign.Parameters[i] = record.Parameters[i];
    throw ForeignException(foreign);
}

}  // namespace diagnostics
