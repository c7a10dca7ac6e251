// Writing to a console as wide characters, to anything else as the bytes.
#include "tools/slipctl/ConsoleOutput.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace slipctl {
namespace {

// The console's own buffer limits one write (64 KiB on older systems): well below it.
constexpr std::size_t kConsoleChunk = 8192;

std::wstring Wide(std::string_view text)
{
    if (text.empty())
        return std::wstring();
    const int length = static_cast<int>(text.size());
    UINT codePage = CP_UTF8;
    int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (n <= 0) {
        codePage = CP_ACP;
        n = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    }
    if (n <= 0)
        return std::wstring(text.begin(), text.end());
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(codePage, codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0, text.data(), length, &wide[0], n);
    return wide;
}

}  // namespace

void Write(Stream stream, std::string_view text)
{
    FILE* const file = stream == Stream::Out ? stdout : stderr;
    HANDLE handle = GetStdHandle(stream == Stream::Out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || !GetConsoleMode(handle, &mode)) {
        std::fwrite(text.data(), 1, text.size(), file);
        return;
    }
    std::fflush(file);  // what went through the C library first
    const std::wstring wide = Wide(text);
    for (std::size_t at = 0; at < wide.size();) {
        const std::size_t chunk = wide.size() - at < kConsoleChunk ? wide.size() - at : kConsoleChunk;
        DWORD written = 0;
        if (!WriteConsoleW(handle, wide.data() + at, static_cast<DWORD>(chunk), &written, nullptr) || written == 0)
            return;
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

}  // namespace slipctl
