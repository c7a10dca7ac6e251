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
    // The guard already counts at most kSehMaxParameters and leaves the rest 0.
    throw ForeignException(record);
}

}  // namespace diagnostics
