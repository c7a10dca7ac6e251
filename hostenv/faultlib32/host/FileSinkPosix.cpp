// Native error file: standard C and C++ files.  Only threads of this process are kept apart.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "hostenv/faultlib32/core/FileTrim.h"
#include "hostenv/faultlib32/host/HostServices.h"

namespace faultlib::host {

namespace {

class PosixFileSink final : public core::FileSink {
public:
    bool Append(const std::string& path, std::string_view bytes) noexcept override
    {
        std::lock_guard<std::mutex> hold(mutex_);
        std::FILE* file = std::fopen(path.c_str(), "ab");
        if (file == nullptr)
            return false;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return std::fclose(file) == 0 && written;
    }

    std::int64_t Size(const std::string& path) noexcept override
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        return error ? -1 : static_cast<std::int64_t>(size);
    }

    bool KeepTail(const std::string& path, std::int64_t keepBytes) noexcept override
    {
        try {
            std::lock_guard<std::mutex> hold(mutex_);
            const std::int64_t size = Size(path);
            if (size < 0)
                return false;
            if (size <= keepBytes)
                return true;
            std::string tail(static_cast<std::size_t>(keepBytes + 1), '\0');
            {
                std::ifstream in(path, std::ios::binary);
                in.seekg(size - keepBytes - 1);
                in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
                if (!in)
                    return false;
            }
            const std::string_view kept = core::FromFirstLineStart(tail);
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(kept.data(), static_cast<std::streamsize>(kept.size()));
            return static_cast<bool>(out);
        } catch (...) {
            return false;
        }
    }

private:
    std::mutex mutex_;
};

}  // namespace

std::unique_ptr<core::FileSink> MakeSystemFileSink() { return std::make_unique<PosixFileSink>(); }

}  // namespace faultlib::host
