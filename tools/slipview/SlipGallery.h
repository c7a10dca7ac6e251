// The slips the live page shows: the newest ones, each with its picture, connection, time and
// transcript, numbered as they came.  Safe to use from several threads.  Platform-free.
#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>

namespace slipview {

struct GallerySlip {
    std::size_t Id = 0;       // 1, 2, ... in the order the slips ended (given by Add)
    std::string Connection;   // "connection from 127.0.0.1:5000 (#2)"
    std::size_t Number = 0;   // the slip's number in its connection
    std::string Time;         // "2027-01-04 14:30:05" (local time)
    std::string File;         // its picture in --out, or empty
    bool Cut = false;         // the picture shows the slip's beginning only
    std::string Transcript;
    std::string Png;          // the picture; empty when it could not be drawn
};

class SlipGallery {
public:
    // The most slips kept (with their pictures); older ones leave the page.
    static constexpr std::size_t kKept = 100;

    // Takes slip in as the newest; answers its Id.
    std::size_t Add(GallerySlip slip);
    // The slips after id, oldest first, as a JSON array of objects (id, connection, number,
    // time, file, cut, picture: whether there is one, transcript); no pictures in it.
    std::string JsonAfter(std::size_t id);
    // The picture of slip id into png; false when it is not kept or has none.
    bool Picture(std::size_t id, std::string& png);

private:
    std::mutex mutex_;
    std::deque<GallerySlip> slips_;
    std::size_t lastId_ = 0;
};

// text as a JSON string, quotes included.
std::string JsonString(const std::string& text);

}  // namespace slipview
