// The control exports of MODREG.DLL for test hosts (ModregControl.h).  Windows code only.
#include <cstdint>

#include "hostenv/modreg/core/LogBuffer.h"
#include "hostenv/modreg/dll/Win32Host.h"

using modreg::dll::TheRegistry;

extern "C" {

// ModregRefuse (MODREG.100): RegisterDLLs of name answers -1 from now on.
void SP_STDCALL ModregRefuse(const char* name)
{
    try {
        TheRegistry().Refuse(name);
    } catch (...) {
    }
}

// ModregClearRefusals (MODREG.101): no name is refused any more.
void SP_STDCALL ModregClearRefusals()
{
    try {
        TheRegistry().ClearRefusals();
    } catch (...) {
    }
}

// ModregGetRegistrationCount (MODREG.102): open registrations of the library named so.
std::int32_t SP_STDCALL ModregGetRegistrationCount(const char* name)
{
    try {
        return TheRegistry().RegistrationCount(name);
    } catch (...) {
        return 0;
    }
}

// ModregGetLogLines (MODREG.103): the last count log lines into buffer; the lines written.
std::int32_t SP_STDCALL ModregGetLogLines(std::int32_t count, char* buffer, std::int32_t size)
{
    try {
        return modreg::WriteLogLines(TheRegistry().LastLogLines(count), buffer, size);
    } catch (...) {
        if (buffer != nullptr && size > 0)
            buffer[0] = '\0';
        return 0;
    }
}

}  // extern "C"
