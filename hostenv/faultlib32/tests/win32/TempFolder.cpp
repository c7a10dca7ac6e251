// Temporary folders, files and environment variables of the Windows tests.
#include "hostenv/faultlib32/tests/win32/TempFolder.h"

#include <fstream>
#include <sstream>

namespace faultlib::testing {

// Creates a folder of its own for a test's files and deletes both on destruction; the helpers read
// and write whole files in binary mode, so "\r\n" and byte counts stay exact. path_ stays empty if
// no folder could be created.
TempFolder::TempFolder()
{
    static LONG counter = 0;
    char temp[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof(temp), temp);
    const std::string base = n > 0 && n < sizeof(temp) ? std::string(temp, n) : std::string(".\\");
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        const std::string candidate = base + "faultlib32_test_" + std::to_string(GetCurrentProcessId()) + "_" +
                                      std::to_string(InterlockedIncrement(&counter)) + "\\";
        if (CreateDirectoryA(candidate.c_str(), nullptr))
            path_ = candidate;
    }
}

TempFolder::~TempFolder()
{
    // With an empty path the pattern below would be "*", and the loop would delete the files of
    // the current directory.
    if (path_.empty())
        return;
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA((path_ + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                DeleteFileA((path_ + found.cFileName).c_str());
        } while (FindNextFileA(search, &found));
        // RemoveDirectoryA removes only an empty folder, so the files go first and the search
        // handle is closed before it.
        FindClose(search);
    }
    RemoveDirectoryA(path_.c_str());
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A missing file reads as an empty string, the same as an empty one.
    text << in.rdbuf();
    return text.str();
}

bool WriteWholeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace faultlib::testing
