// The host's input callback of a two-way port, and the promise that it is never called once
// closing has begun.  Windows code only.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "abi/portdriver.h"
#include "hostenv/ports/common/win32/Event.h"
#include "hostenv/ports/common/win32/Win32Objects.h"

namespace portdriver::win32 {

// Each byte is handed to the callback under the delivery's lock, and BeginClose takes that
// lock, so once BeginClose has returned the callback is never called again (a call under way
// has ended by then).  A reader waits for Ready before it reads, so that bytes that come while
// no callback is installed wait where they are.
class InputDelivery {
public:
    InputDelivery() noexcept = default;
    InputDelivery(const InputDelivery&) = delete;
    InputDelivery& operator=(const InputDelivery&) = delete;

    bool Valid() const noexcept { return ready_.Valid(); }
    // Installs the callback (null code: none); ignored once closing has begun.
    void SetCallback(InputCallbackFn code, void* userData);
    // No callback from now on.
    void BeginClose();
    // Hands the bytes [at, count) to the callback one by one, advancing at; stops early while
    // no callback is installed (true) and once closing has begun (false).
    bool Deliver(const std::uint8_t* bytes, std::size_t count, std::size_t& at);
    // Set while a callback is installed.
    HANDLE Ready() const noexcept { return ready_.Get(); }

private:
    CriticalSection lock_;
    InputCallbackFn callback_ = nullptr;
    void* userData_ = nullptr;
    bool closing_ = false;
    Event ready_{Event::Kind::Manual};
};

}  // namespace portdriver::win32
