// A finding of `slipctl check` in one of the files the driver's libraries read, printed as
// FILE:LINE: TEXT (FILE: TEXT for the file as a whole).
#pragma once

#include <string>

namespace slipctl {

struct FileFinding {
    std::string File;
    int Line = 0;  // from 1; 0 for the file as a whole
    std::string Text;
};

}  // namespace slipctl
