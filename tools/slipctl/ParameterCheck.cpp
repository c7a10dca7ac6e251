// Checking a parameter file against what the driver reads.
#include "tools/slipctl/ParameterCheck.h"

#include <algorithm>
#include <cstdio>

#include "abi/PString.h"
#include "abi/cfgstore.h"
#include "format/CharacterSet.h"
#include "format/DeviceDefaults.h"
#include "format/SimplePrinter.h"
#include "model/EpsonSettings.h"
#include "tools/slipctl/DriverReading.h"
#include "tools/slipctl/HexTextReading.h"
#include "tools/slipctl/NearestName.h"
#include "tools/slipctl/ParameterFileView.h"
#include "tools/slipctl/PortWords.h"

namespace slipctl {
namespace {

using namespace model::parameter;
// Turns the text of a parameter file into findings tied to lines and a one-line summary for each
// section. The view built at construction supplies what was written and where, and a driver
// reading made for each section supplies the settings that result; the checks set one against the
// other, so a message can quote both. Whole-file problems come first, then each section with its
// entries, character sets and summary, and a final sort puts the findings in line order. All steps
// append to one shared report that is moved out at the end, so a checker object serves a single
// run.
constexpr std::int32_t kPort = cfgstore::kPortBindingNumber;

// The wording goes into the brackets of a finding's head. CheckHexText is the only caller, and
// CheckEntry sends it just the seven numbers listed, so the empty default is not reached from
// here.
const char* HexParameterName(std::int32_t number)
{
    switch (number) {
    case kHeader: return "the header";
    case kSelect0: return "character set 0's selection";
    case kFrom0: return "character set 0's characters to exchange";
    case kTo0: return "character set 0's replacements";
    case kSelect1: return "character set 1's selection";
    case kFrom1: return "character set 1's characters to exchange";
    case kTo1: return "character set 1's replacements";
    default: return "";
    }
}

// How many decoded bytes the driver keeps of a hex parameter. Whatever is neither the header nor a
// selection counts as a character list, so a new kind of hex parameter needs its own branch here.
std::size_t HexCapacity(std::int32_t number)
{
    if (number == kHeader)
        return format::kHeaderStringCapacity;
    return number == kSelect0 || number == kSelect1 ? format::kSelectSequenceCapacity : format::kCharTableCapacity;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string SetDescription(const CharacterSet& set)
{
    // The code page flag is tested first because it decides the translation whatever the lists
    // hold; an empty exchange list counts as unchanged only once the flag is 0.
    std::string text = set.UseCodePage != 0 ? "code page 1251 to 866"
                       : set.FromChars.Empty() ? "unchanged"
                                               : std::to_string(set.FromChars.Size()) + " characters exchanged";
    if (!set.SelectSequence.Empty())
        text += ", selected by " + HexBytes(set.SelectSequence.View());
    return text;
}

// Keeps the context by reference, so the caller's CheckContext must outlive the checker;
// CheckParameterFile meets this by using a temporary within one statement.
class Checker {
public:
    Checker(std::string_view text, const CheckContext& context)
        : view_(ReadParameterFileView(text)), context_(context)
    {
    }

    CheckReport Run()
    {
        if (!view_.Parsed.EncodingProblem.empty())
            Add(1, view_.Parsed.EncodingProblem + "; the parameter library reads nothing from it");
        for (const cfgstore::LineFault& fault : view_.Parsed.Faults)
            Add(fault.Line, fault.Reason + "; the parameter library skips this line");
        for (const CommentChange& change : view_.CommentChanges)
            Add(change.Line, "the text from '" + change.Comment +
                                 "' on is a comment now (a blank followed by '#' or ';' starts one; before, only ';' "
                                 "did): the value is " + Quoted(change.Value) +
                                 "; put the whole value in quotes if the text belongs to it");
        for (std::size_t i = 0; i < view_.Sections.size(); ++i)
            CheckSection(i);
        // The findings were gathered by kind and by section, not by line. The sort must be stable
        // so that several findings on one line, such as a section's set number, driver file and
        // missing port, stay in the order they were added.
        std::stable_sort(report_.Findings.begin(), report_.Findings.end(),
                         [](const CheckFinding& a, const CheckFinding& b) { return a.Line < b.Line; });
        // Moving leaves report_ emptied of its contents, so nothing may read it after this.
        return std::move(report_);
    }

private:
    void Add(int line, std::string text) { report_.Findings.push_back({line, std::move(text)}); }

    // The driver reading is made once here and handed to the entry checks, the character set check
    // and the summary, so they all describe the same settings. No finding ends the method: a
    // section with a bad set number or an unknown driver file still gets its entries checked and
    // its summary line.
    void CheckSection(std::size_t index)
    {
        const SectionLine& section = view_.Sections[index];
        const std::string name = SectionName(section);
        const DriverReading reading = ReadDriverParameters(view_.Parsed.Parameters, section.Name, section.Set);
        if (section.Set < 0 || section.Set > kLargestDeviceNumber)
            Add(section.Line, "section " + name + ": the driver asks only for sets 0 to 255 (its device numbers)");
        // Each callback of the context may be left empty, which switches its check off; calling an
        // empty std::function would throw.
        if (context_.DriverFileExists && !context_.DriverFileExists(section.Name)) {
            std::string text = "section " + name + ": there is no driver file " + section.Name + " beside the driver";
            // The list holds a single candidate, so index 0 means that this driver's own name is
            // close enough to suggest.
            if (NearestName(section.Name, {context_.DriverName}) == 0)
                text += "; did you mean [" + context_.DriverName + " " + std::to_string(section.Set) + "]?";
            else
                text += ", so no driver reads it";
            Add(section.Line, text);
        }
        if (!reading.Bound)
            Add(section.Line, "section " + name + " binds no port (port = LIBRARY WORD): the printer of device " +
                                  std::to_string(section.Set) + " does not open");
        // Entries of all sections share one list in file order, so each section picks its own by
        // index. A repeated number is not in the list, since the view holds only the entry the
        // library keeps.
        for (const EntryLine& entry : view_.Entries)
            if (entry.Section == index)
                CheckEntry(entry, reading);
        CheckCharacterSets(index, reading);
        report_.Sections.push_back(Summary(name, section.Line, reading));
    }

    // The entry tells what was written, the reading what the driver made of it. Values without
    // effect on the outcome, such as a line speed index of 3, add nothing.
    void CheckEntry(const EntryLine& entry, const DriverReading& reading)
    {
        const std::string& text = entry.Value.Text;
        switch (entry.Number) {
        case kPort:
            CheckBinding(entry);
            return;
        case kLineSpeed:
            // Two different mistakes: text that is no number counts as absent, so the resulting
            // speed is taken from the reading, while a number outside 0 to 4 leaves the default.
            // Writing 9600 for the speed itself lands in the second case, which is why its message
            // lists the indexes.
            if (!entry.Value.HasInt)
                Add(entry.Line, "parameter 0 = " + Quoted(text) + " is not a number: the driver reads it as absent, "
                                "and the line speed becomes " + std::to_string(reading.Settings.LineSpeed) + " bit/s");
            else if (entry.Value.Int < 0 || entry.Value.Int > 4)
                Add(entry.Line, "parameter 0 = " + std::to_string(entry.Value.Int) +
                                    " is not a line speed index 0 to 4: the driver keeps " +
                                    std::to_string(format::kDefaultLineSpeed) + " bit/s "
                                    "(0 = 1200, 1 = 2400, 2 = 4800, 3 = 9600, 4 = 19200 bit/s: 9600 bit/s is 3)");
            return;
        case kPrintModeBase:
        case kFormFeedOption: {
            const char* what = entry.Number == kPrintModeBase ? "the print mode base" : "the end-of-form option";
            const int becomes =
                entry.Number == kPrintModeBase ? reading.Settings.PrintModeBase : reading.Settings.FormFeedOption;
            const std::string head = "parameter " + std::to_string(entry.Number) + " = ";
            if (!entry.Value.HasInt)
                Add(entry.Line, head + Quoted(text) + " is not a number: the driver reads it as absent, and " +
                                    what + " becomes " + std::to_string(becomes));
            else if (entry.Value.Int != 0 && entry.Value.Int != 1)
                Add(entry.Line, head + std::to_string(entry.Value.Int) + ": only 1 gives 1, so " + what + " becomes 0");
            return;
        }
        case kHeader:
        case kSelect0:
        case kFrom0:
        case kTo0:
        case kSelect1:
        case kFrom1:
        case kTo1:
            CheckHexText(entry);
            return;
        default:
            Add(entry.Line, "parameter " + std::to_string(entry.Number) +
                                ": the driver reads no such parameter (only port and 0 to 9)");
        }
    }

    // Looks at the library first, then at the port word, which has a meaning here only for the two
    // libraries PortWords knows. A missing library does not stop the word from being checked.
    void CheckBinding(const EntryLine& entry)
    {
        const std::string& library = entry.Value.Text;
        if (context_.PortLibraryExists && !context_.PortLibraryExists(library))
            Add(entry.Line, "port driver " + library + " is not found (" + context_.PortLibraryPlaces +
                                "): the printer does not open");
        // The conversion to unsigned makes a negative value a large word: -1 becomes 0xFFFFFFFF,
        // exceeds 0xFF below and is reported as COM256 from its low byte 255.
        const auto word = static_cast<std::uint32_t>(entry.Value.Int);
        if (IsSerialLibrary(library)) {
            const std::string port = SerialPortName(word);
            const std::optional<bool> exists =
                context_.SerialPortExists ? context_.SerialPortExists(port) : std::optional<bool>();
            // Three answers are possible, and only a definite no counts as missing. Without a
            // callback, or where the system cannot say, the optional is empty and nothing is
            // claimed about the port.
            const bool missing = exists && !*exists;
            // A word such as 0x0102 is reported with the port it really selects, COM3 from the low
            // byte 2. A missing port is added to that message, so one entry does not get two
            // findings about its word.
            if (word > 0xFFu)
                Add(entry.Line, "SERIAL.DLL reads only the low byte of the port word: " + HexWord(word) + " means " +
                                    port + (missing ? ", which the system does not have" : ""));
            else if (missing)
                Add(entry.Line, "the system has no " + port + ": SERIAL.DLL cannot open it and the printer does not "
                                    "open (the low byte of the port word is the COM port number less 1)");
        }
        // Only collected here, with the index cut to the low byte as NetPortName does: 0x0105
        // gives index 5.
        if (PortLibraryOf(library) == PortLibrary::Net)
            report_.NetBindings.push_back({entry.Line, static_cast<std::uint8_t>(word & 0xFFu)});
    }

    void CheckHexText(const EntryLine& entry)
    {
        const std::string head = "parameter " + std::to_string(entry.Number) + " (" + HexParameterName(entry.Number) + ")";
        std::string text = entry.Value.Text;
        // The cut comes before decoding, because the driver never sees the rest; otherwise the
        // findings below could complain about characters that play no part.
        if (text.size() > kPStringMax) {
            Add(entry.Line, head + " is " + std::to_string(text.size()) +
                                " characters long: the driver reads only the first 255");
            text.resize(kPStringMax);
        }
        const HexTextReading reading = ReadHexText(text);
        const std::size_t capacity = HexCapacity(entry.Number);
        // Clipped to the capacity so that the bytes quoted in the message are those the driver
        // holds, not all that were decoded.
        const std::string kept = reading.Bytes.substr(0, capacity);
        // A decoding that stops early still leaves the bytes before the stop in force. If the last
        // of them is ESC, the printer takes whatever is sent next as part of a command, so this is
        // pointed out.
        if (!reading.Whole)
            Add(entry.Line, head + " = " + Quoted(text) + " stops decoding at " + Quoted(text.substr(reading.StopAt)) +
                                ": it becomes " + HexBytes(kept) +
                                (!kept.empty() && kept.back() == '\x1B' ? ", ending in a lone ESC that takes the next byte "
                                                                          "sent as a command"
                                                                        : ""));
        if (reading.Bytes.size() > capacity)
            Add(entry.Line, head + " decodes to " + std::to_string(reading.Bytes.size()) +
                                " bytes: the driver keeps the first " + std::to_string(capacity));
    }

    // These mistakes show only when two parameters are seen together, so they cannot be found in
    // CheckEntry. The list sizes come from the driver reading; the view is asked only whether the
    // entries were written, and on which line.
    void CheckCharacterSets(std::size_t index, const DriverReading& reading)
    {
        const EntryLine* from0 = view_.FindEntry(index, kFrom0);
        const EntryLine* to0 = view_.FindEntry(index, kTo0);
        if (from0 != nullptr || to0 != nullptr) {
            const CharacterSet& set = reading.Sets.Set[0];
            // With at least one list written, a code page flag that is still set means that the
            // lists did not take effect.
            if (set.UseCodePage != 0) {
                const int line = std::max(from0 != nullptr ? from0->Line : 0, to0 != nullptr ? to0->Line : 0);
                Add(line, "character set 0: parameters 4 and 5 decode to " + std::to_string(set.FromChars.Size()) +
                              " and " + std::to_string(set.ToChars.Size()) +
                              " bytes: the driver ignores both lists and keeps the code page translation");
            }
        }
        const EntryLine* from1 = view_.FindEntry(index, kFrom1);
        const CharacterSet& set1 = reading.Sets.Set[1];
        // The comparison also guards the unsigned subtraction below. With 5 characters and 3
        // replacements the last 2 are reported; surplus replacements are not.
        if (from1 != nullptr && set1.FromChars.Size() > set1.ToChars.Size())
            Add(from1->Line, "character set 1: the last " +
                                 std::to_string(set1.FromChars.Size() - set1.ToChars.Size()) + " of the " +
                                 std::to_string(set1.FromChars.Size()) +
                                 " characters of parameter 7 have no replacement in parameter 8: they print as '_' "
                                 "(control codes are dropped)");
    }

    static std::string Summary(const std::string& name, int line, const DriverReading& reading)
    {
        std::string port = "no port";
        if (reading.Bound) {
            port = "port " + reading.PortLibrary + " " + HexWord(reading.PortWord);
            // Empty for a port library with no known naming, and the brackets are then left out.
            const std::string portName = PortNameOf(reading.PortLibrary, reading.PortWord);
            if (!portName.empty())
                port += " (" + portName + ")";
        }
        return name + " (line " + std::to_string(line) + "): " + port + ", " +
               std::to_string(reading.Settings.LineSpeed) + " bit/s, print mode base " +
               std::to_string(reading.Settings.PrintModeBase) + ", header " + HexBytes(reading.Settings.HeaderString) +
               ", end-of-form option " + std::to_string(reading.Settings.FormFeedOption) + ", character set 0 " +
               SetDescription(reading.Sets.Set[0]) + ", character set 1 " + SetDescription(reading.Sets.Set[1]);
    }

    ParameterFileView view_;
    const CheckContext& context_;
    CheckReport report_;
};

}  // namespace

CheckReport CheckParameterFile(std::string_view text, const CheckContext& context)
{
    return Checker(text, context).Run();
}

}  // namespace slipctl
