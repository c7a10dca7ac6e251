// The probe's temporary folder and its environment variables.
#include "tests/leaks/ProbeFolder.h"

#include <windows.h>

#include "tests/leaks/SystemError.h"

namespace leaks {

bool ProbeFolder::Create(std::string* error)
{
    // Calling Create again destroys the folder held before. An empty path is how the new folder
    // reports that it could not be made.
    folder_.emplace("leakprobe-");
    if (!folder_->Path().empty())
        return true;
    *error = "cannot make a folder in the temporary folder (" + DescribeSystemError(GetLastError()) + ")";
    return false;
}

bool ProbeFolder::Write(const std::string& name, const std::string& text, std::string* error) const
{
    const std::string path = File(name);
    if (testing_support::WriteWholeFile(path, text))
        return true;
    *error = "cannot write " + path + " (" + DescribeSystemError(GetLastError()) + ")";
    return false;
}

ScopedVariable::ScopedVariable(const char* name, const std::string& value) : name_(name)
{
    // Without a buffer the call answers the size including the closing zero, or 0 for a variable
    // that is not set. A variable set to nothing thus needs 1.
    const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
    if (needed > 0) {
        std::string old(needed, '\0');
        const DWORD n = GetEnvironmentVariableA(name, old.data(), needed);
        // On success the answer leaves out the closing zero and so is below needed; "abc" needs 4
        // and answers 3.
        if (n < needed) {
            old.resize(n);
            old_ = old;
            hadOld_ = true;
        }
    }
    SetEnvironmentVariableA(name, value.c_str());
}

ScopedVariable::~ScopedVariable()
{
    // A null value removes the variable, so one that was not set before does not stay behind as an
    // empty one.
    SetEnvironmentVariableA(name_.c_str(), hadOld_ ? old_.c_str() : nullptr);
}

}  // namespace leaks
