// A pseudo-terminal for the virtual printer.  POSIX only.
#include "tools/slipview/PseudoTerminal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace slipview {

// Compares the link's target with path_ first, because another program may have pointed the link
// elsewhere since Open; that link must stay.
PseudoTerminal::~PseudoTerminal()
{
    if (!link_.empty()) {
        char target[PATH_MAX] = {};
        // readlink adds no terminating zero, so the string is built from the length n.
        const ssize_t n = readlink(link_.c_str(), target, sizeof target - 1);
        if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == path_)
            unlink(link_.c_str());
    }
    if (master_ >= 0)
        close(master_);
}

bool PseudoTerminal::Open(const std::string& link, std::string& error)
{
    struct stat there {};
    // lstat looks at the link itself, so a link whose target is gone still counts as a link and
    // can be replaced.
    if (lstat(link.c_str(), &there) == 0 && !S_ISLNK(there.st_mode)) {
        error = link + " exists and is no symbolic link: slipview links its terminal there only in place of a link";
        return false;
    }
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        error = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    const char* name = ptsname(master_);
    if (name == nullptr) {
        error = std::string("cannot name the pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    path_ = name;
    // Raw: the bytes pass as they are.  The setting stays with the terminal while this side is
    // open, whoever opens the other side.
    const int slave = open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave >= 0) {
        termios settings{};
        if (tcgetattr(slave, &settings) == 0) {
            cfmakeraw(&settings);
            tcsetattr(slave, TCSANOW, &settings);
        }
        // With this side closed again, the descriptor reports a hang-up until the host opens the
        // port.
        close(slave);
    }
    // symlink() refuses an existing name, so the old link goes first. Having nothing to remove is
    // fine, so the result is not checked.
    unlink(link.c_str());
    if (symlink(path_.c_str(), link.c_str()) != 0) {
        error = "cannot link " + link + " to " + path_ + ": " + std::strerror(errno);
        return false;
    }
    // Set only after success, so that after a failed Open the destructor leaves the link's path
    // alone.
    link_ = link;
    return true;
}

}  // namespace slipview
