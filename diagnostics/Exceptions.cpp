// The driver's exception classes and their COM-style interfaces.
#include "diagnostics/Exceptions.h"

#include <utility>

#include "abi/PString.h"
#include "platform/Platform.h"

namespace diagnostics {

tInterfacedException::tInterfacedException(std::string message, std::uintptr_t raiseAddress)
    : Message(std::move(message)), RaisedAt(raiseAddress)
{
}

// Clears *out before looking at iid, so a failed query with a valid out leaves null there. No
// reference is counted here: the pointer handed out is good only while the exception object lives.
std::int32_t SP_STDCALL tInterfacedException::QueryInterface(const AbiGuid* iid, void** out)
{
    if (out == nullptr)
        return kENoInterface;
    *out = nullptr;
    if (iid == nullptr)
        return kENoInterface;
    // Both identifiers yield the same IExceptionInfo pointer. The cast comes before the conversion
    // to void*, because a base subobject may lie at another address than the object.
    if (SameGuid(*iid, kIidIUnknown) || SameGuid(*iid, kIidIExceptionInfo)) {
        *out = static_cast<IExceptionInfo*>(this);
        return kSOk;
    }
    if (void* more = FindInterface(*iid)) {
        *out = more;
        return kSOk;
    }
    return kENoInterface;
}

void SP_STDCALL tInterfacedException::GetExceptionClassName(std::uint8_t* result)
{
    if (result != nullptr)
        StorePString(result, ClassName());
}

void* tInterfacedException::FindInterface(const AbiGuid&) { return nullptr; }

ProcessErrorException::ProcessErrorException(std::int32_t code, std::string_view text, std::uintptr_t raiseAddress)
    : tInterfacedException(BuildErrorMessage(code, text), raiseAddress), Code(code)
{
}

// Taking AttachedMemory and leaving 0 in the source gives the block one owner; with a plain copy
// both destructors would free it.
ProcessErrorException::ProcessErrorException(ProcessErrorException&& other) noexcept
    : tInterfacedException(std::move(other)),
      Code(other.Code),
      AttachedMemory(std::exchange(other.AttachedMemory, 0)),
      AttachedValue(other.AttachedValue)
{
}

ProcessErrorException::~ProcessErrorException() { platform::FreeGlobalMemory(AttachedMemory); }

void* ProcessErrorException::FindInterface(const AbiGuid& iid)
{
    if (SameGuid(iid, kIidIExceptionAttachment))
        return static_cast<IExceptionAttachment*>(this);
    return nullptr;
}

// A leading \x01 marks text to be used as it is, without the code: "\x01Paper out" becomes "Paper
// out", while code 3654 with "Illegal printer handle 7" becomes "QEVERR(3654):Illegal printer
// handle 7". Empty text gives the prefix alone.
std::string BuildErrorMessage(std::int32_t code, std::string_view text)
{
    if (!text.empty() && text.front() == '\x01')
        return std::string(text.substr(1));
    std::string message = "QEVERR(" + std::to_string(code) + "):";
    message.append(text);
    return message;
}

}  // namespace diagnostics
