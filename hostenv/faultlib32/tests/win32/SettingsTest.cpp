// The settings file and the environment through the DLL: read at load and at FaultlibReset.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "hostenv/faultlib32/tests/win32/DllFixture.h"

namespace faultlib::testing {
namespace {

using SettingsTest = DllTest;

TEST_F(SettingsTest, ReadsTheFileNamedByFaultlib32Ini)
{
    const std::string ini = temp_.File("host.ini");
    const std::string log = temp_.File("from-settings.log");
    ASSERT_TRUE(WriteWholeFile(ini, "; test settings\r\n"
                                    "[faultlib32]\r\n"
                                    "ErrorFile=" + log + "\r\n"
                                    "ErrorFileLimit=300\r\n"
                                    "DefaultRule=raise\r\n"
                                    "this line is unreadable\r\n"
                                    "[rules]\r\n"
                                    "100=ignore\r\n"
                                    "101=log\r\n"));
    ASSERT_NO_FATAL_FAILURE(LoadWith(ini, std::nullopt));

    EXPECT_EQ(Process(5), 1) << "default rule raise";
    EXPECT_EQ(Process(100), 0);
    EXPECT_EQ(Api().NeedProcessForCode(100), 0);
    EXPECT_EQ(Process(101, "logged only"), 0);

    const std::string text = ReadWholeFile(log);
    const std::string notice = " faultlib32: skipped unreadable settings lines 6 of " + ini + "\r\n";
    const std::size_t noticeAt = text.find(notice);
    ASSERT_NE(noticeAt, std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), noticeAt + notice.size() - 1) << "the notice comes first, once";
    EXPECT_NE(text.find("code 101: logged only\r\n"), std::string::npos);

    for (int i = 0; i < 20; ++i) {
        Process(101, "filling the file");
        ASSERT_LE(ReadWholeFile(log).size(), 300u) << "limit from the settings, held at line " << i;
    }
    EXPECT_NE(ReadWholeFile(log).find("code 101: filling the file\r\n"), std::string::npos);
}

TEST_F(SettingsTest, ResetReadsTheSettingsAgain)
{
    const std::string ini = temp_.File("changing.ini");
    ASSERT_TRUE(WriteWholeFile(ini, "[rules]\n7=raise\n"));
    ASSERT_NO_FATAL_FAILURE(LoadWith(ini, std::string()));
    EXPECT_EQ(Process(7), 1);
    EXPECT_EQ(Process(8), 0);

    ASSERT_TRUE(WriteWholeFile(ini, "[rules]\n8=raise\n"));
    // The file on disk no longer names code 7, but the DLL keeps the rules it has read until
    // Reset.
    EXPECT_EQ(Process(7), 1) << "read once at load";
    Ctl().Reset();
    EXPECT_EQ(Process(7), 0);
    EXPECT_EQ(Process(8), 1);

    // Rules set through the control interface are gone after a reset, those of the file stay.
    Ctl().SetRule(8, control::kRuleLog);
    EXPECT_EQ(Process(8), 0);
    Ctl().Reset();
    EXPECT_EQ(Process(8), 1);
}

TEST_F(SettingsTest, Faultlib32LogOverridesTheSettings)
{
    const std::string ini = temp_.File("log.ini");
    const std::string fromSettings = temp_.File("settings.log");
    const std::string fromEnvironment = temp_.File("environment.log");
    ASSERT_TRUE(WriteWholeFile(ini, "[faultlib32]\nErrorFile=" + fromSettings + "\n"));

    ASSERT_NO_FATAL_FAILURE(LoadWith(ini, fromEnvironment));
    Process(1, "to the environment's file");
    EXPECT_NE(ReadWholeFile(fromEnvironment).find("code 1: to the environment's file"), std::string::npos);
    // The file named in the settings must not even be created, not just stay empty.
    EXPECT_FALSE(FileExists(fromSettings));

    ASSERT_NO_FATAL_FAILURE(LoadWith(ini, std::string()));
    Process(2, "no file at all");
    EXPECT_FALSE(FileExists(fromSettings)) << "an empty FAULTLIB32_LOG means no file";
    EXPECT_EQ(ReadWholeFile(fromEnvironment).find("no file at all"), std::string::npos);
    // The count is 1, not 2, because the report of code 1 belonged to the previous load.
    EXPECT_EQ(Ctl().GetReportCount(), 1) << "the report is processed all the same";

    ASSERT_NO_FATAL_FAILURE(LoadWith(ini, std::nullopt));
    Process(3, "to the settings' file");
    EXPECT_NE(ReadWholeFile(fromSettings).find("code 3: to the settings' file"), std::string::npos);
}

TEST_F(SettingsTest, MissingOrBrokenSettingsKeepTheDefaults)
{
    const std::string ini = temp_.File("broken.ini");
    const std::string log = temp_.File("broken.log");
    const char broken[] = "\0\1\2garbage\n[faultlib32]\nDefaultRule=sometimes\n";
    // The text starts with a null byte, so a string built from the bare pointer would be empty.
    // The explicit size keeps that byte and drops only the terminator.
    ASSERT_TRUE(WriteWholeFile(ini, std::string(broken, sizeof(broken) - 1)));
    ASSERT_NO_FATAL_FAILURE(LoadWith(ini, log));
    EXPECT_EQ(Process(1), 0) << "default rule log";
    EXPECT_NE(ReadWholeFile(log).find("skipped unreadable settings lines 1, 3 of "), std::string::npos);

    ASSERT_NO_FATAL_FAILURE(LoadWith(temp_.File("absent.ini"), log));
    EXPECT_EQ(Process(1), 0);
    EXPECT_EQ(Api().NeedProcessForCode(1), 1);
}

TEST_F(SettingsTest, ASettingsFileTooLargeToReadIsNamedInTheNotice)
{
    const std::string ini = temp_.File("large.ini");
    const std::string log = temp_.File("large.log");
    ASSERT_TRUE(WriteWholeFile(ini, "[rules]\n1=raise\n" + std::string(1024 * 1024, '\n')));
    ASSERT_NO_FATAL_FAILURE(LoadWith(ini, log));
    EXPECT_EQ(Process(1), 0) << "the defaults hold";
    EXPECT_NE(ReadWholeFile(log).find(ini + ": 1048592 bytes, larger than the 1048576 a settings file may hold: not "
                                            "read, the defaults hold"),
              std::string::npos)
        << ReadWholeFile(log);
}

}  // namespace
}  // namespace faultlib::testing
