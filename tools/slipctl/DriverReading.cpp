// Reading a parameter set the way the driver reads it.
#include "tools/slipctl/DriverReading.h"

#include <cstdio>
#include <optional>

#include "abi/PString.h"
#include "abi/cfgstore.h"
#include "format/Commands.h"
#include "format/DeviceDefaults.h"
#include "hostenv/cfgstore/core/Delivery.h"

namespace slipctl {
namespace {

// One parameter as GetParamValue delivers it to the driver: integer and text (at most 255).
bool Deliver(const cfgstore::ParameterTable& table, std::string_view key, std::int32_t set, std::int32_t number,
             std::int32_t& value, std::string& text)
{
    // When the table has no such parameter, false comes back with value and text untouched, so a
    // caller's defaults survive.
    const cfgstore::ParameterValue* found = table.Find(key, set, number);
    if (found == nullptr)
        return false;
    std::uint8_t buffer[kPStringBufferSize] = {};
    // The integer goes out by address and keeps its old content when the parameter's text is no
    // integer, which is why the callers below give it a value first.
    cfgstore::DeliverParameter(*found, &value, buffer, static_cast<std::int32_t>(kPStringMax));
    text = LoadPString(buffer);
    return true;
}

}  // namespace

DriverReading ReadDriverParameters(const cfgstore::ParameterTable& table, std::string_view driverName,
                                   std::int32_t set)
{
    DriverReading reading;
    std::int32_t word = 0;
    std::string text;
    // Without a binding the reading keeps Bound false, an empty library name and word 0, but the
    // settings and character sets below are still read.
    if (Deliver(table, driverName, set, cfgstore::kPortBindingNumber, word, text)) {
        reading.Bound = true;
        reading.PortLibrary = text;
        // The cast keeps the bit pattern: a delivered -1 becomes the word 0xFFFFFFFF.
        reading.PortWord = static_cast<std::uint32_t>(word);
    }
    model::ParameterSource source;
    // Both accessors go through Deliver and drop the half they were not asked for, so a parameter
    // reads the same whichever form is wanted.
    source.Int = [&](std::int32_t number, std::int32_t& value) {
        std::string ignored;
        return Deliver(table, driverName, set, number, value, ignored);
    };
    source.Text = [&](std::int32_t number, std::string& value) {
        std::int32_t ignored = 0;
        return Deliver(table, driverName, set, number, ignored, value);
    };
    reading.Settings = model::ReadEpsonSettings(source, format::kDefaultLineSpeed, [&] {
        std::optional<std::string> decoded[6];
        // The pointers in present refer into decoded, so decoded must live until CharacterSetsFrom
        // returns. A null pointer marks an absent parameter; one that is present but decodes to no
        // bytes still gets a pointer, to an empty string.
        const std::string* present[6] = {};
        for (int i = 0; i < 6; ++i) {
            std::string value;
            if (source.Text(model::parameter::kFirstCharacterSet + i, value)) {
                decoded[i] = format::DecodeHexText(value);
                present[i] = &*decoded[i];
            }
        }
        reading.Sets = CharacterSetsFrom(present);
    });
    return reading;
}

std::string HexWord(std::uint32_t value)
{
    // The longest result, "0xFFFFFFFF", takes 11 characters with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

std::string HexBytes(std::string_view bytes)
{
    if (bytes.empty())
        return "nothing";
    std::string out;
    char cell[4];
    for (const char c : bytes) {
        // The first byte goes out without the leading blank. The cast to unsigned char keeps a
        // byte such as 0x9B from being sign-extended to FFFFFF9B, which would not fit the cell.
        std::snprintf(cell, sizeof cell, out.empty() ? "%02X" : " %02X", static_cast<unsigned char>(c));
        out += cell;
    }
    return out;
}

}  // namespace slipctl
