// The fixture of the driver tests with tasks: the real error and task libraries and the probe
// build of the driver loaded as a host loads them, the report history emptied, no error file,
// printer 1 open; everything freed again at the end, the driver first.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/driver/DriverHost.h"
#include "tests/driver/TaskHost.h"

namespace testhost {

struct ProbePrinterFixture : ::testing::Test {
    ErrorLibraryControl Errors;
    TaskLibraryControl Tasks;
    DriverExports Driver;
    std::int32_t Printer = 0;

    void SetUp() override
    {
        ASSERT_TRUE(Errors.Load());
        ASSERT_TRUE(Tasks.Load());
        Errors.Reset();
        Errors.SetErrorFile("");
        ASSERT_TRUE(Driver.Load("sp298probe.dll"));
        Printer = Driver.InitPrinter(1);
        ASSERT_EQ(Printer, 1);
    }
    void TearDown() override
    {
        Driver.Free();
        Tasks.Free();
        Errors.Free();
    }

    std::vector<std::string> ReportTexts(std::int32_t code) const { return Errors.Texts(code); }
    // GetStatus of the open printer with a 16-byte record pre-filled 0xEE (the probe writes
    // what it sees inside the call at bytes 8 to 10).
    std::vector<std::uint8_t> Status()
    {
        std::vector<std::uint8_t> record(16, 0xEE);
        const std::int32_t size = 16;
        std::memcpy(record.data(), &size, sizeof size);
        Driver.GetStatus(Printer, reinterpret_cast<StatusRecord*>(record.data()));
        return record;
    }
    // PrintingWithRes of a probe word ("NOTE", "SLEEP", ...) on the open printer.
    bool Print(const char* word)
    {
        return Driver.PrintingWithRes(Printer, reinterpret_cast<const std::uint8_t*>(word),
                                      static_cast<std::int32_t>(std::strlen(word))) != 0;
    }
};

}  // namespace testhost
