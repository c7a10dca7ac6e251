// The error library itself, free of any platform: rules and marks per code, the per-thread
// error information, the history of reports and the error file.  The DLL and the in-process
// library are thin shells around one Library.  Every member is safe to call from any thread
// and never throws.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "abi/faultlib32.h"
#include "hostenv/common/LostLines.h"
#include "hostenv/faultlib32/core/Configuration.h"
#include "hostenv/faultlib32/core/FateCache.h"
#include "hostenv/faultlib32/core/History.h"
#include "hostenv/faultlib32/core/Platform.h"
#include "hostenv/faultlib32/core/Rules.h"
#include "hostenv/faultlib32/core/ThreadState.h"

namespace faultlib::core {

class Library {
public:
    // Starts with the default Configuration: no error file, every code logged.
    Library(Platform& platform, FileSink& sink, Lock& lock) noexcept;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // The library's interface, one member per function.
    std::int32_t GetErrorInfoSize() const noexcept { return kErrorInfoBlockSize; }
    ErrorInfo* GetErrorInfoPtr() noexcept;
    void ProcessErrorRec(const ErrorRec* record, Bool8* raise) noexcept { Process(record, raise, nullptr, -1, false); }
    void ProcessFormatErrorRec(const ErrorRec* record, Bool8* raise, const FmtArg* args,
                               std::int32_t lastIndex) noexcept
    {
        Process(record, raise, args, lastIndex, true);
    }
    Bool8 NeedProcessForCode(std::int32_t code) noexcept { return ToBool8(Decide(code) != Fate::Ignored); }
    void CutErrorFileIfNeed() noexcept;
    void IgnoreError(std::int32_t code) noexcept;
    void ExceptError(std::int32_t code) noexcept;
    void ClearErrorSpecials(std::int32_t code) noexcept;
    void EnterProtocolStack() noexcept;
    void LeaveProtocolStack() noexcept;
    std::int32_t LastError() noexcept;
    void EnterNoOSMode(const char* name) noexcept;
    void NoOSMode() noexcept;

    // Control for hosts and tests.
    void SetRule(std::int32_t code, Rule rule) noexcept;
    void ClearRule(std::int32_t code) noexcept;
    void SetDefaultRule(Rule rule) noexcept;
    // Starts over with config: its rules, no marks, empty history, counters 0, its error file
    // and limit, no lines counted as lost nor failed trims noted; the calling thread's state
    // cleared.  A notice in config goes to the error file.
    void Reset(const Configuration& config) noexcept;
    std::int32_t ProtocolDepth() noexcept;
    std::int32_t NoOSDepth() noexcept;
    std::string NoOSName() noexcept;  // innermost open bracket's name, "" when none
    std::int32_t ReportCount() noexcept;
    bool LastReport(std::int32_t back, Report& report) noexcept;  // back 0 = newest
    std::int32_t CutCalls() noexcept;
    void SetErrorFile(std::string_view path) noexcept;    // "" = no error file
    void SetErrorFileLimit(std::int64_t bytes) noexcept;  // below 1: left as it is

private:
    // What the rules say about a report of code: from the kept decisions without the lock,
    // else from the table under it.
    Fate Decide(std::int32_t code) noexcept
    {
        Fate fate = Fate::Logged;
        return fates_.Find(code, fate) ? fate : DecideFromTable(code);
    }
    Fate DecideFromTable(std::int32_t code) noexcept;
    // Before any change of rules or marks, under the lock: no decision kept so far is taken
    // again, and the next ones are taken under the lock after the change.
    void ForgetDecisions() noexcept { fates_.Forget(); }
    // A report: *raise written first, so that no way out leaves it as the caller had it; a
    // report of an ignored code goes no further (the calls a driver makes for every trace line).
    void Process(const ErrorRec* record, Bool8* raise, const FmtArg* args, std::int32_t lastIndex,
                 bool fillFormat) noexcept
    {
        if (raise != nullptr)
            *raise = 0;
        if (record == nullptr)
            return;
        const Fate fate = Decide(record->ErrorCode);
        if (fate != Fate::Ignored)
            ProcessDecided(*record, fate, raise, args, lastIndex, fillFormat);
    }
    // A report to be processed: told, recorded and written, *raise set as fate says.
    void ProcessDecided(const ErrorRec& record, Fate fate, Bool8* raise, const FmtArg* args, std::int32_t lastIndex,
                        bool fillFormat) noexcept;
    void Record(const ErrorRec& record, const std::string& text);
    // Appends one line, then trims the file when it went over the limit.  A line the file does
    // not take is counted, its cause noted once through the sink's Note, and the next line
    // that gets through goes out after a notice of how many were lost.
    void Write(const std::string& path, const std::string& time, std::uint32_t threadId,
               const std::string& line) noexcept;
    void KeepWithinLimit(const std::string& path) noexcept;
    // Trims a file over limit; a file that cannot be trimmed is noted once per cause, through
    // the sink's Note and a notice line in the file.
    void TrimIfOver(const std::string& path, std::int64_t limit) noexcept;

    Platform& platform_;
    FileSink& sink_;
    Lock& lock_;
    FateCache fates_;  // read without lock_, written under it
    // Guarded by lock_.
    RuleTable rules_;
    History history_;
    std::uint32_t reportCount_ = 0;
    std::uint32_t cutCalls_ = 0;
    std::string errorFile_;
    std::int64_t errorFileLimit_ = kDefaultErrorFileLimit;
    hostenv::LostLines lost_;  // lines the error file did not take
    static constexpr std::size_t kUntrimmedCauses = 32;  // beyond these, trims fail untold
    std::set<std::string> untrimmed_;                     // path '\n' reason of trims noted
};

}  // namespace faultlib::core
