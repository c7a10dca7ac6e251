// The formatter unit's start-up.
#include "format/FormatterUnit.h"

#include "diagnostics/ErrorLibrary.h"
#include "diagnostics/ErrorReporting.h"

namespace format {

void InitFormatterUnit() { diagnostics::ErrLib().IgnoreError(diagnostics::kTraceCode); }

}  // namespace format
