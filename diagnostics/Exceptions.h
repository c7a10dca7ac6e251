// The driver's exception classes.  tInterfacedException is recognisable by any module through
// IExceptionInfo; ProcessErrorException carries a raised report of the error library.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "abi/sp298.h"

namespace diagnostics {

// Base of the driver's exceptions: a message, a help context and IExceptionInfo.  The object
// also keeps the code address at which it was raised (0 when not known), which the exception
// boundary hands to the host and error reports capture.
class tInterfacedException : public std::exception, public IExceptionInfo {
public:
    explicit tInterfacedException(std::string message, std::uintptr_t raiseAddress = 0);
    tInterfacedException(tInterfacedException&&) noexcept = default;
    tInterfacedException(const tInterfacedException&) = delete;
    tInterfacedException& operator=(const tInterfacedException&) = delete;
    ~tInterfacedException() override = default;

    const char* what() const noexcept override { return Message.c_str(); }
    const std::string& message() const { return Message; }
    std::int32_t HelpContext() const { return Help; }
    std::uintptr_t RaiseAddress() const { return RaisedAt; }

    // The class name as IExceptionInfo reports it.
    virtual const char* ClassName() const { return "tInterfacedException"; }
    // The code the object carries; -1 for exceptions that carry none.
    virtual std::int32_t ErrorCodeValue() const { return -1; }

    // IExceptionInfo
    std::int32_t SP_STDCALL QueryInterface(const AbiGuid* iid, void** out) override;
    std::uint32_t SP_STDCALL AddRef() override { return 1; }
    std::uint32_t SP_STDCALL Release() override { return 1; }
    std::int32_t SP_STDCALL GetErrorCode() override { return ErrorCodeValue(); }
    const char* SP_STDCALL GetErrorText() override { return Message.c_str(); }
    void SP_STDCALL GetExceptionClassName(std::uint8_t* result) override;

protected:
    // Further interfaces of derived classes; answers null when the identifier is not one.
    virtual void* FindInterface(const AbiGuid& iid);

private:
    std::string Message;
    std::int32_t Help = 0;
    std::uintptr_t RaisedAt = 0;
};

// A report that the error library asked to raise.  The attached memory, when set by whoever
// handles the exception, is released with GlobalFree when the object is destroyed.
class ProcessErrorException : public tInterfacedException, public IExceptionAttachment {
public:
    ProcessErrorException(std::int32_t code, std::string_view text, std::uintptr_t raiseAddress = 0);
    ProcessErrorException(ProcessErrorException&& other) noexcept;
    ~ProcessErrorException() override;

    std::int32_t ErrorCode() const { return Code; }
    const char* ClassName() const override { return "ProcessErrorException"; }
    std::int32_t ErrorCodeValue() const override { return Code; }

    // IExceptionAttachment (its IUnknown part answers like IExceptionInfo's)
    std::int32_t SP_STDCALL QueryInterface(const AbiGuid* iid, void** out) override
    {
        return tInterfacedException::QueryInterface(iid, out);
    }
    std::uint32_t SP_STDCALL AddRef() override { return 1; }
    std::uint32_t SP_STDCALL Release() override { return 1; }
    std::uintptr_t SP_STDCALL GetAttachedMemory() override { return AttachedMemory; }
    void SP_STDCALL SetAttachedMemory(std::uintptr_t handle) override { AttachedMemory = handle; }
    std::int32_t SP_STDCALL GetAttachedValue() override { return AttachedValue; }
    void SP_STDCALL SetAttachedValue(std::int32_t value) override { AttachedValue = value; }

protected:
    void* FindInterface(const AbiGuid& iid) override;

private:
    std::int32_t Code;
    std::uintptr_t AttachedMemory = 0;
    std::int32_t AttachedValue = 0;
};

// The silent abort: ends an operation without an error message of its own.
class EAbort : public tInterfacedException {
public:
    explicit EAbort(std::string message = "Operation aborted") : tInterfacedException(std::move(message)) {}
    const char* ClassName() const override { return "EAbort"; }
};

// The message of a raised report: the text without its leading byte 1 when it has one,
// otherwise "QEVERR(<code>):<text>".
std::string BuildErrorMessage(std::int32_t code, std::string_view text);

}  // namespace diagnostics
