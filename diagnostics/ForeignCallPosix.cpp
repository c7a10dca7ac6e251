// Native builds: no structured exceptions exist, so a foreign call is a plain call.  (Native
// tests stand in for a raising library by throwing a ForeignException themselves.)
#include "diagnostics/ForeignCall.h"

namespace diagnostics {

void RunForeign(void (*body)(void*), void* context) { body(context); }

}  // namespace diagnostics
