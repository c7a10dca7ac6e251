// The probe's own folder under the system's temporary folder, holding the files it writes for
// the libraries it loads, and environment variables set while the probe runs.  Windows code
// only.
#pragma once

#include <string>

namespace leaks {

class ProbeFolder {
public:
    ProbeFolder() = default;
    // Removes the files in the folder and the folder itself.
    ~ProbeFolder();
    ProbeFolder(const ProbeFolder&) = delete;
    ProbeFolder& operator=(const ProbeFolder&) = delete;

    // Makes TEMP\leakprobe-PID; false with *error naming the folder and the system error.
    bool Create(std::string* error);
    const std::string& Path() const noexcept { return path_; }
    // The full path of a file in the folder.
    std::string File(const std::string& name) const { return path_ + "\\" + name; }
    // Writes text into the folder's file name; false with *error naming it and the system error.
    bool Write(const std::string& name, const std::string& text, std::string* error) const;

private:
    std::string path_;
};

// An environment variable set (GetEnvironmentVariableA sees it) for the owner's lifetime, then
// put back as it was.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    std::string name_;
    std::string old_;
    bool hadOld_ = false;
};

}  // namespace leaks
