// Windows: the table of functions imported from faultlib32.dll at load time.
#include <cstdint>

#include "abi/faultlib32Imports.h"
#include "diagnostics/ErrorLibrary.h"

namespace diagnostics {

const faultlib::Api& DefaultErrorLibrary()
{
    static const faultlib::Api imported = {
        GetErrorInfoSize,   GetErrorInfoPtr,    ProcessErrorRec,    ProcessFormatErrorRec, NeedProcessForCode,
        CutErrorFileIfNeed, IgnoreError,        ExceptError,        ClearErrorSpecials,    EnterProtocolStack,
        LeaveProtocolStack, LastError,          EnterNoOSMode,      NoOSMode,
    };
    return imported;
}

}  // namespace diagnostics
