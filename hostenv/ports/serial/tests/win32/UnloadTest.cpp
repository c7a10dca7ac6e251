// SERIAL.DLL stays loaded while a port is open, even when its host lets it go, and goes once
// the port is closed (by a host that loaded it again to close it).  Windows tests only.
#include <gtest/gtest.h>

#include <windows.h>

#include "hostenv/ports/serial/tests/win32/SerialFixture.h"

namespace serialport::testing {
namespace {

// A copy of SERIAL.DLL under another name: a module of its own, apart from the one the other
// tests use, that this test may load and free.
class UnloadTest : public SerialTest {
protected:
    static constexpr const char* kCopy = "serial_unload_copy.dll";

    void SetUp() override
    {
        SerialTest::SetUp();
        if (!Started())
            return;
        ASSERT_TRUE(CopyFileA("SERIAL.DLL", kCopy, FALSE)) << "error " << GetLastError();
    }
    void TearDown() override
    {
        SerialTest::TearDown();
        DeleteFileA(kCopy);
    }
};

TEST_F(UnloadTest, OpenPortKeepsTheLibraryLoadedUntilClosed)
{
    HMODULE module = LoadLibraryA(kCopy);
    ASSERT_NE(module, nullptr);
    const PortDriverApi copy = ResolvePortDriver(module, nullptr);
    ASSERT_NE(copy.InitTwoWay, nullptr);
    const std::int32_t handle = copy.InitTwoWay(PortInfo(), kLineSpeed);
    ASSERT_GE(handle, 0);

    // The host lets the library go with the port open: the port's threads keep it loaded.
    FreeLibrary(module);
    ASSERT_EQ(GetModuleHandleA(kCopy), module) << "unloaded under its open port";
    Sleep(200);  // the threads keep running in it meanwhile

    // Loaded again, it is the same library with the same port, still working.
    ASSERT_EQ(LoadLibraryA(kCopy), module);
    const PortDriverApi again = ResolvePortDriver(module, nullptr);
    ASSERT_TRUE(again.Print != nullptr && again.Close != nullptr);
    const Bytes bytes = {'s', 't', 'i', 'l', 'l'};
    again.Print(handle, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(ToHex(Far().Read(bytes.size(), kPatienceMs)), ToHex(bytes));

    again.Close(handle);
    FreeLibrary(module);
    EXPECT_TRUE(WaitFor([&] { return GetModuleHandleA(kCopy) == nullptr; }))
        << "the library stayed loaded after its last port closed";
}

}  // namespace
}  // namespace serialport::testing
