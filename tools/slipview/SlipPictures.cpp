// Pictures of slips in a folder.
#include "tools/slipview/SlipPictures.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/slipview/SlipRenderer.h"

namespace slipview {

bool SlipPictures::Prepare(std::string& error) const
{
    struct stat there {};
    if (stat(folder_.c_str(), &there) == 0) {
        if (S_ISDIR(there.st_mode))
            return true;
        error = "--out " + folder_ + ": not a folder";
        return false;
    }
    if (mkdir(folder_.c_str(), 0777) != 0) {
        error = "--out " + folder_ + ": cannot make the folder: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool SlipPictures::Write(std::string_view slip, std::string& path, bool& cut, std::string& error)
{
    char name[32];
    std::snprintf(name, sizeof name, "slip-%04zu.png", next_++);
    path = folder_ + "/" + name;
    RenderResult picture = RenderSlip(slip, paper_);
    cut = picture.Cut;
    if (!picture.Picture) {
        error = picture.Error;
        return false;
    }
    return WritePng(picture.Picture.get(), path, error);
}

}  // namespace slipview
