// The binding to the error library.  All driver code reaches the library through ErrLib(), a
// table of its functions: in the DLL the table holds the functions imported from
// faultlib32.dll; native tests install an in-process library with SetErrorLibrary.
#pragma once

#include "abi/faultlib32.h"

namespace diagnostics {

const faultlib::Api& ErrLib();

// Installs another library table (null: back to the built-in one).  Not thread-safe; meant for
// start-up and tests.
void SetErrorLibrary(const faultlib::Api* api);

// The built-in table: the imports of faultlib32.dll on Windows, a library that processes
// nothing in native builds.
const faultlib::Api& DefaultErrorLibrary();

// The protocol-stack bracket of the library, opened for the lifetime of the object.
class ProtocolStackBracket {
public:
    ProtocolStackBracket() { ErrLib().EnterProtocolStack(); }
    ~ProtocolStackBracket() { ErrLib().LeaveProtocolStack(); }
    ProtocolStackBracket(const ProtocolStackBracket&) = delete;
    ProtocolStackBracket& operator=(const ProtocolStackBracket&) = delete;
};

// The no-OS bracket of the library around a callback that a foreign thread runs.
class NoOSModeBracket {
public:
    explicit NoOSModeBracket(const char* name) { ErrLib().EnterNoOSMode(name); }
    ~NoOSModeBracket() { ErrLib().NoOSMode(0); }
    NoOSModeBracket(const NoOSModeBracket&) = delete;
    NoOSModeBracket& operator=(const NoOSModeBracket&) = delete;
};

}  // namespace diagnostics
