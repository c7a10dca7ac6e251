// A fresh folder under the Windows temp folder, removed with its files at the end of the test,
// and whole-file helpers.  Windows tests only.
#pragma once

#include <windows.h>

#include <string>

namespace faultlib::testing {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder with its trailing '\'.
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

// The whole file, "" when it cannot be read.
std::string ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);

}  // namespace faultlib::testing
