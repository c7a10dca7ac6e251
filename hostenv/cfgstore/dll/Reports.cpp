// Reporting through faultlib32.dll, imported at load time.
#include "hostenv/cfgstore/dll/Reports.h"

#include <cstring>

#include "abi/PString.h"
#include "abi/faultlib32Imports.h"

namespace cfgstore::dll {

// Fills a zeroed error record with its size, the code and the text as a pstr, then passes it to
// ProcessErrorRec and ignores the raise flag afterwards.
void ReportFileFault(const std::string& text)
{
    ErrorRec record;
    std::memset(&record, 0, sizeof(record));
    record.RecSize = kErrorRecSize;
    record.ErrorCode = kFileFaultCode;
    StorePString(record.ErrorText, text);
    Bool8 raise = 0;
    ProcessErrorRec(&record, &raise, 0);
}

}  // namespace cfgstore::dll
