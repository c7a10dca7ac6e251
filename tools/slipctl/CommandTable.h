// The driver's command language as integrators write it in a print buffer (ESC and a code),
// with what the SP-298 receives for each command.  One table: `slipctl help commands` prints
// CommandTableText(), and the README shows the same text (a test compares them; another runs
// every example through the formatter and the SP-298 model and compares the bytes).
#pragma once

#include <string>
#include <vector>

namespace slipctl {

struct CommandRow {
    const char* Command;   // how it is written in the --text notation
    const char* Argument;  // what the argument is, "—" for none
    const char* Receives;  // the bytes the SP-298 receives, in words where they depend on settings
    const char* Does;      // what the printer does
    const char* Example;   // an example in the --text notation ...
    const char* Bytes;     // ... and the bytes it gives with the default settings ("" for none)
};

const std::vector<CommandRow>& CommandRows();

// The table in Markdown with the rules that hold for every command, ending with a line end.
std::string CommandTableText();

}  // namespace slipctl
