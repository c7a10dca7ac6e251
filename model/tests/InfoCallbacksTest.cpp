// The driver information record and the status list, with the SP-298 class in the device class
// reference.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "driver/EntryPoints.h"
#include "driver/InfoCallbacks.h"
#include "model/EpsonPrinter.h"
#include "tests/support/FakeErrorLibrary.h"

using namespace driver;
using namespace sp298::driverinfo;

namespace {

void SP_STDCALL SomeStatusList(char*, std::int32_t) {}

// Every byte starts as 0xAA, so any byte the callback leaves alone can be recognised afterwards.
// The host level is stored inside the record, since the callback reads it from there rather than
// as an argument.
std::array<std::uint8_t, 600> Record(std::int32_t hostLevel)
{
    std::array<std::uint8_t, 600> record;
    record.fill(0xAA);
    std::memcpy(record.data() + kHostLevelOffset, &hostLevel, 4);
    return record;
}

// Copies the four bytes out instead of casting the pointer, so the offset need not be aligned.
std::uint32_t Word(const std::array<std::uint8_t, 600>& record, std::size_t offset)
{
    std::uint32_t value = 0;
    std::memcpy(&value, record.data() + offset, 4);
    return value;
}

// A printer whose status text is fixed, opened without a port.
class FixedStatusPrinter : public TDevice {
public:
    explicit FixedStatusPrinter(std::uint8_t number) : TDevice(number) { PortHandle = 1; }
    // The text carries the device number as given, while the list shows it one higher: device 3
    // appears as "#4: Ready 3".
    void GetStatusText(std::string& text) override { text = "Ready " + std::to_string(DeviceNumber); }
};
std::unique_ptr<TDevice> CreateFixed(std::uint8_t n) { return std::make_unique<FixedStatusPrinter>(n); }
const DeviceClass kFixedClass = {"FixedStatusPrinter", CreateFixed, nullptr, nullptr};

}  // namespace

TEST(DriverInfoCallback, RequestsZeroAndTwoFillTheSameFields)
{
    const DeviceClass& epson = model::EpsonPrinterClass();
    auto zero = Record(100);
    auto two = Record(100);
    // An arbitrary value that must survive both successful calls.
    std::int32_t error = 77;
    EXPECT_TRUE(FillDriverInfo(epson, 0, zero.data(), &error, SomeStatusList));
    EXPECT_TRUE(FillDriverInfo(epson, 2, two.data(), &error, SomeStatusList));
    EXPECT_EQ(zero, two);
    EXPECT_EQ(error, 77) << "error is written only on failure";
    // Request 0 also stores 2 here, which is why the two records can be equal byte for byte.
    EXPECT_EQ(Word(zero, kInfoKindOffset), 2u);
    EXPECT_EQ(zero[kPrinterTypeOffset], 5);
    EXPECT_EQ(zero[kPrinterTypeOffset + 1], 0);
    EXPECT_EQ(zero[kPrinterTypeOffset + 2], 0xAA) << "the type is 16 bits";
    // The description is a length byte followed by that many characters, so the length is passed
    // explicitly and no terminating zero is relied on.
    const std::string description(reinterpret_cast<const char*>(zero.data() + kDescriptionOffset + 1),
                                  zero[kDescriptionOffset]);
    EXPECT_EQ(description, "STAR SP-298 (slip) printer driver");
    EXPECT_EQ(Word(zero, kStatusListProcOffset), 0xAAAAAAAAu) << "host level 100 keeps the old value";
    auto modern = Record(101);
    EXPECT_TRUE(FillDriverInfo(epson, 0, modern.data(), &error, SomeStatusList));
    // The field holds 32 bits, so on a 64-bit native build the expected address is cut to its low
    // half too.
    EXPECT_EQ(Word(modern, kStatusListProcOffset),
              static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(SomeStatusList)));
    // Everything else stays as it was.
    for (std::size_t i : {std::size_t{0}, std::size_t{7}, std::size_t{14}, std::size_t{279}, std::size_t{536},
                          std::size_t{552}})
        EXPECT_EQ(zero[i], 0xAA) << "byte " << i;
}

TEST(DriverInfoCallback, OtherRequestsAnswer114AndTouchNothing)
{
    for (std::int32_t request : {1, 3, -1, 100}) {
        // Level 101 would let the status procedure be stored, so an unchanged record shows that
        // the refusal comes before any write.
        auto record = Record(101);
        const auto before = record;
        std::int32_t error = 0;
        EXPECT_FALSE(FillDriverInfo(model::EpsonPrinterClass(), request, record.data(), &error, SomeStatusList));
        EXPECT_EQ(error, 114) << request;
        EXPECT_EQ(record, before) << request;
    }
}

TEST(StatusListCallback, OpenPrintersInHandleOrderCutToTheBuffer)
{
    testing_support::FakeErrorLibrary errors;
    InitEntryPoints();
    SetDeviceClass(kFixedClass);
    EXPECT_EQ(BuildStatusList(), "");
    // Device 3 is opened before device 0, so handle order and device order differ and the list
    // shows which one it follows.
    EXPECT_EQ(InitPrinter(3), 1);
    EXPECT_EQ(InitPrinter(0), 2);
    EXPECT_EQ(BuildStatusList(), "#4: Ready 3; #1: Ready 0");

    struct Row { std::int32_t Size; const char* Expected; };
    // The size includes the terminating zero: 10 leaves room for the nine characters of "#4:
    // Ready", 1 for the zero alone, and 100 for the whole text of 24.
    const Row rows[] = {{10, "#4: Ready"}, {1, ""}, {100, "#4: Ready 3; #1: Ready 0"}};
    for (const Row& row : rows) {
        std::array<char, 120> buffer;
        buffer.fill('x');
        CopyStatusList(BuildStatusList(), buffer.data(), row.Size);
        EXPECT_STREQ(buffer.data(), row.Expected) << row.Size;
    }
    // Without room even for the terminating zero, the buffer must stay untouched.
    for (std::int32_t size : {0, -5}) {
        std::array<char, 8> buffer;
        buffer.fill('x');
        CopyStatusList(BuildStatusList(), buffer.data(), size);
        EXPECT_EQ(buffer[0], 'x') << "size " << size << " writes nothing";
    }
    // The open printers and the device class outlast this test, so the printers are closed first
    // and then the class is reset for the tests that follow.
    CloseAll();
    SetDeviceClass(TDeviceClass());
}
