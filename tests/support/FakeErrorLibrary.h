// An error library for white-box tests: it keeps every record and argument array it is handed,
// fills formats the simple way, and raises the codes a test asks it to raise.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "abi/faultlib32.h"
#include "tests/support/ScriptedRaises.h"

namespace testing_support {

struct SeenReport {
    ErrorRec Record;
    bool Formatted = false;
    std::int32_t LastIndex = -1;
    std::string Text;  // the finished text
};

class FakeErrorLibrary {
public:
    // Installs itself as the driver's error library for the object's lifetime.
    FakeErrorLibrary();
    ~FakeErrorLibrary();
    FakeErrorLibrary(const FakeErrorLibrary&) = delete;
    FakeErrorLibrary& operator=(const FakeErrorLibrary&) = delete;

    std::set<std::int32_t> RaiseCodes;      // processed and raised
    std::set<std::int32_t> IgnoredCodes;    // not processed (IgnoreError adds here)
    std::vector<std::int32_t> Excepted;     // ExceptError calls in order
    std::vector<std::int32_t> Cleared;      // ClearErrorSpecials calls in order
    std::vector<SeenReport> Reports;        // every processed report
    std::vector<SeenReport> Ignored;        // reports of ignored codes
    std::vector<std::string> Calls;         // set-up calls in order: "GetErrorInfoSize", "IgnoreError 51", ...
    int CutCalls = 0;
    int ProtocolDepth = 0;
    int NoOSDepth = 0;
    std::int32_t InfoSize = 512;
    // Raising functions: "ProcessErrorRec", "ProcessFormatErrorRec" (also "... CODE" for one
    // code) and "EnterProtocolStack" raise before they act; "LeaveProtocolStack" and
    // "GetErrorInfoPtr" after.
    ScriptedRaises Raises;

    // Processed reports of one code.
    std::vector<SeenReport> ReportsOf(std::int32_t code) const;
    std::vector<std::uint8_t>& Block() { return InfoBlock; }

    static FakeErrorLibrary* Current;

private:
    std::vector<std::uint8_t> InfoBlock;
};

}  // namespace testing_support
