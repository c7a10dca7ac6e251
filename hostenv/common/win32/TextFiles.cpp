// Stamps and contents of text files.  Windows code only.
#include "hostenv/common/win32/TextFiles.h"

#include <windows.h>

#include "platform/Win32Objects.h"

namespace hostenv::win32 {

// Supplies WatchedFile with a file's version and its bytes. Stamp asks for attributes without
// opening the file and answers a default stamp, Exists false, for a directory or a failed query.
// Read gathers the content in chunks and gives up what it has if a later read fails.
FileStamp TextFiles::Stamp(const std::string& path)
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

std::optional<std::string> TextFiles::Read(const std::string& path)
{
    // Other programs may go on writing, renaming or deleting the file meanwhile.
    const platform::win32::FileHandle file(CreateFileA(path.c_str(), GENERIC_READ,
                                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return std::nullopt;
    // Room for the whole file at once: no copies while it grows, no more memory than it needs.
    std::string text;
    LARGE_INTEGER size;
    if (GetFileSizeEx(file.Get(), &size) && size.QuadPart >= 0) {
        const auto bytes = static_cast<std::uint64_t>(size.QuadPart);
        if (bytes <= maxBytes_ && bytes < text.max_size())
            text.reserve(static_cast<std::size_t>(bytes));
    }
    char chunk[16384];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.Get(), chunk, sizeof(chunk), &read, nullptr))
            return std::nullopt;
        if (read == 0)
            return text;
        if (text.size() + read > maxBytes_)
            return std::nullopt;
        text.append(chunk, read);
    }
}

}  // namespace hostenv::win32
