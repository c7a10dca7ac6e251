// Windows: foreign calls run inside the structured-exception guard.
#include "diagnostics/ForeignCall.h"
#include "driver/ForeignGuard.h"

namespace driver {

void RunGuarded(void (*body)(void*), void* context)
{
    diagnostics::CallForeign([body, context] { body(context); });
}

}  // namespace driver
