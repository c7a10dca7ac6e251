// What the formatter knows about a printer's per-byte operations, found out once and kept until
// the printer's character sets change: the answer of TranslateChar for every byte, one table
// per character set in force, and whether PutChar writes every byte as it is.  With these a
// run of text is translated through a table and appended in bulk, with no virtual call per
// byte.
#pragma once

#include <array>
#include <cstdint>

#include "format/CharacterSet.h"
#include "format/TextRanges.h"

namespace format {

class TSimplePrinter;

// TranslateChar's answer for each byte.
struct tTranslation {
    std::array<std::uint8_t, 256> To{};
    bool Identity = false;        // every byte stays as it is (0 is dropped all the same)
    bool OnlyZeroDrops = false;   // 0 is the only byte that translates to 0
    tRangePlan Ranges;            // the table as ranges, for the vector text path
};

class tTextTables {
public:
    // At the start of a pass: forgets what it knew when the character sets differ from those
    // the tables were built for.
    void Check(TSimplePrinter& printer);
    // The table of the character set now in force (ActiveCharSet), built when needed.
    const tTranslation& Translation(TSimplePrinter& printer);
    // Whether PutChar writes every byte as it is.
    bool PlainPutChar(TSimplePrinter& printer);

private:
    static constexpr int kSlots = 2;

    std::array<tCharacterSet, 2> SetsSeen{};   // the character sets the tables were built for
    std::array<tTranslation, kSlots> Tables{};
    std::array<std::uint8_t, kSlots> SlotSet{};  // the ActiveCharSet each slot was built for
    std::array<bool, kSlots> SlotBuilt{};
    int NextSlot = 0;
    int PutCharKnown = 0;                       // 0 not probed, 1 plain, 2 own
};

}  // namespace format
