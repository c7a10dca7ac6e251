// One picture per slip in a folder: slip-0001.png, slip-0002.png, ...
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tools/slipview/Paper.h"

namespace slipview {

class SlipPictures {
public:
    explicit SlipPictures(std::string folder, Paper paper = SlipPaper())
        : folder_(std::move(folder)), paper_(std::move(paper))
    {
    }

    // Makes the folder when it is not there; false with error set when it cannot be had.
    bool Prepare(std::string& error) const;
    // Draws the slip into the next picture; path is its file.  False with error set when it
    // cannot be drawn or written (the number is used up all the same).  cut: the slip was
    // longer than a picture holds.
    bool Write(std::string_view slip, std::string& path, bool& cut, std::string& error);

private:
    std::string folder_;
    Paper paper_;
    std::size_t next_ = 1;
};

}  // namespace slipview
