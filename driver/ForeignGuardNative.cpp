// Native builds: no structured exceptions exist, so a foreign call is a plain call.
#include "driver/ForeignGuard.h"

namespace driver {

void RunGuarded(void (*body)(void*), void* context) { body(context); }

}  // namespace driver
