// Binary interface of the driver sp298.dll as a host sees it: exports, status record, the
// information callbacks with the driver information record, and the structured exception that
// carries a raised report.
#pragma once

#include <cstddef>
#include <cstdint>

#include "abi/Stdcall.h"

#pragma pack(push, 1)

// Host-owned status record; bytes 8 to Size-1 come back zero.
struct StatusRecord {
    std::int32_t Size;
    std::uint8_t NotReady;
    std::uint8_t BufNotEmpty;
    std::uint8_t OutStopped;
    std::uint8_t ModelFlag;
};

// The layout of a GUID as Windows keeps it.
struct AbiGuid {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};

#pragma pack(pop)

static_assert(sizeof(StatusRecord) == 8 && offsetof(StatusRecord, NotReady) == 4 &&
                  offsetof(StatusRecord, ModelFlag) == 7,
              "StatusRecord layout");

// A raised report leaves the driver as a structured exception with this code, flagged
// non-continuable, with two parameters: [0] the raise address (0 when unknown), [1] the
// IExceptionInfo* of the exception object.
constexpr std::uint32_t kDriverExceptionCode = 0xE0535032u;
constexpr std::uint32_t kExceptionNoncontinuable = 1u;

constexpr AbiGuid kIidIUnknown = {0x00000000u, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr AbiGuid kIidIExceptionInfo = {0xF025C56Bu, 0x0463, 0x4AD7, {0xB6, 0x31, 0x44, 0x98, 0x66, 0xC8, 0xE3, 0x4B}};
constexpr AbiGuid kIidIExceptionAttachment = {0xE0ED0B79u, 0xA978, 0x41AE, {0x9E, 0xFA, 0x4A, 0xEB, 0xCD, 0xFF, 0x58, 0xC8}};

constexpr std::int32_t kSOk = 0;
constexpr std::int32_t kENoInterface = static_cast<std::int32_t>(0x80004002u);

inline bool SameGuid(const AbiGuid& a, const AbiGuid& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

// COM-style interfaces: the first word of the object points to a table of stdcall functions,
// each taking the interface pointer first.  With GCC on Windows a class of pure virtual
// functions without a virtual destructor has exactly that layout.
struct IExceptionInfo {
    virtual std::int32_t SP_STDCALL QueryInterface(const AbiGuid* iid, void** out) = 0;
    virtual std::uint32_t SP_STDCALL AddRef() = 0;
    virtual std::uint32_t SP_STDCALL Release() = 0;
    virtual std::int32_t SP_STDCALL GetErrorCode() = 0;
    virtual const char* SP_STDCALL GetErrorText() = 0;
    virtual void SP_STDCALL GetExceptionClassName(std::uint8_t* result) = 0;  // pstr into 256 bytes

protected:
    ~IExceptionInfo() = default;
};

struct IExceptionAttachment {
    virtual std::int32_t SP_STDCALL QueryInterface(const AbiGuid* iid, void** out) = 0;
    virtual std::uint32_t SP_STDCALL AddRef() = 0;
    virtual std::uint32_t SP_STDCALL Release() = 0;
    virtual std::uintptr_t SP_STDCALL GetAttachedMemory() = 0;  // HGLOBAL
    virtual void SP_STDCALL SetAttachedMemory(std::uintptr_t handle) = 0;
    virtual std::int32_t SP_STDCALL GetAttachedValue() = 0;
    virtual void SP_STDCALL SetAttachedValue(std::int32_t value) = 0;

protected:
    ~IExceptionAttachment() = default;
};

namespace sp298 {
using DoneFn = void(SP_STDCALL*)(std::int32_t handle);
using OpenDrawerFn = void(SP_STDCALL*)(std::int32_t handle);
using CancelPrintFn = void(SP_STDCALL*)(std::int32_t handle);
using PrintingWithResFn = Bool8(SP_STDCALL*)(std::int32_t handle, const std::uint8_t* data, std::int32_t length);
using PrintingFn = PrintingWithResFn;
using GetStatusFn = void(SP_STDCALL*)(std::int32_t handle, StatusRecord* record);
using InitPrinterFn = std::int32_t(SP_STDCALL*)(std::int32_t deviceNumber);

// Ordinals of the exports.
constexpr int kOrdinalDone = 1;
constexpr int kOrdinalOpenDrawer = 2;
constexpr int kOrdinalCancelPrint = 3;
constexpr int kOrdinalPrintingWithRes = 4;
constexpr int kOrdinalPrinting = 5;
constexpr int kOrdinalGetStatus = 6;
constexpr int kOrdinalInitPrinter = 7;
}  // namespace sp298

// The driver's information callbacks: plain stdcall functions of the driver, not exports.
// DriverInfoCallback fills the fields below of a host-owned driver information record (all
// other bytes stay as they are) and, for hosts from level 101, hands over StatusListCallback.
namespace sp298::driverinfo {
using StatusListProc = void(SP_STDCALL*)(char* buffer, std::int32_t size);
using DriverInfoProc = Bool8(SP_STDCALL*)(std::uint32_t first, std::uint32_t second, std::int32_t request,
                                          std::uint32_t fourth, std::uint8_t* info, std::int32_t* error);

// Offsets of the record's fields, little-endian.
constexpr std::size_t kInfoKindOffset = 8;          // int32, written kInfoKind
constexpr std::size_t kPrinterTypeOffset = 12;      // uint16, the printer type
constexpr std::size_t kDescriptionOffset = 280;     // pstr, the description
constexpr std::size_t kHostLevelOffset = 544;       // int32, read: the host's level
constexpr std::size_t kStatusListProcOffset = 548;  // 32-bit address of StatusListCallback
constexpr std::int32_t kInfoKind = 2;
constexpr std::int32_t kFirstStatusListHostLevel = 101;
// Stored at *error for a request other than 0 and 2.
constexpr std::int32_t kUnknownInfoRequest = 114;
}  // namespace sp298::driverinfo
