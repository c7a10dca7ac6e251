// The error library, free of any platform.
#include "hostenv/faultlib32/core/Library.h"

#include <limits>
#include <utility>

#include "abi/PString.h"
#include "hostenv/faultlib32/core/ErrorLine.h"
#include "hostenv/faultlib32/core/Format.h"

namespace faultlib::core {

namespace {

// The counters are unsigned but the interface answers signed numbers: 3000000000 answers
// 2147483647 instead of turning negative.
std::int32_t ClampCount(std::uint32_t count)
{
    constexpr auto kMax = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(count < kMax ? count : kMax);
}

}  // namespace

Library::Library(Platform& platform, FileSink& sink, Lock& lock) noexcept
    : platform_(platform), sink_(sink), lock_(lock)
{
}

// The block belongs to the calling thread, and the next report processed on that thread overwrites
// it.
ErrorInfo* Library::GetErrorInfoPtr() noexcept { return platform_.CurrentThreadState().Info(); }

void Library::ProcessDecided(const ErrorRec& record, Fate fate, Bool8* raise, const FmtArg* args,
                             std::int32_t lastIndex, bool fillFormat) noexcept
{
    // Telling may open the error file: the caller's system error is kept.
    const KeptSystemError keep(platform_);
    // Loading, filling and recording all build strings and may throw; *raise is set after this
    // block so that the decision reaches the caller either way.
    try {
        // Without fillFormat the text is taken literally, so a '%' in it stays as written.
        const std::string format = LoadPString(record.ErrorText);
        Record(record, fillFormat ? FillFormat(format, args, lastIndex) : format);
    } catch (...) {
        // Out of memory while telling: the raise decision still holds.
    }
    if (raise != nullptr)
        *raise = ToBool8(fate == Fate::Raised);
}

// Works from the inside out: first the calling thread's own state, which needs no lock, then the
// shared count and history under the lock, last the error file with the lock released. Reports of
// ignored codes never get here, so they leave all three untouched.
void Library::Record(const ErrorRec& record, const std::string& text)
{
    ThreadState& thread = platform_.CurrentThreadState();
    ErrorInfo* info = thread.Info();
    info->InfoCode = record.ErrorCode;
    StorePString(info->InfoText, text);
    // Stays until the next processed report, or until entering or leaving a protocol bracket sets
    // it back to 0.
    thread.LastError = record.ErrorCode;

    const std::uint32_t threadId = platform_.CurrentThreadId();
    std::string path;
    {
        // The path is copied out so that the file work below runs without the lock: a slow disk
        // does not hold up other threads, and Write takes the lock again itself.
        ScopedLock hold(lock_);
        ++reportCount_;
        history_.Add(Report{record.ErrorCode, text, threadId, platform_.TickCount()});
        path = errorFile_;
    }
    // Without an error file the report still counts and stands in the thread's information and the
    // history.
    if (path.empty())
        return;
    // ReportLine holds only views, so this string and exceptionText must live until
    // FormatReportLine has returned.
    const std::string time = platform_.LocalTimeText();
    const std::string exceptionText = LoadPString(record.ExceptionText);
    ReportLine line;
    line.Time = time;
    line.ThreadId = threadId;
    line.Code = record.ErrorCode;
    line.Text = text;
    line.ExceptionText = exceptionText;
    line.ExceptionAddress = record.ExceptionAddress;
    line.SystemError = record.SystemError;
    Write(path, time, threadId, FormatReportLine(line));
}

void Library::Write(const std::string& path, const std::string& time, std::uint32_t threadId,
                    const std::string& line) noexcept
{
    // A file that cannot be written loses the line, never the report; the loss is told where
    // it can be, and never through the failing file itself.
    try {
        std::string notice;
        std::uint32_t told = 0;
        {
            // Count and notice are read under one hold, so that the number passed to Told below is
            // the one the notice speaks of.
            ScopedLock hold(lock_);
            told = lost_.Count();
            notice = lost_.Notice();
        }
        // The notice and the line go out in one Append call, the notice first, because the lost
        // lines came before this one.
        const std::string text = told > 0 ? FormatNoticeLine(time, threadId, notice) + line : line;
        std::string reason;
        if (sink_.Append(path, text, reason)) {
            if (told > 0) {
                // Other threads may have lost more lines while the lock was free, so the count
                // just written out is handed over.
                ScopedLock hold(lock_);
                lost_.Told(told);
            }
            KeepWithinLimit(path);
            return;
        }
        std::string note;
        {
            ScopedLock hold(lock_);
            note = lost_.Lost("the error file " + path, reason);
        }
        // An empty note means there is nothing new to tell about this cause. Note is called after
        // the lock is released.
        if (!note.empty())
            sink_.Note("faultlib32: " + note);
    } catch (...) {
        // Out of memory while writing: the line is lost, the report stands.
    }
}

void Library::KeepWithinLimit(const std::string& path) noexcept
{
    std::int64_t limit = 0;
    {
        ScopedLock hold(lock_);
        limit = errorFileLimit_;
    }
    // One size query per line: the file never stays over its limit, however many lines come
    // between the host's CutErrorFileIfNeed calls.
    TrimIfOver(path, limit);
}

void Library::TrimIfOver(const std::string& path, std::int64_t limit) noexcept
{
    // Trimming to half the limit keeps the rewrites to one per half-limit of lines.
    if (sink_.Size(path) <= limit)
        return;
    std::string reason;
    if (sink_.KeepTail(path, limit / 2, reason))
        return;
    try {
        bool first = false;
        {
            ScopedLock hold(lock_);
            // The key joins path and reason, so the same file failing for another reason is noted
            // again. Once 32 causes are kept, first stays false and further failures are silent.
            if (untrimmed_.size() < kUntrimmedCauses)
                first = untrimmed_.insert(path + '\n' + reason).second;
        }
        if (!first)
            return;
        // The notice line goes straight to the sink: Write would call KeepWithinLimit after it and
        // come back into this failing trim.
        const std::string note = "cannot trim the error file " + path + " to its limit of " + std::to_string(limit) +
                                 " bytes: " + reason + "; it grows until it can be trimmed";
        sink_.Note("faultlib32: " + note);
        // The file takes lines (only its trim failed): whoever reads it learns why it is so
        // large.  Should this one line not get through, the debugger has it already.
        std::string ignored;
        (void)sink_.Append(path, FormatNoticeLine(platform_.LocalTimeText(), platform_.CurrentThreadId(), note),
                           ignored);
    } catch (...) {
        // Out of memory: the file stays as it is.
    }
}

// The slow path of Decide, taken when the cache has no current entry. The stored answer then
// serves the same code without the lock until rules or marks change or another code takes its
// slot.
Fate Library::DecideFromTable(std::int32_t code) noexcept
{
    ScopedLock hold(lock_);
    const Fate fate = rules_.Decide(code);
    fates_.Store(code, fate);
    return fate;
}

void Library::CutErrorFileIfNeed() noexcept
{
    std::string path;
    std::int64_t limit = 0;
    try {
        ScopedLock hold(lock_);
        // Counts the call even when there is no error file to trim.
        ++cutCalls_;
        path = errorFile_;
        limit = errorFileLimit_;
    } catch (...) {
        return;
    }
    if (!path.empty())
        TrimIfOver(path, limit);
}

void Library::IgnoreError(std::int32_t code) noexcept
{
    try {
        ScopedLock hold(lock_);
        // Forgetting first is harmless if MarkIgnored throws: the next decisions are merely looked
        // up again.
        ForgetDecisions();
        rules_.MarkIgnored(code);
    } catch (...) {
    }
}

void Library::ExceptError(std::int32_t code) noexcept
{
    try {
        ScopedLock hold(lock_);
        ForgetDecisions();
        rules_.MarkExcepted(code);
    } catch (...) {
    }
}

void Library::ClearErrorSpecials(std::int32_t code) noexcept
{
    ScopedLock hold(lock_);
    ForgetDecisions();
    rules_.ClearMarks(code);
}

// Opens a bracket with LastError at 0, so that a later LastError tells only of reports processed
// since. The depth stops at its maximum instead of overflowing.
void Library::EnterProtocolStack() noexcept
{
    ThreadState& thread = platform_.CurrentThreadState();
    thread.LastError = 0;
    if (thread.ProtocolDepth < std::numeric_limits<std::int32_t>::max())
        ++thread.ProtocolDepth;
}

void Library::LeaveProtocolStack() noexcept
{
    ThreadState& thread = platform_.CurrentThreadState();
    thread.LastError = 0;
    // A leave without a matching enter keeps the depth at 0, though LastError is cleared all the
    // same.
    if (thread.ProtocolDepth > 0)
        --thread.ProtocolDepth;
}

std::int32_t Library::LastError() noexcept { return platform_.CurrentThreadState().LastError; }

void Library::EnterNoOSMode(const char* name) noexcept
{
    try {
        // A null name still pushes an entry, an empty one, so that the depth counts this bracket
        // and the matching NoOSMode removes it and not an outer one.
        std::string kept = name != nullptr ? std::string(name) : std::string();
        if (kept.size() > kPStringMax)
            kept.resize(kPStringMax);
        platform_.CurrentThreadState().NoOSNames.push_back(std::move(kept));
    } catch (...) {
    }
}

// Closes the innermost bracket opened by EnterNoOSMode; with none open it does nothing.
void Library::NoOSMode() noexcept
{
    ThreadState& thread = platform_.CurrentThreadState();
    if (!thread.NoOSNames.empty())
        thread.NoOSNames.pop_back();
}

void Library::SetRule(std::int32_t code, Rule rule) noexcept
{
    try {
        ScopedLock hold(lock_);
        ForgetDecisions();
        rules_.SetRule(code, rule);
    } catch (...) {
    }
}

void Library::ClearRule(std::int32_t code) noexcept
{
    ScopedLock hold(lock_);
    ForgetDecisions();
    rules_.ClearRule(code);
}

void Library::SetDefaultRule(Rule rule) noexcept
{
    ScopedLock hold(lock_);
    ForgetDecisions();
    rules_.SetDefaultRule(rule);
}

void Library::Reset(const Configuration& config) noexcept
{
    // Only the calling thread's state is reached here, and it needs no lock.
    platform_.CurrentThreadState().Clear();
    try {
        ScopedLock hold(lock_);
        ForgetDecisions();
        rules_.Reset(config.Rules, config.DefaultRule);
        history_.Clear();
        reportCount_ = 0;
        cutCalls_ = 0;
        errorFile_ = config.ErrorFile;
        // A configured limit of 0 or less becomes the default, whereas SetErrorFileLimit keeps the
        // current one for such values.
        errorFileLimit_ = config.ErrorFileLimit > 0 ? config.ErrorFileLimit : kDefaultErrorFileLimit;
        lost_.Clear();
        untrimmed_.clear();
    } catch (...) {
        return;
    }
    // The notice has nowhere to go without an error file. It is written after the lock block has
    // ended, because Write takes the lock itself.
    if (config.Notice.empty() || config.ErrorFile.empty())
        return;
    try {
        const std::string time = platform_.LocalTimeText();
        const std::uint32_t threadId = platform_.CurrentThreadId();
        Write(config.ErrorFile, time, threadId, FormatNoticeLine(time, threadId, config.Notice));
    } catch (...) {
    }
}

std::int32_t Library::ProtocolDepth() noexcept { return platform_.CurrentThreadState().ProtocolDepth; }

std::int32_t Library::NoOSDepth() noexcept
{
    return ClampCount(static_cast<std::uint32_t>(platform_.CurrentThreadState().NoOSNames.size()));
}

// Answers a copy, which stays good after the bracket closes; "" also stands for a null name or for
// running out of memory.
std::string Library::NoOSName() noexcept
{
    try {
        const ThreadState& thread = platform_.CurrentThreadState();
        return thread.NoOSNames.empty() ? std::string() : thread.NoOSNames.back();
    } catch (...) {
        return std::string();
    }
}

std::int32_t Library::ReportCount() noexcept
{
    ScopedLock hold(lock_);
    return ClampCount(reportCount_);
}

// The report is copied out under the lock, so later reports cannot change it; false also covers a
// copy that ran out of memory.
bool Library::LastReport(std::int32_t back, Report& report) noexcept
{
    try {
        ScopedLock hold(lock_);
        return history_.Get(back, report);
    } catch (...) {
        return false;
    }
}

std::int32_t Library::CutCalls() noexcept
{
    ScopedLock hold(lock_);
    return ClampCount(cutCalls_);
}

// A report that copied the old path before the change still goes to the old file.
void Library::SetErrorFile(std::string_view path) noexcept
{
    try {
        ScopedLock hold(lock_);
        errorFile_ = std::string(path);
    } catch (...) {
    }
}

// Nothing is trimmed here: the new limit takes effect with the next line written or the next
// CutErrorFileIfNeed.
void Library::SetErrorFileLimit(std::int64_t bytes) noexcept
{
    if (bytes < 1)
        return;
    ScopedLock hold(lock_);
    errorFileLimit_ = bytes;
}

}  // namespace faultlib::core
