// Building the translation tables and probing PutChar.
#include "format/TextTables.h"

#include <cstring>

#include "format/SimplePrinter.h"

namespace format {

namespace {

bool SameSets(const std::array<tCharacterSet, 2>& a, const std::array<tCharacterSet, 2>& b)
{
    // Any differing byte counts as a change, which at worst costs a rebuild.
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

// Asks TranslateChar under the set now in force, so the result holds for that ActiveCharSet alone.
void Build(TSimplePrinter& printer, tTranslation& table)
{
    bool identity = true;
    bool onlyZeroDrops = true;
    for (int byte = 0; byte < 256; ++byte) {
        const std::uint8_t to = printer.TranslateChar(static_cast<std::uint8_t>(byte));
        table.To[static_cast<std::size_t>(byte)] = to;
        identity = identity && to == byte;
        // Byte 0 is exempt: 0x41 translating to 0 clears the flag, 0 translating to 0 does not.
        onlyZeroDrops = onlyZeroDrops && (to != 0 || byte == 0);
    }
    table.Identity = identity;
    table.OnlyZeroDrops = onlyZeroDrops;
    table.Ranges = PlanRanges(table.To);
}

}  // namespace

void tTextTables::Check(TSimplePrinter& printer)
{
    // Sets equal to the zero-initialised SetsSeen need no reset: nothing is built yet.
    if (SameSets(SetsSeen, printer.CharSets))
        return;
    SetsSeen = printer.CharSets;
    // SlotSet and NextSlot may keep old values, since a slot counts only once built.
    SlotBuilt = {};
    PutCharKnown = 0;
}

const tTranslation& tTextTables::Translation(TSimplePrinter& printer)
{
    const std::uint8_t set = printer.ActiveCharSet;
    for (int slot = 0; slot < kSlots; ++slot)
        if (SlotBuilt[slot] && SlotSet[slot] == set)
            return Tables[slot];
    // Slots are refilled in turn: after sets 0 and 1, set 2 overwrites the table of 0, and a
    // reference returned earlier for 0 then reads that of 2.
    const int slot = NextSlot;
    NextSlot = (NextSlot + 1) % kSlots;
    Build(printer, Tables[slot]);
    SlotSet[slot] = set;
    SlotBuilt[slot] = true;
    return Tables[slot];
}

bool tTextTables::PlainPutChar(TSimplePrinter& printer)
{
    if (PutCharKnown == 0) {
        bool plain = true;
        tPutCharBuffer buffer;
        for (int byte = 0; byte < 256 && plain; ++byte) {
            // The complement never equals the byte (0x41 starts as 0xBE), so a PutChar that counts
            // without writing is not taken for plain.
            buffer[0] = static_cast<std::uint8_t>(~byte);
            std::int32_t count = 0;
            printer.PutChar(static_cast<std::uint8_t>(byte), buffer, count);
            plain = count == 1 && buffer[0] == byte;
        }
        PutCharKnown = plain ? 1 : 2;
    }
    return PutCharKnown == 1;
}

}  // namespace format
