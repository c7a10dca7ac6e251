// The probe's own folder under the system's temporary folder, holding the files it writes for
// the libraries it loads, and environment variables set while the probe runs.  Windows code
// only.
#pragma once

#include <optional>
#include <string>

#include "tests/support/TempFolder.h"

namespace leaks {

// The folder goes, with everything in it, when its owner ends.
class ProbeFolder {
public:
    // Makes TEMP\leakprobe-PID_N\; false with *error naming the system error.
    bool Create(std::string* error);
    // The folder with its trailing '\' (after Create).
    const std::string& Path() const noexcept { return folder_->Path(); }
    // The full path of a file in the folder.
    std::string File(const std::string& name) const { return folder_->File(name); }
    // Writes text into the folder's file name; false with *error naming it and the system error.
    bool Write(const std::string& name, const std::string& text, std::string* error) const;

private:
    std::optional<testing_support::TempFolder> folder_;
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
