// Random numbered print buffers.
#include "tests/soak/NumberedPrint.h"

#include <string>

namespace soak {
namespace {

// Builds print buffers through BufferBuilder, which yields the input together with its expected
// outcome. The tag goes in before any random content, and what follows is drawn from the caller's
// Random, so the order and number of draws decide the buffer: adding or moving one changes what a
// given seed produces.
std::string Word(Random& random)
{
    static const char kLatin[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;-+=*/()";
    // Code page 1251: the Cyrillic letters, and the letters outside that block the printer's
    // code page places elsewhere.
    static const unsigned char kOthers[] = {0xA8, 0xB8, 0xAA, 0xBA, 0xAF, 0xBF, 0xA1, 0xA2, 0xB2, 0xB3, 0xB9};
    std::string word;
    const int length = random.Between(1, 12);
    const bool cyrillic = random.Percent(40);
    for (int i = 0; i < length; ++i) {
        // sizeof counts the closing zero byte of kLatin, so one is taken off to keep that byte out
        // of the words.
        if (!cyrillic)
            word += kLatin[random.Below(static_cast<int>(sizeof kLatin) - 1)];
        else if (random.Percent(90))
            word += static_cast<char>(random.Between(0xC0, 0xFF));
        else
            word += static_cast<char>(kOthers[random.Below(static_cast<int>(sizeof kOthers))]);
    }
    return word;
}

void AddCommand(BufferBuilder& builder, Random& random, const PrintMix& mix)
{
    // Without Splits or Pauses the draw ends at 9, so the default case, the split, cannot come up.
    switch (random.Below(mix.Splits || mix.Pauses ? 11 : 10)) {
    case 0: builder.DoubleWidth(random.Percent(50)); break;
    case 1: builder.DoubleHeight(random.Percent(50)); break;
    // Four feeds in five are small; the rest also reach negative counts and counts too large for
    // one byte.
    case 2: builder.Feed(random.Percent(80) ? random.Between(0, 9) : random.Between(-2, 300)); break;
    case 3: builder.Bell(); break;
    case 4: builder.Drawer(); break;
    case 5: {
        std::string bytes;
        for (int n = random.Between(1, 4); n > 0; --n)
            bytes += static_cast<char>(random.Byte());
        builder.HexBytes(bytes);
        break;
    }
    case 6: builder.FormFeed(); break;
    case 7: builder.NoOutput(); break;
    case 8:
    case 9: builder.DoubleWidth(random.Percent(50)).DoubleHeight(random.Percent(50)); break;
    // Pauses alone is enough to bring splits too: about one in ten then waits, and the others pass
    // -1.
    default: builder.Split(mix.Pauses && random.Percent(10) ? 1 : -1); break;
    }
}

}  // namespace

ExpectedPrint MakeNumberedPrint(const BufferId& id, const PrinterProfile& profile, Random& random, const PrintMix& mix)
{
    BufferBuilder builder(profile);
    builder.Initialize().Text(TagText(id));
    for (int items = random.Between(0, 6); items > 0; --items) {
        // The items may be none at all, which leaves the tag and its line end.
        if (mix.Commands && random.Percent(45))
            AddCommand(builder, random, mix);
        else if (random.Percent(20))
            builder.Text("\r\n");
        else
            builder.Text(" " + Word(random));
    }
    return builder.Text("\r\n").Finish();
}

ExpectedPrint MakeTagLine(const BufferId& id)
{
    return BufferBuilder(PrinterProfile{}).Text(TagText(id) + "\n").Finish();
}

ExpectedPrint MakeDenseCommands(const BufferId& id, const PrinterProfile& profile, Random& random, std::size_t size)
{
    BufferBuilder builder(profile);
    builder.Initialize().Text(TagText(id));
    const PrintMix mix{true, true, false};
    static const char kText[] = "AB\xC0\xFF\r\n";
    // Here length counts 4 for each command with its text, whatever they really take, so a size of
    // 400 gives 100 commands.
    for (std::size_t length = 0; length < size; length += 4) {
        AddCommand(builder, random, mix);
        // The start is at most 3 and the length at most 3, so the piece ends by the last of the
        // six characters of kText.
        builder.Text(std::string(kText + random.Below(4), static_cast<std::size_t>(random.Between(0, 3))));
    }
    return builder.Text("\r\n").Finish();
}

ExpectedPrint MakeLongText(const BufferId& id, const PrinterProfile& profile, std::size_t size)
{
    BufferBuilder builder(profile);
    builder.Initialize().Text(TagText(id));
    // Lines of 62 characters, Latin and Cyrillic, and their line ends.
    std::string line;
    for (int i = 0; i < 31; ++i)
        line += static_cast<char>('A' + i % 26);
    for (int i = 0; i < 31; ++i)
        line += static_cast<char>(0xC0 + i);
    line += "\r\n";
    std::string text;
    text.reserve(size);
    while (text.size() + line.size() <= size)
        text += line;
    // Fills up with the beginning of one more line. A line is 64 bytes with its end, so a size of
    // 100 gives one line and 36 bytes of the next; the tag and the initialization come on top.
    text.append(line, 0, size - text.size());
    return builder.Text(text).Finish();
}

}  // namespace soak
