// Reading netport.ini.  Platform-free.
#include "hostenv/ports/net/core/PortFile.h"

#include <algorithm>
#include <optional>

#include "hostenv/common/DecimalText.h"
#include "hostenv/common/IniText.h"
#include "hostenv/common/LineText.h"

namespace netport {

namespace {

// Turns the text of netport.ini into a PortFile in one pass over its lines. Run hands each line to
// Line, which sends section headers to Header and the remaining lines to Entry. Header selects the
// section that the Entry calls after it fill, through current_. Sections gather in sections_, and
// only after the last line are those with an address copied to Ports. A line that cannot be taken
// adds a fault and the pass goes on.
constexpr const char* kKeys = "address, connect timeout, write timeout, protocol, status";

using hostenv::IsBlank;
using hostenv::Trim;

// Lower case, blanks around and inside as one space: "Connect   Timeout" is "connect timeout".
std::string NormalKey(std::string_view text)
{
    std::string key;
    bool blank = false;
    for (const char c : Trim(text)) {
        if (IsBlank(c)) {
            blank = true;
            continue;
        }
        // A run of blanks is written only once another character follows it, so three blanks
        // between two words give one space.
        if (blank)
            key += ' ';
        blank = false;
        key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return key;
}

// No sign, at most 10 decimal digits, 0 to max.
std::optional<std::uint32_t> ReadDecimal(std::string_view text, std::uint32_t max)
{
    return hostenv::ReadDecimal<std::uint32_t>(text, 0, max, {false, false, 10});
}

// What one port's sections gave so far, with the line of each key.
struct Section {
    // 0 means that no header was stored yet, as lines count from 1.
    int FirstLine = 0;
    PortEntry Entry;
    std::map<std::string, int> KeyLines;
};

class Parser {
public:
    // Serves one text only: file_ is moved out at the return, so ParsePortFile makes a new Parser
    // for each call.
    PortFile Run(std::string_view text)
    {
        if (std::optional<std::string> problem = hostenv::UnusableEncoding(text)) {
            file_.EncodingProblem = std::move(*problem);
            return std::move(file_);
        }
        hostenv::ForEachIniLine(text, [&](int number, std::string_view line) {
            // Goes before the checks in Line: a CR is 0x0D, below 0x20, and would make each line
            // of a CR LF file a control character fault.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            Line(line, number);
        });
        // Waits for the last line because the address may stand in a later section of the same
        // port.
        for (const auto& [index, section] : sections_) {
            if (section.KeyLines.count("address") != 0)
                file_.Ports[index] = section.Entry;
            else
                Fault(section.FirstLine, "[port " + std::to_string(index) + "] has no address: add a line address = HOST:PORT");
        }
        std::stable_sort(file_.Faults.begin(), file_.Faults.end(),
                         [](const LineFault& a, const LineFault& b) { return a.Line < b.Line; });
        return std::move(file_);
    }

private:
    void Fault(int line, std::string reason) { file_.Faults.push_back(LineFault{line, std::move(reason)}); }

    void Line(std::string_view line, int number)
    {
        if (line.size() > kMaxLineLength)
            return Fault(number, "longer than " + std::to_string(kMaxLineLength) + " characters");
        // Without the cast, a signed char would make bytes from 0x80 up negative, hence below
        // 0x20, and UTF-8 text in a comment would be refused.
        for (const char c : line)
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F)
                return Fault(number, "holds a control character (is this a text file?)");
        const std::string_view content = Trim(line);
        if (content.empty() || hostenv::IsCommentLine(content))
            return;
        if (content.front() == '[')
            return Header(content, number);
        Entry(content, number);
    }

    void Header(std::string_view content, int number)
    {
        const std::size_t close = content.find(']');
        if (close == std::string_view::npos)
            return Fault(number, "section header without ']': write [port N]");
        // A comment may follow the bracket: "[port 1] # till" passes, "[port 1] till" is a fault.
        const std::string_view after = Trim(content.substr(close + 1));
        if (!after.empty() && !hostenv::IsCommentMark(after.front()))
            return Fault(number, "text after the section header");
        const std::string name = NormalKey(content.substr(1, close - 1));
        // "[Port  3]" was normalized to "port 3", so the digits start at position 5. "[port 256]"
        // is above the range and gives no index.
        const std::optional<std::uint32_t> index =
            name.rfind("port ", 0) == 0 ? ReadDecimal(name.substr(5), 255) : std::nullopt;
        // Cleared before the index is judged, so keys under a name such as [printer] get a fault
        // instead of going to the port above.
        current_ = nullptr;
        if (!index)
            return Fault(number, "'[" + std::string(content.substr(1, close - 1)) +
                                     "]' is no section of this file: write [port N] with N from 0 to 255");
        currentIndex_ = static_cast<std::uint8_t>(*index);
        // A repeated header finds the section already there, so its keys add up. The pointer stays
        // valid while other ports are added, since a std::map does not move its elements.
        current_ = &sections_[currentIndex_];
        if (current_->FirstLine == 0)
            current_->FirstLine = number;
    }

    void Entry(std::string_view content, int number)
    {
        // The first '=' divides the line, so a value may hold more of them.
        const std::size_t equals = content.find('=');
        if (equals == std::string_view::npos)
            return Fault(number, "no '=': write KEY = VALUE (" + std::string(kKeys) + ")");
        const std::string key = NormalKey(content.substr(0, equals));
        const hostenv::IniValue read = hostenv::ReadIniValue(content.substr(equals + 1));
        if (read.Fault != nullptr)
            return Fault(number, key + ": " + read.Fault);
        const std::string_view value = read.Text;
        // Tested before the section, so a misspelled key is called unknown wherever it stands. It
        // also leaves only the two timeouts for the last branch below.
        if (key != "address" && key != "connect timeout" && key != "write timeout" && key != "protocol" &&
            key != "status")
            return Fault(number, "unknown key '" + key + "' (" + kKeys + ")");
        if (current_ == nullptr)
            return Fault(number, key + " outside a section: put it under [port N]");
        const auto given = current_->KeyLines.find(key);
        if (given != current_->KeyLines.end())
            return Fault(number, key + " given again for port " + std::to_string(currentIndex_) + " (the one of line " +
                                     std::to_string(given->second) + " stays)");
        if (key == "address") {
            std::string reason;
            // A refused address is not noted in KeyLines, so Run also reports the port as having
            // none unless a later line gives one.
            if (!ParseAddress(value, current_->Entry.Target, reason))
                return Fault(number, "address " + reason);
        } else if (key == "protocol") {
            const std::string word = NormalKey(value);
            if (word != "raw" && word != "rfc2217")
                return Fault(number, "protocol '" + std::string(value) + "' is neither raw nor rfc2217");
            current_->Entry.Protocol = word == "raw" ? LineProtocol::Raw : LineProtocol::Rfc2217;
        } else if (key == "status") {
            const std::string word = NormalKey(value);
            if (word != "none" && word != "dle-eot")
                return Fault(number, "status '" + std::string(value) + "' is neither none nor dle-eot");
            current_->Entry.Status = word == "none" ? StatusRequests::None : StatusRequests::DleEot;
        } else {
            const std::optional<std::uint32_t> ms = ReadDecimal(value, kMaxTimeoutMs);
            // ReadDecimal accepts 0, so it is refused here: 1 and 600000 pass, 0 and 600001 do
            // not.
            if (!ms || *ms == 0)
                return Fault(number, key + " '" + std::string(value) + "' is no number of milliseconds from 1 to " +
                                         std::to_string(kMaxTimeoutMs));
            (key == "connect timeout" ? current_->Entry.ConnectTimeoutMs : current_->Entry.WriteTimeoutMs) = *ms;
        }
        current_->KeyLines[key] = number;
    }

    PortFile file_;
    std::map<std::uint8_t, Section> sections_;
    // Points into sections_, or is null before the first header and after a refused section name;
    // currentIndex_ has a meaning only while it is not null.
    Section* current_ = nullptr;
    std::uint8_t currentIndex_ = 0;
};

}  // namespace

PortFile ParsePortFile(std::string_view text)
{
    return Parser().Run(text);
}

}  // namespace netport
