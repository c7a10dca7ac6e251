// The shared text chores of the host libraries and the tools: decimal numbers in each reader's
// form, and names compared without regard to letter case.  Native.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "hostenv/common/DecimalText.h"
#include "hostenv/common/TextCase.h"

namespace hostenv {
namespace {

// The forms of the readers that use ReadDecimal, by who reads them.
constexpr DecimalForm kSettingsFile{true, true, 12};       // faultlib32.ini: a sign of either kind, 12 digits
constexpr DecimalForm kCaptureState{true, false, 10};      // CAPTURE_STATE: '-' only, 10 digits
constexpr DecimalForm kNetPort{false, false, 5};           // a TCP port of netport.ini: no sign, 5 digits
constexpr DecimalForm kPortFile{false, false, 10};         // numbers of netport.ini: no sign, 10 digits
constexpr DecimalForm kSlipviewOption{false, false, 20};   // slipview's options: no sign, 20 digits
constexpr DecimalForm kAnyLength{};                        // soak's options: no sign, any length

TEST(DecimalTextTest, ReadsEachCallersFormAndNothingElse)
{
    const struct {
        const char* Text;
        DecimalForm Form;
        std::int64_t Low, High;
        std::optional<std::int64_t> Read;
    } cases[] = {
        {"0", kPortFile, 0, 100, 0},
        {"100", kPortFile, 0, 100, 100},
        {"101", kPortFile, 0, 100, std::nullopt},
        {"", kAnyLength, 0, 100, std::nullopt},
        {" 1", kAnyLength, 0, 100, std::nullopt},
        {"1 ", kAnyLength, 0, 100, std::nullopt},
        {"0x10", kAnyLength, 0, 100, std::nullopt},
        {"1e3", kAnyLength, 0, 10000, std::nullopt},
        {"+5", kAnyLength, 0, 100, std::nullopt},
        {"-5", kAnyLength, -100, 100, std::nullopt},
        {"+5", kSettingsFile, -100, 100, 5},
        {"-5", kSettingsFile, -100, 100, -5},
        {"+", kSettingsFile, -100, 100, std::nullopt},
        {"-", kCaptureState, -100, 100, std::nullopt},
        {"--5", kSettingsFile, -100, 100, std::nullopt},
        {"+5", kCaptureState, -100, 100, std::nullopt},
        {"-5", kCaptureState, -100, 100, -5},
        {"-0", kCaptureState, 0, 100, 0},
        {"-5", kNetPort, -100, 100, std::nullopt},
        {"-2147483648", kCaptureState, INT32_MIN, INT32_MAX, INT32_MIN},
        {"2147483648", kCaptureState, INT32_MIN, INT32_MAX, std::nullopt},
        {"00000000001", kCaptureState, INT32_MIN, INT32_MAX, std::nullopt},  // 11 digits
        {"000000000001", kSettingsFile, INT32_MIN, INT32_MAX, 1},            // 12 digits
        {"0000000000001", kSettingsFile, INT32_MIN, INT32_MAX, std::nullopt},
        {"65535", kNetPort, 1, 65535, 65535},
        {"0", kNetPort, 1, 65535, std::nullopt},
        {"009100", kNetPort, 1, 65535, std::nullopt},  // 6 digits
        {"09100", kNetPort, 1, 65535, 9100},
        {"4294967295", kPortFile, 0, UINT32_MAX, UINT32_MAX},
        {"04294967295", kPortFile, 0, UINT32_MAX, std::nullopt},
        {"0000000000000000000000000000001", kAnyLength, 0, 100, 1},
        {"9223372036854775807", kAnyLength, 0, INT64_MAX, INT64_MAX},
        {"9223372036854775808", kAnyLength, 0, INT64_MAX, std::nullopt},
        {"-9223372036854775808", {true, false}, INT64_MIN, 0, INT64_MIN},
        {"-9223372036854775809", {true, false}, INT64_MIN, 0, std::nullopt},
    };
    for (const auto& row : cases)
        EXPECT_EQ(ReadDecimal<std::int64_t>(row.Text, row.Low, row.High, row.Form), row.Read) << '"' << row.Text << '"';
}

TEST(DecimalTextTest, UnsignedReadersReachTheTop64BitsAndNoFurther)
{
    EXPECT_EQ(ReadDecimal<std::uint64_t>("18446744073709551615", 0, UINT64_MAX, kSlipviewOption), UINT64_MAX);
    EXPECT_EQ(ReadDecimal<std::uint64_t>("18446744073709551616", 0, UINT64_MAX, kSlipviewOption), std::nullopt);
    EXPECT_EQ(ReadDecimal<std::uint64_t>("99999999999999999999", 0, UINT64_MAX, kSlipviewOption), std::nullopt);
    EXPECT_EQ(ReadDecimal<std::uint64_t>("018446744073709551615", 0, UINT64_MAX, kSlipviewOption), std::nullopt);
    EXPECT_EQ(ReadDecimal<std::uint64_t>("018446744073709551615", 0, UINT64_MAX, kAnyLength), UINT64_MAX);
    EXPECT_EQ(ReadDecimal<std::uint16_t>("65535", 1, 65535, kNetPort), std::uint16_t{65535});
    EXPECT_EQ(ReadDecimal<std::uint32_t>("-1", 0, 10, {true, false}), std::nullopt) << "no negative unsigned number";
}

TEST(TextCaseTest, OnlyAsciiLettersFoldTheirCase)
{
    const struct {
        const char* A;
        const char* B;
        bool Equal;
    } cases[] = {
        {"SP298.DLL", "sp298.dll", true}, {"Rules", "rULES", true}, {"", "", true},
        {"port", "ports", false},         {"[", "{", false},        {"@", "`", false},
        {"\xC4", "\xE4", false},          {"a", "A ", false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(EqualsNoCase(row.A, row.B), row.Equal) << row.A << " / " << row.B;
    EXPECT_EQ(LowerCase("Faultlib32.DLL \xC4Z"), "faultlib32.dll \xC4z");
}

TEST(TextCaseTest, AMapKeyedWithoutCaseHoldsOneEntryPerName)
{
    std::map<std::string, int, LessNoCase> names;
    names["SERIAL.DLL"] = 1;
    names["serial.dll"] += 1;
    names["Serial.Dll2"] = 3;
    names["serial"] = 4;
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names.at("Serial.dll"), 2);
    EXPECT_EQ(names.begin()->first, "serial") << "a name before the longer names it begins";
}

}  // namespace
}  // namespace hostenv
