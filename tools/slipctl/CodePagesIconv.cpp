// A code page byte's character by iconv.  The native tree only.
#include <iconv.h>

#include <string>

#include "tools/slipctl/CodePages.h"

namespace slipctl {

char32_t SystemCodePageCharacter(CodePage page, std::uint8_t byte)
{
    const std::string name = "CP" + std::to_string(static_cast<unsigned>(page));
    const iconv_t converter = iconv_open("UTF-32LE", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return kNoCharacter;
    char in = static_cast<char>(byte);
    unsigned char out[8] = {};
    char* inPointer = &in;
    char* outPointer = reinterpret_cast<char*>(out);
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    const std::size_t done = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
    iconv_close(converter);
    if (done == static_cast<std::size_t>(-1) || sizeof out - outLeft != 4)
        return kNoCharacter;
    return static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<unsigned>(out[3]) << 24));
}

}  // namespace slipctl
