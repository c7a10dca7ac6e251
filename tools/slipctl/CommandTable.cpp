// The command language table.  The bytes follow the formatter (format/Commands.h) and the SP-298
// model (model/EpsonCommands.h) with the default settings: print mode base 1, header 1B 21 01,
// no character-set selection sequences, end-of-form option 0.
#include "tools/slipctl/CommandTable.h"

namespace slipctl {

// The table is built at the first call and lives until the program ends, so callers may keep the
// reference. The rows hold pointers to string literals and own nothing. They are ordered by code
// byte, from 1 (0x31) to W (0x57), with the row for other codes last.
const std::vector<CommandRow>& CommandRows()
{
    // The size examples open with a document start because a size command that changes nothing
    // sends nothing. The size byte adds up: base 01 plus 10 for double height is 11, base 01 plus
    // 20 for double width is 21, and both together would be 31. In the drawer rows 30 and EF are
    // 48 and 239 steps of 2 ms, which gives 96 ms on and 478 ms off. The \\x00 in an example is
    // notation text of four characters; a real zero byte would end the C string there.
    static const std::vector<CommandRow> rows = {
        {"`{ESC}1`", "—", "character set 0's selection (parameter 3), then the header (parameter 1, default `1B 21 01`)",
         "starts a document: normal width and height, character set 0", "{ESC}1", "1B 21 01"},
        {"`{ESC}2`", "—",
         "`1B 21 n`: n is bit 0 from parameter 2 (default 1), plus `20` for double width and `10` for double height",
         "normal height; nothing is sent when the height is normal already", "{ESC}1{ESC}3{ESC}2",
         "1B 21 01 1B 21 11 1B 21 01"},
        {"`{ESC}3`", "—", "`1B 21 n` with `10`", "double height; nothing is sent when it is double already",
         "{ESC}1{ESC}3", "1B 21 01 1B 21 11"},
        {"`{ESC}4`", "—", "`1B 21 n` without `20`", "normal width; nothing is sent when the width is normal already",
         "{ESC}1{ESC}5{ESC}4", "1B 21 01 1B 21 21 1B 21 01"},
        {"`{ESC}5`", "—", "`1B 21 n` with `20`", "double width; nothing is sent when it is double already",
         "{ESC}1{ESC}5", "1B 21 01 1B 21 21"},
        {"`{ESC}7`", "—", "`1B 46 f 0C 1B 71`, f from parameter 9 (default 0)", "end of document: ends the form, the slip comes out",
         "{ESC}7", "1B 46 00 0C 1B 71"},
        {"`{ESC}9`", "—", "`1B 46 f 0C 1B 71`", "end of form, as `{ESC}7`", "{ESC}9", "1B 46 00 0C 1B 71"},
        {"`{ESC}:`", "—", "`07`", "bell", "{ESC}:", "07"},
        {"`{ESC}<`", "—", "`1B 70 00 30 EF`", "drawer pulse on pin 0: 96 ms on, 478 ms off", "{ESC}<", "1B 70 00 30 EF"},
        {"`{ESC}=`", "—", "nothing", "nothing on the SP-298", "{ESC}=", ""},
        {"`{ESC}@`", "—", "character set 0's selection (parameter 3, default nothing)",
         "the text after it is translated with character set 0 (default: code page 1251 to 866)", "{ESC}@", ""},
        {"`{ESC}A`", "—", "character set 1's selection (parameter 6, default nothing)",
         "the text after it is translated with character set 1 (parameters 7 and 8; default: unchanged)", "{ESC}A", ""},
        {"`{ESC}P` n `{ESC}`", "n: lines, 0 to 255", "`1B 64 n`; above 255 `1B 64 FF`; nothing for a negative n",
         "prints the line and feeds n lines", "A{ESC}P2{ESC}\\x00B", "41 1B 64 02 42"},
        {"`{ESC}Q` … `{ESC}`", "any", "nothing", "nothing on the SP-298", "{ESC}Qx{ESC}\\x00", ""},
        {"`{ESC}T` hex `{ESC}`", "hexadecimal byte text", "the bytes it names",
         "sends bytes of your own; values are separated by blanks, `,`, `;`, `$` or `H`, and decoding stops at "
         "the first value that is not hexadecimal",
         "{ESC}T1B 40{ESC}\\x00", "1B 40"},
        {"`{ESC}V` pin `{ESC}`", "pin: 0 or 1", "`1B 70 m 30 EF`, m 1 for pin 1, else 0", "drawer pulse on pin 1 or pin 0",
         "{ESC}V1{ESC}\\x00", "1B 70 01 30 EF"},
        {"`{ESC}W` ms `{ESC}`", "milliseconds", "nothing",
         "sends everything before it, then waits that long before the rest", "A{ESC}W500{ESC}\\x00B", "41 42"},
        {"`{ESC}` and any other code", "from `P` (0x50) on: up to the next `{ESC}`", "nothing", "ignored",
         "{ESC}?{ESC}Z1{ESC}\\x00", ""},
    };
    return rows;
}

// Builds the text anew at each call: the heading, one line per row of CommandRows(), then the
// rules that hold for the commands in general. A command added to the rows appears by itself, but
// the rules are fixed text and have to be kept in step by hand.
std::string CommandTableText()
{
    // Five columns for six fields: Example and Bytes share the last one.
    std::string text =
        "| command | argument | the SP-298 receives | what it does | example → bytes |\n"
        "|---|---|---|---|---|\n";
    for (const CommandRow& row : CommandRows()) {
        // Command and Receives bring their own backquotes, while Example and Bytes get theirs here
        // and must not contain any. The fields are not escaped, so a vertical bar in one would
        // split its cell. Bytes may be "" but not null, as its first character is read: "07"
        // appears in backquotes, "" as the plain word nothing.
        text += std::string("| ") + row.Command + " | " + row.Argument + " | " + row.Receives + " | " + row.Does +
                " | `" + row.Example + "` → " + (*row.Bytes != '\0' ? std::string("`") + row.Bytes + "`" : "nothing") +
                " |\n";
    }
    // The empty line ends the Markdown table before the list begins. The swallowed byte of the
    // first rule can be followed in the example of P: in A{ESC}P2{ESC}\x00B the second ESC ends
    // the argument, the zero byte disappears, and B prints as 42.
    text +=
        "\n"
        "- A command is ESC and a code byte. Codes from `P` (0x50) on take an argument: every byte up to the next\n"
        "  ESC, which ends the command and swallows the byte after it; hence the `\\x00` in the examples.\n"
        "- The numbers of `P`, `V` and `W`: decimal, or hexadecimal after `$`, `x` or `0x`, with an optional sign\n"
        "  and blanks before them; anything else (a blank after them too) makes the command send nothing.\n"
        "- Sizes: the driver skips a size command that changes nothing. After a line end (CR or LF) in the\n"
        "  text it sends the next size command again, and counts a width or height that was double as double\n"
        "  still: the printer keeps a size until it is changed.\n"
        "- Text is code page 1251 and goes out translated by the active character set; CR and LF are sent as\n"
        "  they are.\n";
    return text;
}

}  // namespace slipctl
