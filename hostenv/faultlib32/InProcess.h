// The error library inside the calling process, for tests of code that uses it: the same
// behaviour as faultlib32.dll, without a DLL.  It starts with every code logged and no error
// file; no settings file is read.  Safe to use from any thread.
#pragma once

#include <cstdint>
#include <string>

#include "abi/faultlib32.h"

namespace faultlib::inprocess {

// The library's 14 functions, in the order of faultlib::Api.
const faultlib::Api& Table();

enum class Rule { Log = 0, Ignore = 1, Raise = 2 };

// The rule of one code, until ClearRule or Reset.
void SetRule(std::int32_t code, Rule rule);
void ClearRule(std::int32_t code);
// The rule of every code that has none of its own.
void SetDefaultRule(Rule rule);

// Back to the start: no rules (every code logged), no IgnoreError/ExceptError marks, empty
// history, counters 0, no error file and the default limit; the calling thread's error
// information, LastError and bracket depths cleared.  Other threads keep their state.
void Reset();

// Bracket depths of the calling thread.
int ProtocolDepth();
int NoOSDepth();
// Name given to the calling thread's innermost open EnterNoOSMode, "" when none is open (or
// the name was null).
std::string NoOSName();

// Processed reports since start or Reset, all threads.
int ReportCount();
// The report processed back + 1 reports ago (0 = latest) from the history of the last 256;
// false when there is no such report.
bool LastReport(int back, std::int32_t& code, std::string& text);
// CutErrorFileIfNeed calls since start or Reset.
int CutCalls();

// "" = no error file.
void SetErrorFile(const std::string& path);
// Size above which CutErrorFileIfNeed trims the file; values below 1 are ignored.
void SetErrorFileLimit(std::int64_t bytes);

}  // namespace faultlib::inprocess
