// Memory whose last readable bytes end at a page the process may not touch: the host's buffer
// or record that is shorter than the length it comes with.  Windows tests only, header-only.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace testing_support {

class NoAccessTail {
public:
    // Two pages: the first readable and writable, the second no access.
    NoAccessTail()
    {
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        page_ = system.dwPageSize;
        pages_ = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, 2 * page_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD previous = 0;
        if (pages_ != nullptr && VirtualProtect(pages_ + page_, page_, PAGE_NOACCESS, &previous) == FALSE) {
            VirtualFree(pages_, 0, MEM_RELEASE);
            pages_ = nullptr;
        }
    }
    ~NoAccessTail()
    {
        if (pages_ != nullptr)
            VirtualFree(pages_, 0, MEM_RELEASE);
    }
    NoAccessTail(const NoAccessTail&) = delete;
    NoAccessTail& operator=(const NoAccessTail&) = delete;

    // False when the system gave no such pages.
    bool Made() const { return pages_ != nullptr; }
    // The last `bytes` readable bytes: the byte after them is the first that faults.
    std::uint8_t* Last(std::size_t bytes) const { return pages_ + page_ - bytes; }

private:
    std::uint8_t* pages_ = nullptr;
    DWORD page_ = 0;
};

}  // namespace testing_support
