// One text file of a host library's own (the parameter library's cfgstore.ini, the network
// port driver's netport.ini), read again whenever it changes: where it is, what tells one
// version from another, and when to read it.  The file system is reached through FileAccess,
// so that this runs anywhere.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace hostenv {

// A text file's unreadable lines are reported one by one up to this many for each version of
// the file; the rest are counted in one more report (MoreUnreadableLinesText).
constexpr std::size_t kReportedLineFaults = 20;

// "N more unreadable line(s) skipped", the count of the lines not reported one by one.
inline std::string MoreUnreadableLinesText(std::size_t more)
{
    return std::to_string(more) + " more unreadable line" + (more == 1 ? "" : "s") + " skipped";
}

// What tells one version of a file from another.
struct FileStamp {
    bool Exists = false;
    std::uint64_t WriteTime = 0;
    std::uint64_t Size = 0;

    bool operator==(const FileStamp& other) const
    {
        return Exists == other.Exists && WriteTime == other.WriteTime && Size == other.Size;
    }
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};

class FileAccess {
public:
    virtual ~FileAccess() = default;
    virtual FileStamp Stamp(const std::string& path) = 0;
    // The whole file; nullopt when it cannot be read.
    virtual std::optional<std::string> Read(const std::string& path) = 0;
};

class WatchedFile {
public:
    enum class Change {
        None,        // the same file, with the same stamp, as at the last read
        Missing,     // there is no file at the path
        Read,        // read anew: Text holds it
        Unreadable,  // the file is there but cannot be read; tried again at the next look
    };
    struct Look {
        Change What = Change::None;
        std::string Text;
        // Unreadable for the first time for this path and version of the file: report it.
        bool ReportUnreadable = false;
        // Unreadable because the file is larger than the most the reader takes (Size bytes);
        // it was not opened.
        bool TooLarge = false;
        std::uint64_t Size = 0;
    };

    // Looks at the file at path, reading it when it is another file, or its stamp changed,
    // since the last read.  A file larger than maxBytes is not read: it answers Unreadable
    // with TooLarge.
    Look Refresh(const std::string& path, FileAccess& files,
                 std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max());
    // Whether the file existed at the last look.
    bool Exists() const { return exists_; }

private:
    bool read_ = false;
    bool exists_ = false;
    std::string path_;
    FileStamp stamp_;
    bool failedRead_ = false;
    std::string failedPath_;
    FileStamp failedStamp_;
};

// The folder of a file's path with its trailing separator ("" when the path has none).
std::string FolderWithSeparator(std::string_view path);

// The file's path: the setting (an environment variable) when it is given and not empty,
// otherwise defaultName in the host executable's folder.
std::string FilePathFromSetting(const std::optional<std::string>& setting, std::string_view executablePath,
                                std::string_view defaultName);

}  // namespace hostenv
