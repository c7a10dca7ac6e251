// The one Library of faultlib32.dll and its life with the DLL.  Windows code only.
#pragma once

#include "hostenv/faultlib32/core/Library.h"

namespace faultlib::dll {

namespace detail {
extern core::Library& g_library;
}

// The DLL's one library; inline, as every export asks for it.
inline core::Library& Library() noexcept { return detail::g_library; }

// DllMain's share: process attach (false: the DLL cannot work and refuses to load), thread
// detach, process detach.
bool Attach() noexcept;
void ThreadDetach() noexcept;
void Detach(bool processEnds) noexcept;

// Reads the settings again and starts the library over with them; nothing armed to raise.
void Restart() noexcept;

}  // namespace faultlib::dll
