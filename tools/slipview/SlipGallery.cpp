// The slips of the live page.
#include "tools/slipview/SlipGallery.h"

#include <cstdio>

namespace slipview {

// Keeps the newest slips in memory and hands them out as JSON or as one picture's bytes. Add
// numbers a slip and drops the oldest; a caller gives JsonAfter the last Id it knows to get what
// came later, then fetches a picture by Id. One mutex covers the list and the counter. Strings in
// the JSON go through JsonString.
std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Unsigned, so that UTF-8 bytes from 0x80 up pass unchanged instead of counting as below
        // 0x20.
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (b < 0x20 || c == '<' || c == '>' || c == '&') {
            // Control bytes, and what HTML would read, spelled out.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", b);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::size_t SlipGallery::Add(GallerySlip slip)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // Ids come from a counter, not the list's size: the 101st slip gets 101 and pushes out 1.
    slip.Id = ++lastId_;
    slips_.push_back(std::move(slip));
    while (slips_.size() > kKept)
        slips_.pop_front();
    return lastId_;
}

std::string SlipGallery::JsonAfter(std::size_t id)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    std::string json = "[";
    for (const GallerySlip& s : slips_) {
        if (s.Id <= id)
            continue;
        if (json.size() > 1)
            json += ",";
        json += "{\"id\":" + std::to_string(s.Id) + ",\"connection\":" + JsonString(s.Connection) +
                ",\"number\":" + std::to_string(s.Number) + ",\"time\":" + JsonString(s.Time) +
                ",\"file\":" + JsonString(s.File) + ",\"cut\":" + (s.Cut ? "true" : "false") +
                ",\"picture\":" + (s.Png.empty() ? "false" : "true") + ",\"transcript\":" + JsonString(s.Transcript) +
                "}";
    }
    return json + "]";
}

bool SlipGallery::Picture(std::size_t id, std::string& png)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const GallerySlip& s : slips_) {
        if (s.Id == id && !s.Png.empty()) {
            png = s.Png;
            return true;
        }
    }
    return false;
}

}  // namespace slipview
