// The pseudo-terminal of the virtual printer on a serial line, linked where the host looks
// for its port (a Wine prefix's dosdevices/comN).  POSIX only.
#pragma once

#include <string>

namespace slipview {

class PseudoTerminal {
public:
    PseudoTerminal() = default;
    // Removes the link (only when it still leads to this terminal) and closes the terminal.
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Makes a raw pseudo-terminal (no echo, no line end translation) and links it at link.  A
    // symbolic link already there is replaced; anything else there is left alone and refused.
    bool Open(const std::string& link, std::string& error);
    // The side the virtual printer reads: it answers POLLHUP while nobody has the port open.
    int Descriptor() const { return master_; }
    // The terminal's own name, "/dev/pts/4".
    const std::string& Path() const { return path_; }

private:
    int master_ = -1;
    std::string path_;
    std::string link_;
};

}  // namespace slipview
