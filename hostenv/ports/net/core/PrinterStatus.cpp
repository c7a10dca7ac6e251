// The printer's DLE EOT status.  Platform-free.
#include "hostenv/ports/net/core/PrinterStatus.h"

namespace netport {

void AppendStatusRequest(std::vector<std::uint8_t>& out)
{
    for (std::uint8_t n = escpos::kFirstStatus; n <= escpos::kLastStatus; ++n) {
        out.push_back(escpos::kDle);
        out.push_back(escpos::kEot);
        out.push_back(n);
    }
}

PrinterStatus ReadStatusAnswers(const std::uint8_t answers[kStatusRequestAnswers]) noexcept
{
    PrinterStatus status;
    status.Known = true;
    status.Offline = (answers[0] & escpos::kOffline) != 0;
    status.DrawerPin3 = (answers[0] & escpos::kDrawerPin3) != 0;
    status.CoverOpen = (answers[1] & escpos::kCoverOpen) != 0;
    status.PaperOut = (answers[1] & escpos::kPaperEndStop) != 0 || (answers[3] & escpos::kPaperEnd) != 0;
    status.Error = (answers[1] & escpos::kErrorOccurred) != 0 || (answers[2] & escpos::kErrorBits) != 0;
    status.NearEnd = (answers[3] & escpos::kNearEnd) != 0;
    return status;
}

std::string StatusWords(const PrinterStatus& status)
{
    if (!status.Known)
        return "status unknown (no answer)";
    std::string words;
    const auto add = [&words](bool on, const char* word) {
        if (!on)
            return;
        if (!words.empty())
            words += ", ";
        words += word;
    };
    add(status.Offline, "offline");
    add(status.PaperOut, "paper out");
    add(status.CoverOpen, "cover open");
    add(status.Error, "error");
    add(status.NearEnd, "paper near its end");
    return words.empty() ? "ready" : words;
}

void StatusAnswers::Asked(std::uint32_t nowMs) noexcept
{
    // A printer answers in order: answers still awaited of an earlier request come first.
    if (awaited_ % kStatusRequestAnswers == 0)
        got_ = 0;
    awaited_ += kStatusRequestAnswers;
    if (awaited_ > 2 * kStatusRequestAnswers)
        awaited_ = 2 * kStatusRequestAnswers;  // a printer that never answers keeps no more waiting
    askedMs_ = nowMs;
    everAsked_ = true;
    expired_ = false;
}

void StatusAnswers::Feed(const std::uint8_t* bytes, std::size_t length, std::vector<std::uint8_t>& input)
{
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint8_t byte = bytes[i];
        if (awaited_ == 0 || !IsStatusAnswer(byte)) {
            input.push_back(byte);
            continue;
        }
        answers_[got_++] = byte;
        --awaited_;
        if (got_ == kStatusRequestAnswers) {
            got_ = 0;
            status_ = ReadStatusAnswers(answers_);
            everAnswered_ = true;
            expired_ = false;
            ++changes_;
        }
    }
}

bool StatusAnswers::Expire(std::uint32_t nowMs) noexcept
{
    if (awaited_ == 0 || expired_ || nowMs - askedMs_ < kStatusReplyTimeoutMs)
        return false;
    expired_ = true;
    if (!everAnswered_) {
        // A printer that has never answered (one that does not know DLE EOT) sends no late
        // answers: its input is not searched for them, or bytes of it would be taken as such.
        awaited_ = 0;
        got_ = 0;
    }
    const bool changed = status_.Known;
    status_ = PrinterStatus();
    ++changes_;
    return changed;
}

}  // namespace netport
