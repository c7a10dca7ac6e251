// One picture per slip in a folder: slip-0001.png, slip-0002.png, ..., numbered on past the
// pictures already there, never over a file; and a slip's picture as PNG bytes for the web page.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "tools/slipview/Paper.h"

namespace slipview {

struct DrawnSlip {
    std::string Png;    // the picture as a PNG file's bytes
    bool Cut = false;   // the slip was longer than a picture holds: its beginning
};

// Draws slip on paper into drawn; false with error set when it cannot be drawn.  Pictures are drawn one
// at a time, whichever thread asks (the font machinery is shared).
bool DrawSlipPng(std::string_view slip, const Paper& paper, DrawnSlip& drawn, std::string& error);

// Safe to use from several threads at once.
class SlipPictures {
public:
    explicit SlipPictures(std::string folder, Paper paper = SlipPaper())
        : folder_(std::move(folder)), paper_(std::move(paper))
    {
    }

    // Makes the folder when it is not there, and numbers on after the highest slip-N.png in it;
    // false with error set when it cannot be had.
    bool Prepare(std::string& error);
    // Writes drawn into the next free picture; path is its file.  A file that appeared there in
    // the meantime (another slipview writing into the folder) is skipped, never overwritten.
    bool Save(const DrawnSlip& drawn, std::string& path, std::string& error);
    // Draws the slip and saves it.  False with error set when it cannot be drawn or written
    // (path then names the picture it would have been).
    bool Write(std::string_view slip, std::string& path, bool& cut, std::string& error);

private:
    std::string NameOf(std::size_t number) const;

    std::string folder_;
    Paper paper_;
    std::mutex mutex_;
    std::size_t next_ = 1;
};

}  // namespace slipview
