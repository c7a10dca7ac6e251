// MODREG.DLL for test hosts: the record that GetDLLInfo answers, and the control exports that
// refuse names and read back what the registry did.  Resolve the exports with GetProcAddress
// by the names below; all are stdcall.  Null or empty names are ignored or answered 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "abi/Stdcall.h"

namespace modreg {

#pragma pack(push, 1)
// One registration record, as GetDLLInfo answers it; it stays readable for the life of the
// library, also after its last UnRegisterDLL.
struct DllInfoRecord {
    void* Module;                   // 0: the registered library's HMODULE
    std::uint8_t Name[256];         // 4: pstr, the name of its first registration
    std::uint8_t Description[256];  // 260: pstr, the description of its first registration
    std::int32_t Count;             // 516: registrations still open (0 once freed)
};
#pragma pack(pop)

#if defined(_WIN32) && defined(__i386__)
static_assert(sizeof(DllInfoRecord) == 520 && offsetof(DllInfoRecord, Description) == 260 &&
                  offsetof(DllInfoRecord, Count) == 516,
              "DllInfoRecord layout");
#endif

namespace control {

// void ModregRefuse(cstr name): RegisterDLLs of this name (any letter case) answers -1 from now
// on, without loading anything.
using RefuseFn = void(SP_STDCALL*)(const char* name);
constexpr const char* kRefuse = "ModregRefuse";
// void ModregClearRefusals(void): every name is accepted again.
using ClearRefusalsFn = void(SP_STDCALL*)();
constexpr const char* kClearRefusals = "ModregClearRefusals";
// int32 ModregGetRegistrationCount(cstr name): open registrations of the library whose record
// carries this name (any letter case); 0 when none.
using GetRegistrationCountFn = std::int32_t(SP_STDCALL*)(const char* name);
constexpr const char* kGetRegistrationCount = "ModregGetRegistrationCount";
// int32 ModregGetLogLines(int32 count, char* buffer, int32 size): the last `count` log lines
// (of the last 256), oldest first, each ending with '\n', as a cstr in size bytes; whole lines
// only, the oldest dropped when they do not all fit.  Answers the lines written.
using GetLogLinesFn = std::int32_t(SP_STDCALL*)(std::int32_t count, char* buffer, std::int32_t size);
constexpr const char* kGetLogLines = "ModregGetLogLines";

}  // namespace control
}  // namespace modreg
