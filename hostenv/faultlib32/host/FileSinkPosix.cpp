// Native error file: standard C and C++ files.  Only threads of this process are kept apart.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "hostenv/faultlib32/core/FileTrim.h"
#include "hostenv/faultlib32/host/HostServices.h"

namespace faultlib::host {

namespace {

// Keeps the newest keepBytes of a file of size bytes: null, or what failed.
const char* Trim(const std::string& path, std::int64_t size, std::int64_t keepBytes)
{
    std::string tail(static_cast<std::size_t>(keepBytes + 1), '\0');
    {
        std::ifstream in(path, std::ios::binary);
        in.seekg(size - keepBytes - 1);
        in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
        if (!in)
            return "the file cannot be read";
    }
    const std::string_view kept = core::FromFirstLineStart(tail);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(kept.data(), static_cast<std::streamsize>(kept.size()));
    return out ? nullptr : "the file cannot be rewritten";
}

class PosixFileSink final : public core::FileSink {
public:
    bool Append(const std::string& path, std::string_view bytes, std::string& reason) noexcept override
    {
        int error = 0;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            errno = 0;
            std::FILE* file = std::fopen(path.c_str(), "ab");
            if (file == nullptr) {
                error = errno != 0 ? errno : EIO;
            } else {
                const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
                if (!written)
                    error = errno != 0 ? errno : ENOSPC;
                if (std::fclose(file) != 0 && error == 0)
                    error = errno != 0 ? errno : EIO;
            }
        }
        if (error == 0)
            return true;
        try {
            reason = std::string(std::strerror(error)) + " (errno " + std::to_string(error) + ")";
        } catch (...) {
        }
        return false;
    }

    std::int64_t Size(const std::string& path) noexcept override
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        return error ? -1 : static_cast<std::int64_t>(size);
    }

    bool KeepTail(const std::string& path, std::int64_t keepBytes, std::string& reason) noexcept override
    {
        const char* failure = nullptr;
        try {
            std::lock_guard<std::mutex> hold(mutex_);
            const std::int64_t size = Size(path);
            if (size < 0)
                failure = "the file cannot be read";
            else if (size > keepBytes)
                failure = Trim(path, size, keepBytes);
        } catch (...) {
            failure = "not enough memory";
        }
        if (failure == nullptr)
            return true;
        try {
            reason = failure;
        } catch (...) {
        }
        return false;
    }

    void Note(std::string_view text) noexcept override
    {
        std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    }

private:
    std::mutex mutex_;
};

}  // namespace

std::unique_ptr<core::FileSink> MakeSystemFileSink() { return std::make_unique<PosixFileSink>(); }

}  // namespace faultlib::host
