// The check of a port's captured bytes against the numbered buffers due on it.
#include "tests/soak/StreamCheck.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "tests/soak/BufferBuilder.h"
#include "tests/support/HexText.h"

namespace soak {

// Checks a port's capture against the buffers that were due on it. Add records each stream's
// buffers in printing order, with the place of the tag inside each; the Checker then walks the
// capture from front to back, recognises buffers by their tags and compares them byte by byte.
// After a fault it looks for the next tag and goes on, so one broken buffer does not hide the
// rest. Order is judged within a stream, while buffers of different streams may alternate freely.
// What was not met by the end is reported as lost.
void ExpectedStream::Add(const BufferId& id, std::string bytes)
{
    Due& due = streams_[StreamKey(id)];
    // The offset must be found before bytes is moved away below.
    const std::size_t offset = bytes.find(kTagOpen);
    due.Order.push_back(id.Number);
    due.TagOffset[id.Number] = offset == std::string::npos ? 0 : offset;
    due.Bytes[id.Number] = std::move(bytes);
    ++buffers_;
}

void ExpectedStream::AddFiller(std::string bytes)
{
    // An empty filler would match everywhere without moving the walk on, so the check would never
    // end.
    if (!bytes.empty())
        fillers_.push_back(std::move(bytes));
}

namespace {

using testing_support::HexText;

// Bytes shown in a finding of stray bytes, and on each side of a difference; " ..." when there are more.
constexpr std::size_t kStrayBytesShown = 16;
constexpr std::size_t kDifferenceBytesShown = 24;

std::string At(std::size_t position) { return "at byte " + std::to_string(position); }

class Checker {
public:
    Checker(const std::uint8_t* data, std::size_t size, const ExpectedStream& expected)
        : data_(data), size_(size), expected_(expected)
    {
        // lead_ becomes the largest tag offset of any due buffer: how far past a buffer's start
        // its tag may have to be sought.
        for (const auto& stream : expected.Streams())
            for (const auto& offset : stream.second.TagOffset)
                lead_ = std::max(lead_, offset.second);
    }

    StreamFindings Run()
    {
        std::size_t i = 0;
        while (i < size_)
            i = Step(i);
        ReportLost();
        // This line is added past the limit, so the list can hold one entry more than
        // kMaxProblems.
        if (extra_ > 0)
            findings_.Problems.push_back("... and " + std::to_string(extra_) + " more problems");
        return findings_;
    }

private:
    // Next is the index in Order of the buffer due next, not a count: after a jump ahead, numbers
    // before it may still be missing from Seen.
    struct Progress {
        std::size_t Next = 0;
        std::set<int> Seen;
    };

    // Checks what begins at i; answers where the next thing begins.
    std::size_t Step(std::size_t i)
    {
        // Fillers carry no tag, so they are tried first; otherwise they would be taken for stray
        // bytes before the next buffer.
        for (const std::string& filler : expected_.Fillers())
            if (size_ - i >= filler.size() && std::memcmp(data_ + i, filler.data(), filler.size()) == 0) {
                ++findings_.Fillers;
                return i + filler.size();
            }
        std::size_t tag = i;
        BufferId id;
        // With lead_ 3 the tag is sought from i to i + 3. ReadTag must accept it too, as the
        // opening byte alone may be plain data.
        while (tag < size_ && tag <= i + lead_ && !(data_[tag] == kTagOpen && ReadTag(data_ + tag, size_ - tag, id)))
            ++tag;
        if (tag >= size_ || tag > i + lead_) {
            const std::size_t next = Resync(i + 1);
            Problem(At(i) + ": " + std::to_string(next - i) + " bytes of no buffer" +
                    (next < size_ ? " before the buffer at byte " + std::to_string(next) : std::string()) + ": " +
                    HexText(data_ + i, next - i, kStrayBytesShown));
            return next;
        }
        const ExpectedStream::Due* due = Find(id);
        if (due == nullptr) {
            Problem(At(tag) + ": buffer " + TagText(id) + " was never printed on this printer");
            return Resync(tag + 1);
        }
        const std::size_t offset = due->TagOffset.at(id.Number);
        // With a tag offset of 5 and the tag at i + 3, two leading bytes are missing, as
        // everything before i is already accounted for.
        if (tag < i + offset) {
            Problem(At(tag) + ": buffer " + TagText(id) + " has lost its first bytes");
            MarkSeen(id);
            return Resync(tag + 1);
        }
        // The window fits the largest offset, so a buffer with a smaller one may start after i.
        // With offset 2 and the tag at i + 4 it starts at i + 2, and two bytes are strays.
        const std::size_t start = tag - offset;
        if (start > i)
            Problem(At(i) + ": " + std::to_string(start - i) + " bytes of no buffer before " + TagText(id) + ": " +
                    HexText(data_ + i, start - i, kStrayBytesShown));
        const std::string& bytes = due->Bytes.at(id.Number);
        // The comparison stops at the end of the capture: of a 100-byte buffer with 60 bytes left,
        // k comes to 60 at most, which still counts as not whole.
        const std::size_t available = std::min(bytes.size(), size_ - start);
        const auto* want = reinterpret_cast<const std::uint8_t*>(bytes.data());
        const auto differs = std::mismatch(want, want + available, data_ + start);
        const auto k = static_cast<std::size_t>(differs.first - want);
        if (k < bytes.size()) {
            char detail[96];
            if (k < available)
                std::snprintf(detail, sizeof detail, "its byte %zu of %zu is %02X where %02X was due", k, bytes.size(),
                              data_[start + k], want[k]);
            else
                std::snprintf(detail, sizeof detail, "the capture ends after %zu of its %zu bytes", k, bytes.size());
            Problem(At(start) + ": buffer " + TagText(id) + " is not whole: " + detail);
            MarkSeen(id);
            // Searching from just inside the broken buffer finds one that was printed into its
            // middle. The broken buffer's own tag is not taken again, as its start lies before
            // start + 1.
            return Resync(start + 1);
        }
        InOrder(id, start);
        // Counts whole buffers, including those that came twice or out of order.
        ++findings_.Buffers;
        return start + bytes.size();
    }

    const ExpectedStream::Due* Find(const BufferId& id) const
    {
        const auto stream = expected_.Streams().find(StreamKey(id));
        // Add fills Bytes and TagOffset together, so after a non-null answer both can be read with
        // at().
        if (stream == expected_.Streams().end() || stream->second.Bytes.count(id.Number) == 0)
            return nullptr;
        return &stream->second;
    }

    // The start of the next buffer whose tag is known, from position from on.
    std::size_t Resync(std::size_t from)
    {
        for (std::size_t p = from; p < size_; ++p) {
            BufferId id;
            if (data_[p] != kTagOpen || !ReadTag(data_ + p, size_ - p, id))
                continue;
            const ExpectedStream::Due* due = Find(id);
            // An unknown tag ends the search as well, with offset 0, so that Step gets to report
            // it.
            const std::size_t offset = due != nullptr ? due->TagOffset.at(id.Number) : 0;
            // A tag too close to from belongs to a buffer that began before it, and is passed
            // over.
            if (p >= from + offset)
                return p - offset;
        }
        return size_;
    }

    // A buffer found broken: reported already, so neither lost nor out of order later.
    void MarkSeen(const BufferId& id)
    {
        const std::string key = StreamKey(id);
        Progress& progress = progress_[key];
        progress.Seen.insert(id.Number);
        // If the broken buffer was the one due, the stream moves on to the next; at() needs a
        // stream that Find has confirmed.
        SkipSeen(progress, expected_.Streams().at(key).Order);
    }

    static void SkipSeen(Progress& progress, const std::vector<int>& order)
    {
        while (progress.Next < order.size() && progress.Seen.count(order[progress.Next]) != 0)
            ++progress.Next;
    }

    void InOrder(const BufferId& id, std::size_t start)
    {
        const std::string key = StreamKey(id);
        Progress& progress = progress_[key];
        const std::vector<int>& order = expected_.Streams().at(key).Order;
        // Seen also holds buffers found broken, so a whole copy after a broken one counts as a
        // second arrival. Next stays as it is.
        if (!progress.Seen.insert(id.Number).second) {
            Problem(At(start) + ": buffer " + TagText(id) + " arrived a second time");
            return;
        }
        if (progress.Next < order.size() && order[progress.Next] == id.Number) {
            SkipSeen(progress, order);
            return;
        }
        const auto position = std::find(order.begin(), order.end(), id.Number);
        const std::string due =
            progress.Next < order.size() ? "buffer " + std::to_string(order[progress.Next]) : "no buffer";
        Problem(At(start) + ": buffer " + TagText(id) + " arrived where " + due + " of " + key + " was due");
        // The stream goes on from the buffer that came. With 1 2 3 4 due and 1 3 2 4 captured, 3
        // is reported and 4 becomes due; 2 is reported, Next falls back to 3, and SkipSeen moves
        // it to 4, which is then in order.
        progress.Next = static_cast<std::size_t>(position - order.begin()) + 1;
        SkipSeen(progress, order);
    }

    void ReportLost()
    {
        for (const auto& stream : expected_.Streams()) {
            // The lookup creates an empty entry for a stream that never appeared, so all its
            // buffers count as lost.
            const std::set<int>& seen = progress_[stream.first].Seen;
            std::size_t lost = 0;
            int first = -1;
            for (int number : stream.second.Order)
                if (seen.count(number) == 0 && lost++ == 0)
                    first = number;
            if (lost > 0)
                Problem(stream.first + ": " + std::to_string(lost) + " of " +
                        std::to_string(stream.second.Order.size()) + " buffers lost, the first of them number " +
                        std::to_string(first));
        }
    }

    void Problem(std::string text)
    {
        if (findings_.Problems.size() < StreamFindings::kMaxProblems)
            findings_.Problems.push_back(std::move(text));
        else
            ++extra_;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    const ExpectedStream& expected_;
    std::size_t lead_ = 0;
    std::map<std::string, Progress> progress_;
    StreamFindings findings_;
    std::size_t extra_ = 0;
};

}  // namespace

StreamFindings CheckStream(const std::uint8_t* data, std::size_t size, const ExpectedStream& expected)
{
    return Checker(data, size, expected).Run();
}

StreamFindings CheckStream(const std::string& bytes, const ExpectedStream& expected)
{
    return CheckStream(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), expected);
}

PortFindings CheckBuffersAndPulses(const std::string& bytes, ExpectedStream buffers, long drawerCalls)
{
    // buffers is the function's own copy, so the pulse does not end up in the caller's set.
    buffers.AddFiller(DrawerPulse());
    PortFindings found;
    found.Stream = CheckStream(bytes, buffers);
    // Pulses inside bytes skipped after a fault are not counted, so a broken capture can make this
    // false too.
    found.PulsesRight = static_cast<long>(found.Stream.Fillers) == drawerCalls;
    found.Pulses = std::to_string(found.Stream.Fillers) + " drawer pulses between the buffers for " +
                   std::to_string(drawerCalls) + " OpenDrawer calls";
    return found;
}

std::string DescribeDifference(const std::string& captured, const std::string& due)
{
    if (captured == due)
        return {};
    std::size_t k = 0;
    while (k < captured.size() && k < due.size() && captured[k] == due[k])
        ++k;
    // Eight matching bytes are shown ahead of the difference: k = 20 starts at byte 12, k = 5 at
    // byte 0. "(nothing)" therefore appears only for an empty text.
    const std::size_t from = k < 8 ? 0 : k - 8;
    const auto bytes = [from](const std::string& text) {
        return from < text.size()
                   ? HexText(std::string_view(text).substr(from), kDifferenceBytesShown)
                   : std::string("(nothing)");
    };
    return std::to_string(captured.size()) + " bytes captured where " + std::to_string(due.size()) +
           " were due, first differing at byte " + std::to_string(k) + "; from byte " + std::to_string(from) +
           " the port has " + bytes(captured) + " where " + bytes(due) + " was due";
}

}  // namespace soak
