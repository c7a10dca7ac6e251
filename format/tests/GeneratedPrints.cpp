// Generated print buffers.
#include "format/tests/GeneratedPrints.h"

#include "format/Commands.h"

namespace format_test {
namespace {

constexpr char kEsc = '\x1b';

char TextByte(CaseRandom& random)
{
    static const char kCommon[] = "abcxyzAXZ~ 09.,\r\n\r\n";
    // Half of the draws fall to the default, and the doubled CR LF in kCommon makes line ends
    // frequent. The second case can return an ESC, so callers that must not have one replace it.
    switch (random.Below(6)) {
    case 0:
        return static_cast<char>(0xC0 + random.Below(64));   // Cyrillic in code page 1251
    case 1:
        return static_cast<char>(random.Below(256));
    case 2:
        return '\0';
    default:
        // Subtracting 1 leaves out the literal's terminating 0.
        return kCommon[random.Below(static_cast<int>(sizeof kCommon - 1))];
    }
}

// A receipt line: letters, Cyrillic, digits and blanks, no 0 byte, ending in CR LF.
std::string Line(CaseRandom& random)
{
    static const char kPlain[] = "abcdefgh ABCD 0123456789 .,";
    std::string line;
    // Gives 30 to 129 characters before the line end.
    for (int i = 30 + random.Below(100); i > 0; --i)
        line.push_back(random.Percent(40) ? static_cast<char>(0xC0 + random.Below(64))
                                          : kPlain[random.Below(static_cast<int>(sizeof kPlain - 1))]);
    return line + "\r\n";
}

std::string Text(CaseRandom& random)
{
    if (random.Percent(30))
        return Line(random);
    std::string text;
    // Mostly 1 to 24 bytes, and in about one run of ten 1 to 300.
    const int length = 1 + random.Below(random.Percent(10) ? 300 : 24);
    for (int i = 0; i < length; ++i) {
        char c = TextByte(random);
        // An ESC here would turn the following text into a command.
        if (c == kEsc)
            c = 'e';
        text.push_back(c);
    }
    return text;
}

std::string Immediate(CaseRandom& random)
{
    // A repeated code is drawn more often. The literal is split after "\x1b" because the '0' would
    // otherwise join the escape.
    static const char kCodes[] = "1234523457799:<=@A@A\x1b" "0!O";
    return std::string(1, kEsc) + kCodes[random.Below(static_cast<int>(sizeof kCodes - 1))];
}

std::string Argument(CaseRandom& random)
{
    static const char* const kNumbers[] = {"0", "1", "2", "3", "-1", "-2", "300", "x10", "$FF", " 2", "2 ", "abc", ""};
    static const char* const kPauses[] = {"0", "-1", "5", "250", "abc", "", "$FFFFFFFF"};
    static const char* const kHex[] = {"1B 40", "0D0A", "41,42", "zz", "", "1B4", "00 0D"};
    std::string command(1, kEsc);
    switch (random.Below(6)) {
    case 0:
        command += "P";
        // The bound is written out and must match the 13 entries of kNumbers; the 7 used for kHex
        // and kPauses likewise.
        command += kNumbers[random.Below(13)];
        break;
    case 1:
        command += "T";
        command += kHex[random.Below(7)];
        break;
    case 2:
        command += "V";
        command += kNumbers[random.Below(13)];
        break;
    case 3:
        command += "W";
        command += kPauses[random.Below(7)];
        break;
    case 4:
        command += "Q";
        break;
    default:
        // Covers 0x50 to 0xFF, the codes that take an argument.
        command.push_back(static_cast<char>(0x50 + random.Below(0xB0)));
        for (int i = random.Below(4); i > 0; --i) {
            char c = TextByte(random);
            // An ESC would close the argument early, so a CR takes its place.
            command.push_back(c == kEsc ? '\r' : c);
        }
        break;
    }
    command.push_back(kEsc);
    // The consumed byte: usually text, sometimes the ESC of the next command.
    command.push_back(random.Percent(15) ? kEsc : TextByte(random));
    return command;
}

}  // namespace

// The same seed and piece count give the same buffer only while the order of the draws stays
// unchanged. Zero pieces can still give an incomplete command.
std::string GeneratePrintBuffer(CaseRandom& random, int pieces)
{
    std::string buffer;
    for (int i = 0; i < pieces; ++i) {
        switch (random.Below(5)) {
        case 0:
        case 1:
            buffer += Text(random);
            break;
        case 2:
        case 3:
            buffer += Immediate(random);
            break;
        default:
            buffer += Argument(random);
            break;
        }
    }
    // Half of the buffers end with an incomplete command: a lone ESC, or a 'P' or 'W' without its
    // closing ESC.
    switch (random.Below(6)) {
    case 0:
        buffer.push_back(kEsc);
        break;
    case 1:
        buffer += "\x1bP3";
        break;
    case 2:
        buffer += "\x1bW250";
        break;
    default:
        break;
    }
    return buffer;
}

}  // namespace format_test
