// Reading netport.ini.  Windows code only.
#include "hostenv/ports/net/win32/PortFileAccess.h"

#include <windows.h>

#include "hostenv/ports/common/win32/Win32Objects.h"

namespace netport::win32 {

namespace {

// Larger files are no netport.ini.
constexpr LONGLONG kMaxFileBytes = 16 * 1024 * 1024;

std::optional<std::string> Environment(const char* name)
{
    char value[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA(name, value, sizeof(value));
    if (n == 0 || n >= sizeof(value))
        return std::nullopt;
    return std::string(value, n);
}

}  // namespace

FileStamp Win32PortFiles::Stamp(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return FileStamp{};
    FileStamp stamp;
    stamp.Exists = true;
    stamp.WriteTime = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                      data.ftLastWriteTime.dwLowDateTime;
    stamp.Size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return stamp;
}

std::optional<std::string> Win32PortFiles::Read(const std::string& path)
{
    const portdriver::win32::FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return std::nullopt;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart < 0 || size.QuadPart > kMaxFileBytes)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD done = 0;
    if (!text.empty() && (!ReadFile(file.Get(), &text[0], static_cast<DWORD>(text.size()), &done, nullptr) ||
                          done != text.size()))
        return std::nullopt;
    return text;
}

std::string CurrentPortFilePath()
{
    char executable[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, executable, sizeof(executable));
    const std::string host = n > 0 && n < sizeof(executable) ? std::string(executable, n) : std::string();
    return PortFilePath(Environment(kFileVariable), host);
}

}  // namespace netport::win32
