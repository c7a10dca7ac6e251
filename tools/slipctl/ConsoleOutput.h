// What slipctl and driverinfo print, written as UTF-8 text.  To a Windows console it goes through
// the console's wide-character output (WriteConsoleW), so that every character shows as itself
// whatever code page the console has (866, 437, 1252...); redirected to a file or a pipe it stays
// UTF-8, byte for byte.  Windows code only.
#pragma once

#include <string_view>

namespace slipctl {

enum class Stream { Out, Err };

// Writes the text: UTF-8, or, where it is not valid UTF-8 (a system message in the ANSI code
// page), the ANSI code page's text, when it goes to a console.
void Write(Stream stream, std::string_view text);

// Writes the text that format and its arguments make (printf's format).
void Print(Stream stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Flushes standard output and answers whether everything written to it arrived (a full disk or
// a closed pipe loses it): a program that printed its answer into nowhere must not exit as if
// it had been read.  When not, says so on standard error (which may be lost as well).
bool OutputArrived(const char* program);

}  // namespace slipctl
