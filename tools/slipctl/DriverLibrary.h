// The driver library loaded with LoadLibraryA exactly as a host loads it, with its exports
// resolved by name.  Windows code only.
#pragma once

#include <windows.h>

#include <string>

#include "abi/sp298.h"

namespace slipctl {

// The key of the driver's parameters when it is loaded from name: the driver's own file name
// (config/SelfName.h), that of the file the search rule loads; with the standard search, or
// when no file is found, the name's own, with ".dll" added when it has no extension (as the
// system adds it).
std::string DriverParameterKey(const std::string& name);

class DriverLibrary {
public:
    DriverLibrary() = default;
    DriverLibrary(const DriverLibrary&) = delete;
    DriverLibrary& operator=(const DriverLibrary&) = delete;
    ~DriverLibrary();

    // Loads the library (a host library it imports that is missing fails the load too) and
    // resolves every export; false with *error set when either fails.
    bool Load(const std::string& path, std::string* error);
    HMODULE Module() const { return module_; }

    sp298::InitPrinterFn InitPrinter = nullptr;
    sp298::DoneFn Done = nullptr;
    sp298::PrintingWithResFn PrintingWithRes = nullptr;
    sp298::GetStatusFn GetStatus = nullptr;
    sp298::CancelPrintFn CancelPrint = nullptr;
    sp298::OpenDrawerFn OpenDrawer = nullptr;

private:
    HMODULE module_ = nullptr;
};

}  // namespace slipctl
