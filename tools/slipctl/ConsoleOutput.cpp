// Writing to a console as wide characters, to anything else as the bytes.
#include "tools/slipctl/ConsoleOutput.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace slipctl {
namespace {

// Set when a write to standard output did not take all its text.
bool gOutputLost = false;

// The console's own buffer limits one write (64 KiB on older systems): well below it.
constexpr std::size_t kConsoleChunk = 8192;

// A vector rather than a std::wstring: nothing else here uses wide strings, and their library
// code would add some 35 KB to each program.
std::vector<wchar_t> Wide(std::string_view text)
{
    std::vector<wchar_t> wide;
    if (text.empty())
        return wide;
    const int length = static_cast<int>(text.size());
    UINT codePage = CP_UTF8;
    DWORD flags = MB_ERR_INVALID_CHARS;
    int n = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    if (n <= 0) {
        codePage = CP_ACP;
        flags = 0;
        n = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
    }
    if (n <= 0)
        return std::vector<wchar_t>(text.begin(), text.end());
    wide.resize(static_cast<std::size_t>(n));
    MultiByteToWideChar(codePage, flags, text.data(), length, wide.data(), n);
    return wide;
}

}  // namespace

void Write(Stream stream, std::string_view text)
{
    FILE* const file = stream == Stream::Out ? stdout : stderr;
    HANDLE handle = GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
        if (std::fwrite(text.data(), 1, text.size(), file) != text.size() && stream == Stream::Out)
            gOutputLost = true;
        return;
    }
    std::fflush(file);  // what went through the C library first
    const std::vector<wchar_t> wide = Wide(text);
    for (std::size_t at = 0; at < wide.size();) {
        const std::size_t chunk = wide.size() - at < kConsoleChunk ? wide.size() - at : kConsoleChunk;
        DWORD written = 0;
        if (!WriteConsoleW(handle, wide.data() + at, static_cast<DWORD>(chunk), &written, nullptr) || written == 0) {
            if (stream == Stream::Out)
                gOutputLost = true;
            return;
        }
        at += written;
    }
}

void Print(Stream stream, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    if (length > 0) {
        std::vector<char> text(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        Write(stream, std::string_view(text.data(), static_cast<std::size_t>(length)));
    }
    va_end(again);
}

bool OutputArrived(const char* program)
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        gOutputLost = true;
    if (gOutputLost)
        Print(Stream::Err, "%s: the output could not be written (a full disk or a closed pipe?); it is incomplete\n", program);
    return !gOutputLost;
}

}  // namespace slipctl
