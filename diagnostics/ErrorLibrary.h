// The binding to the error library.  All driver code reaches the library through ErrLib(),
// which calls the functions of the installed table, each under the foreign-call guard: in the
// DLL the table holds the functions imported from faultlib32.dll; native tests install an
// in-process library with SetErrorLibrary.
#pragma once

#include "abi/faultlib32.h"
#include "diagnostics/ForeignCall.h"

namespace diagnostics {

// The error library's functions as the driver calls them: the same names and arguments as the
// table's, every call guarded, so that a structured exception raised inside the library
// unwinds the driver's frames.
class ErrorLibrary {
public:
    explicit ErrorLibrary(const faultlib::Api& api) : Api(api) {}

    std::int32_t GetErrorInfoSize() const { return Foreign([&] { return Api.GetErrorInfoSize(); }); }
    ErrorInfo* GetErrorInfoPtr() const { return Foreign([&] { return Api.GetErrorInfoPtr(); }); }
    void ProcessErrorRec(const ErrorRec* record, Bool8* raise, std::int32_t reserved) const
    {
        Foreign([&] { Api.ProcessErrorRec(record, raise, reserved); });
    }
    void ProcessFormatErrorRec(const ErrorRec* record, Bool8* raise, std::int32_t reserved, const FmtArg* args,
                               std::int32_t lastIndex) const
    {
        Foreign([&] { Api.ProcessFormatErrorRec(record, raise, reserved, args, lastIndex); });
    }
    Bool8 NeedProcessForCode(std::int32_t code) const { return Foreign([&] { return Api.NeedProcessForCode(code); }); }
    void CutErrorFileIfNeed() const { Foreign([&] { Api.CutErrorFileIfNeed(); }); }
    void IgnoreError(std::int32_t code) const { Foreign([&] { Api.IgnoreError(code); }); }
    void ExceptError(std::int32_t code) const { Foreign([&] { Api.ExceptError(code); }); }
    void ClearErrorSpecials(std::int32_t code) const { Foreign([&] { Api.ClearErrorSpecials(code); }); }
    void EnterProtocolStack() const { Foreign([&] { Api.EnterProtocolStack(); }); }
    void LeaveProtocolStack() const { Foreign([&] { Api.LeaveProtocolStack(); }); }
    std::int32_t LastError() const { return Foreign([&] { return Api.LastError(); }); }
    void EnterNoOSMode(const char* name) const { Foreign([&] { Api.EnterNoOSMode(name); }); }
    void NoOSMode(std::int32_t zero) const { Foreign([&] { Api.NoOSMode(zero); }); }

private:
    const faultlib::Api& Api;
};

ErrorLibrary ErrLib();

// The installed table itself, for a caller that makes several library calls in one guarded
// stretch (Foreign) with nothing of its own held in between, and for tests that wrap it.
const faultlib::Api& ErrorLibraryTable();

// Installs another library table (null: back to the built-in one).  Not thread-safe; meant for
// start-up and tests.
void SetErrorLibrary(const faultlib::Api* api);

// The built-in table: the imports of faultlib32.dll on Windows, a library that processes
// nothing in native builds.
const faultlib::Api& DefaultErrorLibrary();

// The protocol-stack bracket of the library, opened for the lifetime of the object.  A
// structured exception of the leave continues once the bracket is closed, unless another
// exception is already unwinding through it.  A caller that brackets many calls (the print
// loop, once per output call) may pass the library it looked up once.
class ProtocolStackBracket {
public:
    ProtocolStackBracket() : ProtocolStackBracket(ErrLib()) {}
    explicit ProtocolStackBracket(const ErrorLibrary& library) : Library(library) { Library.EnterProtocolStack(); }
    ~ProtocolStackBracket() noexcept(false)
    {
        PendingFault fault;
        fault.Run([this] { Library.LeaveProtocolStack(); });
        fault.Finish();
    }
    ProtocolStackBracket(const ProtocolStackBracket&) = delete;
    ProtocolStackBracket& operator=(const ProtocolStackBracket&) = delete;

private:
    const ErrorLibrary Library;
};

// The no-OS bracket of the library around a callback that a foreign thread runs.
class NoOSModeBracket {
public:
    explicit NoOSModeBracket(const char* name) { ErrLib().EnterNoOSMode(name); }
    ~NoOSModeBracket() noexcept(false)
    {
        PendingFault fault;
        fault.Run([] { ErrLib().NoOSMode(0); });
        fault.Finish();
    }
    NoOSModeBracket(const NoOSModeBracket&) = delete;
    NoOSModeBracket& operator=(const NoOSModeBracket&) = delete;
};

}  // namespace diagnostics
