// The parameter file on Windows.
#include "hostenv/cfgstore/dll/Win32Files.h"

#include <windows.h>

#include "hostenv/cfgstore/dll/Win32.h"

namespace cfgstore::dll {
namespace {

std::optional<std::string> Environment(const char* name)
{
    const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
    if (needed == 0)
        return std::nullopt;
    std::string value(needed, '\0');
    const DWORD n = GetEnvironmentVariableA(name, value.data(), needed);
    if (n >= needed)
        return std::nullopt;
    value.resize(n);
    return value;
}

std::string ExecutablePath()
{
    char path[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
    return n > 0 && n < sizeof(path) ? std::string(path, n) : std::string();
}

}  // namespace

FileStamp Win32Files::Stamp(const std::string& path)
{
    FileStamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return stamp;
    stamp.Exists = true;
    stamp.WriteTime = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                      data.ftLastWriteTime.dwLowDateTime;
    stamp.Size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return stamp;
}

std::optional<std::string> Win32Files::Read(const std::string& path)
{
    FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return std::nullopt;
    std::string text;
    char chunk[16384];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), chunk, sizeof(chunk), &read, nullptr))
            return std::nullopt;
        if (read == 0)
            return text;
        text.append(chunk, read);
    }
}

std::string CurrentParameterFilePath() { return ParameterFilePath(Environment(kFileVariable), ExecutablePath()); }

}  // namespace cfgstore::dll
