// Why a library does not load, in words: it is not found (and where it was looked for), it is
// no 32-bit Windows library, or a library it imports is missing (named, with the library that
// imports it).  Windows code only.
#pragma once

#include <string>

#include "platform/LibrarySearch.h"

namespace slipctl {

// "where port drivers are looked for" in words: "beside slipctl.exe (C:\x), beside sp298.dll (...)
// or in the system's folders (system32, System, Windows)".
std::string DescribeSearchPlaces(const platform::LibraryFolders& folders, const std::string& loaderName);

// What went wrong when LoadLibraryByRule(name, loader) failed with systemError.
std::string ExplainLoadFailure(const std::string& name, platform::ModuleHandle loader, unsigned long systemError);

}  // namespace slipctl
