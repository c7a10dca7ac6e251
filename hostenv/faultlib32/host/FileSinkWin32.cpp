// Windows error file.  Each line goes out in one WriteFile on a handle opened for appending, so
// lines of several threads and processes never mix.  Appends and trims of one file also take
// a named mutex made from the file's full path, so that a trim in one process loses no line
// that another process appends meanwhile.  What the library has to say when the file fails
// goes to the debugger output.  Windows code only.
#include <windows.h>

#include <cstdio>
#include <cstdint>
#include <string>

#include "hostenv/common/TextCase.h"
#include "hostenv/common/win32/SystemErrorText.h"
#include "hostenv/faultlib32/core/FileTrim.h"
#include "hostenv/faultlib32/host/HostServices.h"
#include "platform/Win32Objects.h"

namespace faultlib::host {

using platform::win32::FileHandle;
using platform::win32::KernelHandle;

namespace {

// How long a writer waits for another one before it writes anyway.
constexpr DWORD kFileGuardWaitMs = 10000;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::string GuardName(const std::string& path)
{
    char full[MAX_PATH * 4];
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof(full), full, nullptr);
    const std::string name = n > 0 && n < sizeof(full) ? std::string(full, n) : path;
    // FNV-1a over the lower-cased path: Windows file names do not care about case.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(hostenv::LowerAscii(c));
        hash *= 1099511628211ull;
    }
    char text[64];
    std::snprintf(text, sizeof(text), "Local\\faultlib32.file.%016llx", static_cast<unsigned long long>(hash));
    return text;
}

HANDLE OpenGuardMutex(const std::string& path) noexcept
{
    try {
        return CreateMutexA(nullptr, FALSE, GuardName(path).c_str());
    } catch (...) {
        return nullptr;
    }
}

// Holds the named mutex of one file for one scope; goes on without it when it cannot be had.
class FileGuard {
public:
    explicit FileGuard(const std::string& path) noexcept : mutex_(OpenGuardMutex(path))
    {
        if (mutex_) {
            const DWORD waited = WaitForSingleObject(mutex_.Get(), kFileGuardWaitMs);
            owned_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
        }
    }
    ~FileGuard()
    {
        if (owned_)
            ReleaseMutex(mutex_.Get());
    }
    FileGuard(const FileGuard&) = delete;
    FileGuard& operator=(const FileGuard&) = delete;

private:
    KernelHandle mutex_;
    bool owned_ = false;
};

bool WriteAll(HANDLE file, const char* data, std::size_t size)
{
    while (size > 0) {
        const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr))
            return false;
        if (written == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool ReadAll(HANDLE file, char* data, std::size_t size)
{
    while (size > 0) {
        const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD read = 0;
        if (!ReadFile(file, data, chunk, &read, nullptr))
            return false;
        if (read == 0) {
            SetLastError(ERROR_HANDLE_EOF);  // shortened meanwhile
            return false;
        }
        data += read;
        size -= read;
    }
    return true;
}

bool Seek(HANDLE file, std::int64_t offset)
{
    LARGE_INTEGER to;
    to.QuadPart = offset;
    return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) != 0;
}

// Keeps the newest keepBytes of the file (FileSink::KeepTail): ERROR_SUCCESS, or the system's
// error code of the step that failed.
DWORD Trim(const std::string& path, std::int64_t keepBytes)
{
    if (keepBytes < 0)
        return ERROR_INVALID_PARAMETER;
    FileGuard guard(path);
    FileHandle file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!file || !GetFileSizeEx(file.Get(), &size))
        return GetLastError();
    if (size.QuadPart <= keepBytes)
        return ERROR_SUCCESS;
    std::string tail(static_cast<std::size_t>(keepBytes + 1), '\0');
    if (!Seek(file.Get(), size.QuadPart - keepBytes - 1) || !ReadAll(file.Get(), tail.data(), tail.size()))
        return GetLastError();
    const std::string_view kept = core::FromFirstLineStart(tail);
    if (!Seek(file.Get(), 0) || !WriteAll(file.Get(), kept.data(), kept.size()) || !SetEndOfFile(file.Get()))
        return GetLastError();
    return ERROR_SUCCESS;
}

// True for ERROR_SUCCESS; otherwise false, with reason the system's text of error where it can
// be had (no memory for it leaves reason as it was).
bool Succeeded(DWORD error, std::string& reason) noexcept
{
    if (error == ERROR_SUCCESS)
        return true;
    try {
        reason = hostenv::win32::SystemErrorText(error);
    } catch (...) {
    }
    return false;
}

class Win32FileSink final : public core::FileSink {
public:
    bool Append(const std::string& path, std::string_view bytes, std::string& reason) noexcept override
    {
        DWORD error = ERROR_SUCCESS;
        if (bytes.size() > 0xFFFFFFFFu) {
            error = ERROR_ARITHMETIC_OVERFLOW;
        } else {
            FileGuard guard(path);
            FileHandle file(CreateFileA(path.c_str(), FILE_APPEND_DATA, kShareAll, nullptr, OPEN_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
            // One WriteFile: an appending handle puts the whole line at the end in one piece.
            DWORD written = 0;
            if (!file || !WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
                error = GetLastError();
            else if (written != bytes.size())
                error = ERROR_DISK_FULL;
        }
        return Succeeded(error, reason);
    }

    std::int64_t Size(const std::string& path) noexcept override
    {
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
            return -1;
        return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    }

    bool KeepTail(const std::string& path, std::int64_t keepBytes, std::string& reason) noexcept override
    {
        DWORD error = ERROR_SUCCESS;
        try {
            error = Trim(path, keepBytes);
        } catch (...) {
            error = ERROR_NOT_ENOUGH_MEMORY;
        }
        return Succeeded(error, reason);
    }

    void Note(std::string_view text) noexcept override
    {
        try {
            OutputDebugStringA((std::string(text) + "\n").c_str());
        } catch (...) {
        }
    }
};

}  // namespace

std::unique_ptr<core::FileSink> MakeSystemFileSink() { return std::make_unique<Win32FileSink>(); }

}  // namespace faultlib::host
