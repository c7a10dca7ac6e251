// Writing the capture and log files.
#include "hostenv/ports/capture/dll/CaptureFiles.h"

#include "hostenv/common/win32/HostProcess.h"
#include "hostenv/common/win32/SystemErrorText.h"
#include "platform/LibrarySearch.h"

// Keeps two files per port in step with the port's events: an open settles the folder and name and
// creates both files empty, captured bytes and log lines are then appended through WriteAll, and a
// close releases the handles. No failure is reported from here; without a file handle the writes
// do nothing. The event methods index ports_ directly, so the port must be 0 to kPortCount - 1,
// while PathOf answers "" outside that range.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace capture::dll {
namespace {

using platform::win32::FileHandle;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

HANDLE CreateFresh(const std::string& path)
{
    // Full sharing lets other processes read, rename or delete the file while the port is open;
    // CREATE_ALWAYS empties one left from an earlier open.
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// "cannot create PATH: REASON", with the system's reason for the last error.
std::string CannotText(const char* step, const std::string& path)
{
    return std::string("cannot ") + step + " " + path + ": " + hostenv::win32::SystemErrorText(GetLastError());
}

// "" when the file took every byte, else why not.  A file that was not made answers nothing:
// its fault was answered at the open.
std::string WriteAll(const FileHandle& file, const std::string& path, const void* data, std::size_t length)
{
    if (!file)
        return std::string();
    const auto* bytes = static_cast<const char*>(data);
    while (length > 0) {
        DWORD written = 0;
        const DWORD chunk = length > 0x100000 ? 0x100000 : static_cast<DWORD>(length);
        if (!WriteFile(file.Get(), bytes, chunk, &written, nullptr))
            return CannotText("write", path);
        if (written == 0) {
            SetLastError(ERROR_DISK_FULL);
            return CannotText("write", path);
        }
        bytes += written;
        length -= written;
    }
    return std::string();
}

}  // namespace

std::string EnvironmentValue(const char* name) { return hostenv::win32::EnvironmentValue(name).value_or(std::string()); }

std::string ExecutableFolder() { return FolderOf(platform::ModuleFileName(nullptr)); }

std::string OwnBaseName()
{
    // The address of __ImageBase lies in this module, so the name is the driver's and not the host
    // executable's.
    const std::string path = platform::ModuleFileName(&__ImageBase);
    const std::size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name.empty() ? std::string("capture") : name;
}

std::string CaptureFiles::Folder() const
{
    if (!folder_.empty())
        return folder_;
    const std::string configured = EnvironmentValue(kFolderVariable);
    return configured.empty() ? ExecutableFolder() : configured;
}

std::string CaptureFiles::PathOf(int port) const
{
    return port >= 0 && port < kPortCount ? ports_[static_cast<std::size_t>(port)].Path : std::string();
}

std::string CaptureFiles::PortOpened(int port, std::string& path)
{
    PortFiles& files = ports_[static_cast<std::size_t>(port)];
    std::string folder = Folder();
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    const std::string stem = folder + OwnBaseName() + "-port" + std::to_string(port);
    files.Path = stem + ".bin";
    files.LogPath = stem + ".log";
    files.Bytes.Reset(CreateFresh(files.Path));
    if (!files.Bytes) {
        path = files.Path;
        const std::string fault = CannotText("create", files.Path);
        files.Log.Reset();
        return fault;
    }
    files.Log.Reset(CreateFresh(files.LogPath));
    if (!files.Log) {
        path = files.LogPath;
        return CannotText("create", files.LogPath);
    }
    return std::string();
}

void CaptureFiles::PortClosed(int port)
{
    PortFiles& files = ports_[static_cast<std::size_t>(port)];
    files.Bytes.Reset();
    files.Log.Reset();
}

std::string CaptureFiles::BytesCaptured(int port, const std::uint8_t* data, std::size_t length, std::string& path)
{
    const PortFiles& files = ports_[static_cast<std::size_t>(port)];
    path = files.Path;
    return WriteAll(files.Bytes, files.Path, data, length);
}

std::string CaptureFiles::LineLogged(int port, const std::string& line, std::string& path)
{
    const PortFiles& files = ports_[static_cast<std::size_t>(port)];
    const std::string text = line + "\r\n";
    path = files.LogPath;
    return WriteAll(files.Log, files.LogPath, text.data(), text.size());
}

}  // namespace capture::dll
