// Print buffers with the port writes an SP-298 printer makes of them.
#include "tests/soak/BufferBuilder.h"

#include "format/Commands.h"
#include "model/EpsonCommands.h"
#include "tests/support/HexText.h"

namespace soak {
namespace {

namespace cmd = format::command;
namespace esc = model::sp298;

// Values of mode_. Emit opens a new chunk whenever the mode changes, so the two kinds of bytes end
// up in separate port writes; EndPass puts the mode back to text.
constexpr int kTextMode = 0;
constexpr int kCommandMode = 1;
// The byte after the ESC that closes an argument, which the driver skips.
constexpr char kSkippedByte = '\0';

std::string ByteString(std::initializer_list<std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

std::string DrawerPulse() { return ByteString({esc::kEsc, esc::kPulse, 0, esc::kPulseOnTime, esc::kPulseOffTime}); }

std::string ExpectedPrint::Bytes() const
{
    std::string all;
    for (const auto& pass : Passes)
        for (const std::string& write : pass)
            all += write;
    return all;
}

int ExpectedPrint::Writes() const
{
    int count = 0;
    for (const auto& pass : Passes)
        count += static_cast<int>(pass.size());
    return count;
}

// chunks_ starts with one empty string because Emit appends to chunks_.back(), which needs an
// element to be there.
BufferBuilder::BufferBuilder(const PrinterProfile& profile) : profile_(profile), chunks_(1) {}

// The capital and small letters lie in two runs, each moved by a fixed distance: 192 to 239 become
// 128 to 175 here, 240 to 255 become 224 to 239 below.
std::uint8_t BufferBuilder::Translate(std::uint8_t byte)
{
    // Code page 1251 to 866, the printer's code page.
    if (byte >= 192 && byte <= 239)
        return static_cast<std::uint8_t>(byte - 64);
    if (byte >= 240)
        return static_cast<std::uint8_t>(byte - 16);
    // Single characters outside the two runs. 178 and 179 become the Latin letters I (73) and i
    // (105); whatever is not listed, 0 included, passes unchanged.
    switch (byte) {
    case 168: return 240;
    case 184: return 241;
    case 170: return 242;
    case 186: return 243;
    case 175: return 244;
    case 191: return 245;
    case 161: return 246;
    case 162: return 247;
    case 178: return 73;
    case 179: return 105;
    case 185: return 252;
    default: return byte;
    }
}

// The chunk changes even when bytes is empty, which is how a command that prints nothing still
// ends a text run: Text("ab"), NoOutput(), Text("cd") with EscapeOutput leaves "ab", "", "cd", and
// EndPass makes two writes of it.
void BufferBuilder::Emit(int mode, const std::string& bytes)
{
    if (mode != mode_) {
        chunks_.emplace_back();
        mode_ = mode;
    }
    chunks_.back() += bytes;
}

// Adds the command to the input and its expansion to the expected output. The argument and its
// closing bytes are written only for codes from kFirstArgumentCode up; for a lower code the
// argument is ignored.
void BufferBuilder::Command(std::uint8_t code, std::string_view argument, const std::string& expansion)
{
    input_ += static_cast<char>(cmd::kEscape);
    input_ += static_cast<char>(code);
    if (code >= cmd::kFirstArgumentCode) {
        input_.append(argument);
        input_ += static_cast<char>(cmd::kEscape);
        input_ += kSkippedByte;
    }
    // Without PrintEscapeSeq command output stays in the text's chunk.
    Emit(profile_.EscapeOutput ? kCommandMode : kTextMode, expansion);
}

// Only 2 counts as normal, so an open size (0) still sets its bit, just as a double one (1) does.
// With a double width and a normal height the result is the base with the width bit alone.
std::string BufferBuilder::PrintMode() const
{
    std::uint8_t n = profile_.PrintModeBase;
    if (width_ != 2)
        n = static_cast<std::uint8_t>(n | esc::kDoubleWidthBit);
    if (height_ != 2)
        n = static_cast<std::uint8_t>(n | esc::kDoubleHeightBit);
    return ByteString({esc::kEsc, esc::kPrintMode, n});
}

BufferBuilder& BufferBuilder::Initialize()
{
    // Both sizes are 0 in a new builder; without this reset the first DoubleWidth(false) would
    // count as a change and send a sequence that also carries the height bit.
    width_ = 2;
    height_ = 2;
    // Character set 0 has no selection sequence; the header is ESC ! base.
    Command(cmd::kInitialize, {}, ByteString({esc::kEsc, esc::kPrintMode, profile_.PrintModeBase}));
    return *this;
}

BufferBuilder& BufferBuilder::Text(std::string_view bytes)
{
    // The input keeps the bytes as given; only the expected output is translated.
    input_.append(bytes);
    for (char c : bytes) {
        const std::uint8_t out = Translate(static_cast<std::uint8_t>(c));
        // A dropped byte never reaches Emit, so it neither prints nor ends a run of command
        // output.
        if (out == 0)
            continue;
        // An open size equals neither 1 nor 2, so the next size command sends its sequence
        // whichever way it goes, even a second DoubleWidth(true). A normal size stays 2 over line
        // ends.
        if (out == format::bytes::kCarriageReturn || out == format::bytes::kLineFeed) {
            width_ = width_ == 1 ? 0 : width_;
            height_ = height_ == 1 ? 0 : height_;
        }
        Emit(kTextMode, std::string(1, static_cast<char>(out)));
    }
    return *this;
}

BufferBuilder& BufferBuilder::DoubleWidth(bool on)
{
    const int wanted = on ? 1 : 2;
    // A size already in force puts the command in the input but does not call Emit, so unlike
    // NoOutput it leaves the text around it in one write.
    if (width_ == wanted) {
        input_ += static_cast<char>(cmd::kEscape);
        input_ += static_cast<char>(on ? cmd::kDoubleWidth : cmd::kNormalWidth);
        return *this;
    }
    // Set before Command, since PrintMode builds its byte from this field.
    width_ = wanted;
    Command(on ? cmd::kDoubleWidth : cmd::kNormalWidth, {}, PrintMode());
    return *this;
}

BufferBuilder& BufferBuilder::DoubleHeight(bool on)
{
    const int wanted = on ? 1 : 2;
    if (height_ == wanted) {
        input_ += static_cast<char>(cmd::kEscape);
        input_ += static_cast<char>(on ? cmd::kDoubleHeight : cmd::kNormalHeight);
        return *this;
    }
    height_ = wanted;
    Command(on ? cmd::kDoubleHeight : cmd::kNormalHeight, {}, PrintMode());
    return *this;
}

BufferBuilder& BufferBuilder::Feed(int lines)
{
    // ESC d feeds at most 255 lines; a negative count feeds nothing.
    const std::string feed =
        lines < 0 ? std::string()
                  : ByteString({esc::kEsc, esc::kPrintAndFeed, static_cast<std::uint8_t>(lines > 255 ? 255 : lines)});
    // The argument keeps the count as asked while the output is clamped: Feed(300) puts "300" in
    // the input and expects ESC d 255. A negative count expands to nothing but still goes through
    // Emit and ends the text run.
    Command(cmd::kLineFeeds, std::to_string(lines), feed);
    return *this;
}

BufferBuilder& BufferBuilder::Drawer()
{
    Command(cmd::kOpenDrawer, {}, DrawerPulse());
    return *this;
}

BufferBuilder& BufferBuilder::Bell()
{
    Command(cmd::kBell, {}, ByteString({format::bytes::kBell}));
    return *this;
}

BufferBuilder& BufferBuilder::FormFeed()
{
    Command(cmd::kFormFeed, {},
            ByteString({esc::kEsc, esc::kEndOfFormLead, profile_.FormFeedOption, esc::kFormFeed, esc::kEsc,
                        esc::kEndOfFormTail}));
    return *this;
}

BufferBuilder& BufferBuilder::HexBytes(std::string_view bytes)
{
    // The expansion is the raw bytes: they do not pass through Translate, so what is given here is
    // expected at the port unchanged.
    Command(cmd::kHexBytes, testing_support::HexText(bytes), std::string(bytes));
    return *this;
}

BufferBuilder& BufferBuilder::NoOutput()
{
    Command(cmd::kAfterEndDocument, {}, {});
    return *this;
}

BufferBuilder& BufferBuilder::Split(int pauseMs)
{
    // The pass ends at the ESC closing the argument; the next pass reads that ESC and the one
    // after it as ESC ESC, a command that prints nothing.
    input_ += static_cast<char>(cmd::kEscape);
    input_ += static_cast<char>(cmd::kPause);
    input_ += std::to_string(pauseMs);
    Emit(profile_.EscapeOutput ? kCommandMode : kTextMode, {});
    // Only the expected output is cut here. input_ runs on as one buffer over all passes, and the
    // sizes carry over into the next pass.
    EndPass();
    input_ += static_cast<char>(cmd::kEscape);
    input_ += static_cast<char>(cmd::kEscape);
    Emit(profile_.EscapeOutput ? kCommandMode : kTextMode, {});
    return *this;
}

// Turns the chunks into the writes of one pass, leaving out empty ones. A pass without writes is
// still added, so the index in Passes stays the number of the pass.
void BufferBuilder::EndPass()
{
    std::vector<std::string> writes;
    if (profile_.EscapeOutput) {
        for (std::string& chunk : chunks_)
            if (!chunk.empty())
                writes.push_back(std::move(chunk));
    } else {
        std::string block;
        for (const std::string& chunk : chunks_)
            block += chunk;
        if (!block.empty())
            writes.push_back(std::move(block));
    }
    passes_.push_back(std::move(writes));
    // The strings may have been moved from; one fresh chunk in text mode is the state the
    // constructor starts with.
    chunks_.assign(1, std::string());
    mode_ = kTextMode;
}

// Ends the last pass, so a buffer with two Split calls has three passes. The builder can then take
// another buffer, but width_ and height_ are kept, as the printer keeps its sizes.
ExpectedPrint BufferBuilder::Finish()
{
    EndPass();
    ExpectedPrint print{std::move(input_), std::move(passes_)};
    input_.clear();
    passes_.clear();
    return print;
}

}  // namespace soak
