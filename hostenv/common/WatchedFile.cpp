// A host library's own text file, read again when it changes.  Platform-free.
#include "hostenv/common/WatchedFile.h"

namespace hostenv {

WatchedFile::Look WatchedFile::Refresh(const std::string& path, FileAccess& files, std::uint64_t maxBytes)
{
    Look look;
    const FileStamp stamp = files.Stamp(path);
    exists_ = stamp.Exists;
    if (read_ && path == path_ && stamp == stamp_)
        return look;
    if (!stamp.Exists) {
        read_ = true;
        path_ = path;
        stamp_ = stamp;
        failedRead_ = false;
        look.What = Change::Missing;
        return look;
    }
    std::optional<std::string> text;
    if (stamp.Size > maxBytes) {
        look.TooLarge = true;
        look.Size = stamp.Size;
    } else {
        text = files.Read(path);
    }
    if (!text) {
        // The file may be locked for a moment, or be rewritten smaller: read again at the next
        // look, reported once for this path and version.
        look.What = Change::Unreadable;
        look.ReportUnreadable = !failedRead_ || failedPath_ != path || failedStamp_ != stamp;
        failedRead_ = true;
        failedPath_ = path;
        failedStamp_ = stamp;
        read_ = false;
        return look;
    }
    failedRead_ = false;
    read_ = true;
    path_ = path;
    stamp_ = stamp;
    look.What = Change::Read;
    look.Text = std::move(*text);
    return look;
}

std::string FolderWithSeparator(std::string_view path)
{
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string FilePathFromSetting(const std::optional<std::string>& setting, std::string_view executablePath,
                                std::string_view defaultName)
{
    if (setting && !setting->empty())
        return *setting;
    return FolderWithSeparator(executablePath) + std::string(defaultName);
}

}  // namespace hostenv
