// A fresh folder under the Windows temporary folder, removed with everything in it when its
// owner goes, and whole-file helpers.  Windows tests and test programs only; header-only.
#pragma once

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/Win32Objects.h"

namespace testing_support {

// Deletes a folder with its files and subfolders (what cannot be deleted stays).
inline void RemoveTree(const std::string& folder)
{
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            const std::string path = folder + "\\" + name;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                RemoveTree(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

class TempFolder {
public:
    // Makes TEMP\<prefix><process id>_<n>\, n counting the folders the process made.
    explicit TempFolder(const std::string& prefix = "sp298_test_")
    {
        static LONG counter = 0;
        char temp[MAX_PATH + 1];
        const DWORD n = GetTempPathA(sizeof(temp), temp);
        const std::string base = n > 0 && n < sizeof(temp) ? std::string(temp, n) : std::string(".\\");
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const std::string candidate = base + prefix + std::to_string(GetCurrentProcessId()) + "_" +
                                          std::to_string(InterlockedIncrement(&counter)) + "\\";
            if (CreateDirectoryA(candidate.c_str(), nullptr))
                path_ = candidate;
        }
    }
    ~TempFolder()
    {
        if (!path_.empty())
            RemoveTree(path_.substr(0, path_.size() - 1));
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder with its trailing '\'; "" when none could be made (the thread's last error
    // then says why).
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }

private:
    std::string path_;
};

// The whole file, "" when it cannot be read.
inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes text as the whole file; false when it cannot (the thread's last error then says why).
inline bool WriteWholeFile(const std::string& path, const std::string& text)
{
    DWORD failure = ERROR_SUCCESS;
    {
        const platform::win32::FileHandle file(
            CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            return false;
        DWORD written = 0;
        if (WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != FALSE &&
            written == text.size())
            return true;
        failure = GetLastError();
    }
    SetLastError(failure);
    return false;
}

inline bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace testing_support
