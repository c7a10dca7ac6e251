// The probe's temporary folder and its environment variables.
#include "tests/leaks/ProbeFolder.h"

#include <windows.h>

#include "tests/leaks/SystemError.h"

namespace leaks {

ProbeFolder::~ProbeFolder()
{
    if (path_.empty())
        return;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(File("*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                DeleteFileA(File(found.cFileName).c_str());
        } while (FindNextFileA(search, &found) != FALSE);
        FindClose(search);
    }
    RemoveDirectoryA(path_.c_str());
}

bool ProbeFolder::Create(std::string* error)
{
    char temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathA(sizeof temp, temp);
    if (n == 0 || n > MAX_PATH) {
        *error = "no temporary folder (" + DescribeSystemError(GetLastError()) + ")";
        return false;
    }
    std::string path = std::string(temp) + "leakprobe-" + std::to_string(GetCurrentProcessId());
    if (CreateDirectoryA(path.c_str(), nullptr) == FALSE && GetLastError() != ERROR_ALREADY_EXISTS) {
        *error = "cannot make the folder " + path + " (" + DescribeSystemError(GetLastError()) + ")";
        return false;
    }
    path_ = path;
    return true;
}

bool ProbeFolder::Write(const std::string& name, const std::string& text, std::string* error) const
{
    const std::string path = File(name);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = "cannot write " + path + " (" + DescribeSystemError(GetLastError()) + ")";
        return false;
    }
    DWORD written = 0;
    const BOOL ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    const DWORD failure = GetLastError();
    CloseHandle(file);
    if (ok == FALSE || written != text.size()) {
        *error = "cannot write " + path + " (" + DescribeSystemError(failure) + ")";
        return false;
    }
    return true;
}

ScopedVariable::ScopedVariable(const char* name, const std::string& value) : name_(name)
{
    const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
    if (needed > 0) {
        std::string old(needed, '\0');
        const DWORD n = GetEnvironmentVariableA(name, old.data(), needed);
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
    SetEnvironmentVariableA(name_.c_str(), hadOld_ ? old_.c_str() : nullptr);
}

}  // namespace leaks
