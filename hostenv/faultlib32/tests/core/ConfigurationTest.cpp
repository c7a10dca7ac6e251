// Making the start configuration from the settings file and the environment.
#include "hostenv/faultlib32/core/Configuration.h"

#include <gtest/gtest.h>

namespace faultlib::core {
namespace {

// Feeds settings text and an override straight into ResolveConfiguration and compares the
// resulting fields, so no real file or environment variable is needed. The tests cover where the
// error file ends up, defaults against set values, the notice about unreadable lines, and the path
// check that tells absolute from relative.
constexpr const char* kHost = "C:\\pos\\";
constexpr const char* kIni = "C:\\pos\\faultlib32.ini";

// For both arguments std::nullopt means absent, while an empty string is a value that is present.
// The initializer goes by position: host folder, settings path, settings text, override.
ConfigurationSources Sources(std::optional<std::string> settings, std::optional<std::string> errorFileOverride)
{
    return ConfigurationSources{kHost, kIni, std::move(settings), std::move(errorFileOverride)};
}

TEST(ConfigurationTest, FindsTheErrorFile)
{
    struct FileCase {
        const char* Name;
        ConfigurationSources Sources;
        std::string Expected;
    };
    // The override comes first, then ErrorFile, then faultlib32.log. A relative result is put
    // behind the host folder, which already ends in a backslash: "C:\pos\" and "logs\e.log" give
    // "C:\pos\logs\e.log". An empty value from either source stays empty and means no error file,
    // instead of falling through to the next choice.
    const FileCase cases[] = {
        {"no settings: beside the host", Sources(std::nullopt, std::nullopt), "C:\\pos\\faultlib32.log"},
        {"settings without ErrorFile: beside the host", Sources("[rules]\n1=raise\n", std::nullopt),
         "C:\\pos\\faultlib32.log"},
        {"absolute path from the settings", Sources("[faultlib32]\nErrorFile=D:\\logs\\e.log\n", std::nullopt),
         "D:\\logs\\e.log"},
        {"relative path from the settings: from the host folder",
         Sources("[faultlib32]\nErrorFile=logs\\e.log\n", std::nullopt), "C:\\pos\\logs\\e.log"},
        {"empty ErrorFile: none", Sources("[faultlib32]\nErrorFile=\n", std::nullopt), ""},
        {"environment beats the settings", Sources("[faultlib32]\nErrorFile=D:\\e.log\n", "E:\\x.log"), "E:\\x.log"},
        {"empty environment value: none", Sources("[faultlib32]\nErrorFile=D:\\e.log\n", ""), ""},
        {"relative environment value: from the host folder", Sources(std::nullopt, "x.log"), "C:\\pos\\x.log"},
        {"unknown host folder leaves the name as it is",
         ConfigurationSources{"", "faultlib32.ini", std::nullopt, std::nullopt}, "faultlib32.log"},
    };
    // The case name is printed on a mismatch, since all cases share this one check.
    for (const FileCase& c : cases)
        EXPECT_EQ(ResolveConfiguration(c.Sources).ErrorFile, c.Expected) << c.Name;
}

TEST(ConfigurationTest, TakesValuesOverDefaults)
{
    const Configuration defaults = ResolveConfiguration(Sources(std::nullopt, std::nullopt));
    EXPECT_EQ(defaults.ErrorFileLimit, 1024 * 1024);
    EXPECT_EQ(defaults.DefaultRule, Rule::Log);
    EXPECT_TRUE(defaults.Rules.empty());
    EXPECT_EQ(defaults.Notice, "");

    const Configuration set = ResolveConfiguration(
        Sources("[faultlib32]\nErrorFileLimit=5000\nDefaultRule=ignore\n[rules]\n3654=raise\n", std::nullopt));
    EXPECT_EQ(set.ErrorFileLimit, 5000);
    EXPECT_EQ(set.DefaultRule, Rule::Ignore);
    // Compares the whole map, so a surplus rule fails the test as well as a missing one.
    EXPECT_EQ(set.Rules, (std::map<std::int32_t, Rule>{{3654, Rule::Raise}}));
}

TEST(ConfigurationTest, NamesUnreadableLinesOnce)
{
    const Configuration config =
        ResolveConfiguration(Sources("[faultlib32]\nbad\nDefaultRule=raise\n[rules]\nx=y\n", std::nullopt));
    EXPECT_EQ(config.Notice, "skipped unreadable settings lines 2, 5 of C:\\pos\\faultlib32.ini");
    EXPECT_EQ(config.DefaultRule, Rule::Raise);

    // A file of bad lines: the first 20 named, the rest counted.
    std::string many = "[faultlib32]\n";
    for (int i = 0; i < 5000; ++i)
        many += "bad\n";
    EXPECT_EQ(ResolveConfiguration(Sources(many, std::nullopt)).Notice,
              "skipped unreadable settings lines 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, "
              "21 and 4980 more of C:\\pos\\faultlib32.ini");
}

TEST(ConfigurationTest, NamesAFileInUtf16InsteadOfItsLines)
{
    const Configuration config = ResolveConfiguration(Sources(std::string("\xFF\xFE[\0r\0\n\0", 8), std::nullopt));
    EXPECT_EQ(config.Notice, "C:\\pos\\faultlib32.ini: the file is UTF-16 (little-endian, with a byte order mark): "
                             "save it as ANSI or UTF-8 (Notepad: File, Save As, Encoding)");
}

TEST(ConfigurationTest, NamesASettingsFileThatWasNotRead)
{
    ConfigurationSources sources = Sources("[rules]\nbad\n", std::nullopt);
    sources.Settings = std::nullopt;
    sources.SettingsProblem = "cannot be read: the defaults hold";
    EXPECT_EQ(ResolveConfiguration(sources).Notice, "C:\\pos\\faultlib32.ini: cannot be read: the defaults hold");
}

TEST(ConfigurationTest, TellsAbsolutePaths)
{
    struct PathCase {
        const char* Path;
        bool Absolute;
    };
    // A leading slash or backslash is enough, even without a drive. A lone "C" is relative because
    // no colon and separator follow it.
    const PathCase cases[] = {{"C:\\x", true}, {"c:/x", true}, {"\\x", true},     {"/x", true},  {"\\\\srv\\x", true},
                              {"x", false},    {"a\\b", false}, {".\\x", false}, {"", false}, {"C", false}};
    for (const PathCase& c : cases)
        EXPECT_EQ(IsAbsolutePath(c.Path), c.Absolute) << '"' << c.Path << '"';
}

}  // namespace
}  // namespace faultlib::core
