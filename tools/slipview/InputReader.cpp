// Reading a file or standard input whole, refusing it past the size limit.
#include "tools/slipview/InputReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace slipview {

namespace {
// Lets unique_ptr close the file on every way out of ReadInput. unique_ptr skips its deleter for a
// null pointer, so a failed fopen never reaches fclose.
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
}  // namespace

bool ReadStream(std::FILE* stream, const std::string& name, std::size_t maxBytes, std::string& bytes,
                std::string& error)
{
    bytes.clear();
    char buffer[65536];
    while (bytes.size() <= maxBytes) {
        // Asks for one byte past the limit, to tell a full input from one too large. With maxBytes
        // 10 the first read wants 11: getting 10 ends the loop and is accepted, getting 11 is
        // refused below.
        const std::size_t want = std::min(sizeof buffer, maxBytes + 1 - bytes.size());
        const std::size_t got = std::fread(buffer, 1, want, stream);
        bytes.append(buffer, got);
        // fread comes up short only at the end of the input or on an error; ferror below tells
        // which.
        if (got < want)
            break;
    }
    if (std::ferror(stream)) {
        error = "cannot read " + name + ": " + std::strerror(errno);
        return false;
    }
    if (bytes.size() > maxBytes) {
        // Gives the memory back too, which clear() alone need not do.
        bytes.clear();
        bytes.shrink_to_fit();
        error = name + " holds more than " + std::to_string(maxBytes) + " bytes; slipview reads at most that";
        return false;
    }
    return true;
}

bool ReadInput(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& error)
{
    // Standard input goes straight to ReadStream, outside the unique_ptr, so it is not closed
    // here.
    if (path == "-")
        return ReadStream(stdin, "standard input", maxBytes, bytes, error);
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    return ReadStream(file.get(), path, maxBytes, bytes, error);
}

}  // namespace slipview
