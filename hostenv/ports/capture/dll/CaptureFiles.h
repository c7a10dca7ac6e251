// The capture port driver's files: per port NAME-portN.bin with the bytes written to the port
// and NAME-portN.log with its call log, one line per call, where NAME is the driver's own file
// name without extension.  Both are started afresh when the port opens and closed when it
// closes.  A file that cannot be made or written is answered with the system's reason, so that
// the port fails its writes (CaptureCore).  Windows code.
#pragma once

#include <array>
#include <string>

#include "hostenv/ports/capture/core/CaptureCore.h"
#include "platform/Win32Objects.h"

namespace capture::dll {

// The environment variable naming the folder of the capture files.
constexpr const char* kFolderVariable = "CAPTURE_FOLDER";

class CaptureFiles final : public FileSink {
public:
    // The folder from the next open on; "" = the default.
    void SetFolder(const std::string& folder) { folder_ = folder; }
    // The capture file path of a port from its last open; "" when it never opened.
    std::string PathOf(int port) const;

    std::string PortOpened(int port, std::string& path) override;
    void PortClosed(int port) override;
    std::string BytesCaptured(int port, const std::uint8_t* data, std::size_t length, std::string& path) override;
    std::string LineLogged(int port, const std::string& line, std::string& path) override;

private:
    struct PortFiles {
        std::string Path;
        std::string LogPath;
        platform::win32::FileHandle Bytes;
        platform::win32::FileHandle Log;
    };
    std::string Folder() const;

    std::string folder_;
    std::array<PortFiles, kPortCount> ports_;
};

// The value of an environment variable, "" when it is not set.
std::string EnvironmentValue(const char* name);
// The folder of the host executable, with its trailing backslash removed.
std::string ExecutableFolder();
// The driver's own file name without folder and extension ("capture").
std::string OwnBaseName();

}  // namespace capture::dll
