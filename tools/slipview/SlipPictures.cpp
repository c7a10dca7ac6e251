// Pictures of slips in a folder.
#include "tools/slipview/SlipPictures.h"

#include <cairo.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/slipview/SlipRenderer.h"

namespace slipview {

namespace {

// Turns slips into PNG bytes and stores them as numbered files. Write draws through DrawSlipPng
// and passes the result to Save, which claims a free name and writes it. This lock lets one
// drawing run at a time; the other, mutex_, guards the next number, and the bytes are written
// under neither. Call Prepare before saving, so that the numbers start past the pictures already
// there.
std::mutex gDrawing;

// cairo hands over the PNG piece by piece; closure is the string that gathers it.
cairo_status_t AppendPng(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The number of "slip-N.png" (N decimal digits, at most 18), or 0 for any other name.
std::size_t PictureNumber(const char* name)
{
    const std::size_t length = std::strlen(name);
    // "slip-" and ".png" are nine characters, so ten means at least one digit.
    if (length < 10 || std::strncmp(name, "slip-", 5) != 0 || std::strcmp(name + length - 4, ".png") != 0 ||
        length - 9 > 18)
        return 0;
    std::size_t number = 0;
    for (const char* c = name + 5; c < name + length - 4; ++c) {
        if (*c < '0' || *c > '9')
            return 0;
        number = number * 10 + static_cast<std::size_t>(*c - '0');
    }
    return number;
}

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes, so the loop goes on from done; a call broken off
        // by a signal is tried again.
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool DrawSlipPng(std::string_view slip, const Paper& paper, DrawnSlip& drawn, std::string& error)
{
    const std::lock_guard<std::mutex> lock(gDrawing);
    RenderResult picture = RenderSlip(slip, paper);
    drawn.Cut = picture.Cut;
    // Emptied first, as AppendPng only adds to what is there.
    drawn.Png.clear();
    if (!picture.Picture) {
        error = picture.Error;
        return false;
    }
    const cairo_status_t status = cairo_surface_write_to_png_stream(picture.Picture.get(), AppendPng, &drawn.Png);
    if (status != CAIRO_STATUS_SUCCESS) {
        error = std::string("cannot make the PNG: ") + cairo_status_to_string(status);
        return false;
    }
    return true;
}

bool SlipPictures::Prepare(std::string& error)
{
    struct stat there {};
    if (stat(folder_.c_str(), &there) == 0) {
        if (!S_ISDIR(there.st_mode)) {
            error = "--out " + folder_ + ": not a folder";
            return false;
        }
    } else if (mkdir(folder_.c_str(), 0777) != 0) {
        error = "--out " + folder_ + ": cannot make the folder: " + std::strerror(errno);
        return false;
    }
    DIR* folder = opendir(folder_.c_str());
    if (folder == nullptr) {
        error = "--out " + folder_ + ": cannot read the folder: " + std::strerror(errno);
        return false;
    }
    std::size_t highest = 0;
    while (const dirent* entry = readdir(folder)) {
        // Other names give 0 and change nothing. Gaps are not filled: after slip-0001 and
        // slip-0007 comes 8.
        const std::size_t number = PictureNumber(entry->d_name);
        if (number > highest)
            highest = number;
    }
    closedir(folder);
    const std::lock_guard<std::mutex> lock(mutex_);
    next_ = highest + 1;
    return true;
}

std::string SlipPictures::NameOf(std::size_t number) const
{
    char name[40];
    // At least four digits: 7 gives slip-0007.png, 12345 gives slip-12345.png.
    std::snprintf(name, sizeof name, "slip-%04zu.png", number);
    return folder_ + "/" + name;
}

bool SlipPictures::Save(const DrawnSlip& drawn, std::string& path, std::string& error)
{
    int fd = -1;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (;;) {
            path = NameOf(next_++);
            // O_EXCL makes looking and creating one step, so no other process can take the name in
            // between. A name in use just moves on to the next number.
            fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0 || errno != EEXIST)
                break;
        }
    }
    if (fd < 0) {
        error = std::string("cannot write ") + path + ": " + std::strerror(errno);
        return false;
    }
    const bool written = WriteAll(fd, drawn.Png);
    // Kept now, because close may change errno.
    const int writeErrno = errno;
    // close runs even after a failed write, and its own failure counts too, since a write error
    // may show only there.
    if (close(fd) != 0 || !written) {
        error = std::string("cannot write ") + path + ": " + std::strerror(written ? errno : writeErrno);
        unlink(path.c_str());  // a picture cut short is no picture: none is left behind
        return false;
    }
    return true;
}

bool SlipPictures::Write(std::string_view slip, std::string& path, bool& cut, std::string& error)
{
    DrawnSlip drawn;
    if (!DrawSlipPng(slip, paper_, drawn, error)) {
        const std::lock_guard<std::mutex> lock(mutex_);
        // The number is named but not used up; the next picture saved can still get it.
        path = NameOf(next_);
        cut = drawn.Cut;
        return false;
    }
    cut = drawn.Cut;
    return Save(drawn, path, error);
}

}  // namespace slipview
