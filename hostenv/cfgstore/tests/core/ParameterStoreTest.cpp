// The store's reading on first use and after changes, and what GetParamValue's outputs get.
#include "hostenv/cfgstore/core/ParameterStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "abi/PString.h"
#include "hostenv/cfgstore/core/Delivery.h"

namespace cfgstore {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Files in memory; each write gives the file a new stamp.
class MemoryFiles : public FileAccess {
public:
    void Write(const std::string& path, const std::string& text)
    {
        File& f = files_[path];
        f.Text = text;
        // The clock moves on with every write, so a new text of the same length still gets a
        // different stamp and is noticed.
        f.Stamp = {true, ++clock_, text.size()};
    }
    void Remove(const std::string& path) { files_.erase(path); }
    // Makes Read fail while Stamp still shows the file, which is how the store meets a file that
    // exists but cannot be read.
    bool Unreadable = false;
    // Counts the attempts to read, failed ones included, so tests can tell a fresh read from an
    // answer out of the table.
    int Reads = 0;

    FileStamp Stamp(const std::string& path) override
    {
        const auto found = files_.find(path);
        // A file that is not there gets a default FileStamp, the sign of a missing file.
        return found == files_.end() ? FileStamp{} : found->second.Stamp;
    }
    std::optional<std::string> Read(const std::string& path) override
    {
        // Counted before the outcome is known, so that a failed attempt counts too.
        ++Reads;
        const auto found = files_.find(path);
        if (Unreadable || found == files_.end())
            return std::nullopt;
        return found->second.Text;
    }

private:
    struct File {
        std::string Text;
        FileStamp Stamp;
    };
    std::map<std::string, File> files_;
    std::uint64_t clock_ = 0;
};

constexpr const char* kPath = "C:\\Pos\\cfgstore.ini";

class ParameterStoreTest : public ::testing::Test {
protected:
    MemoryFiles files;
    ParameterStore store;

    // The text of a parameter after a refresh, "(absent)" when there is none.
    std::string TextOf(std::int32_t number, const char* key = "sp298.dll")
    {
        // The reports are dropped here, so a test that checks them has to call Refresh itself
        // first: the next call would no longer return them.
        store.Refresh(kPath, files);
        const ParameterValue* v = store.Find(key, 0, number);
        return v != nullptr ? v->Text : "(absent)";
    }
};

// The stamp alone shows that the file is missing, so no read is attempted and nothing is reported.
TEST_F(ParameterStoreTest, MissingFileHoldsNothing)
{
    EXPECT_THAT(store.Refresh(kPath, files), IsEmpty());
    EXPECT_EQ(store.Find("sp298.dll", 0, 0), nullptr);
    EXPECT_EQ(files.Reads, 0);
}

// The second lookup refreshes again, but the stamp is the same and the table of the first read
// answers.
TEST_F(ParameterStoreTest, ReadOnceWhileUnchanged)
{
    files.Write(kPath, "[sp298.dll 0]\n0 = 9600\n");
    EXPECT_EQ(TextOf(0), "9600");
    EXPECT_EQ(TextOf(0), "9600");
    EXPECT_EQ(files.Reads, 1);
}

// Starts without a file, so its appearance must count as a change. An emptied file and a removed
// one both have to clear the earlier values.
TEST_F(ParameterStoreTest, ReadAgainWhenTheFileChangesAppearsOrGoes)
{
    EXPECT_EQ(TextOf(0), "(absent)");
    files.Write(kPath, "[sp298.dll 0]\n0 = 9600\n");
    EXPECT_EQ(TextOf(0), "9600");
    files.Write(kPath, "[sp298.dll 0]\n0 = 19200\n");
    EXPECT_EQ(TextOf(0), "19200");
    files.Write(kPath, "");
    EXPECT_EQ(TextOf(0), "(absent)");
    files.Write(kPath, "[sp298.dll 0]\n0 = 4800\n");
    EXPECT_EQ(TextOf(0), "4800");
    files.Remove(kPath);
    EXPECT_EQ(TextOf(0), "(absent)");
}

TEST_F(ParameterStoreTest, AnotherPathIsAnotherFile)
{
    files.Write(kPath, "[sp298.dll 0]\n0 = 1\n");
    files.Write("D:\\other.ini", "[sp298.dll 0]\n0 = 2\n");
    EXPECT_EQ(TextOf(0), "1");
    // Called directly because TextOf would refresh with kPath and bring the first file back.
    store.Refresh("D:\\other.ini", files);
    EXPECT_EQ(store.Find("sp298.dll", 0, 0)->Text, "2");
}

TEST_F(ParameterStoreTest, FaultsReportedOncePerVersionOfTheFile)
{
    files.Write(kPath, "[sp298.dll 0]\nbaud = 9600\n0 = 1\n1 = \"x\n");
    EXPECT_THAT(store.Refresh(kPath, files),
                ElementsAre("cfgstore: line 2 of C:\\Pos\\cfgstore.ini: parameter number or 'port' expected before '='",
                            "cfgstore: line 4 of C:\\Pos\\cfgstore.ini: closing quote missing"));
    EXPECT_THAT(store.Refresh(kPath, files), IsEmpty());
    // The faults on either side of parameter 0 do not take it away.
    EXPECT_NE(store.Find("sp298.dll", 0, 0), nullptr);

    files.Write(kPath, "[sp298.dll 0]\n0 = 1\n1 = \"x\n");
    EXPECT_THAT(store.Refresh(kPath, files),
                ElementsAre("cfgstore: line 3 of C:\\Pos\\cfgstore.ini: closing quote missing"));
}

TEST_F(ParameterStoreTest, AFileInUtf16IsReportedOnceAsSuchAndHoldsNothing)
{
    // "[sp298.dll 0]\r\n0 = 9600\r\n" as Notepad's "Unicode" saves it.
    std::string text = "\xFF\xFE";
    for (const char c : std::string("[sp298.dll 0]\r\n0 = 9600\r\n")) {
        text += c;
        text += '\0';
    }
    files.Write(kPath, text);
    EXPECT_THAT(store.Refresh(kPath, files),
                ElementsAre("cfgstore: C:\\Pos\\cfgstore.ini: the file is UTF-16 (little-endian, with a byte order "
                            "mark): save it as ANSI or UTF-8 (Notepad: File, Save As, Encoding)"));
    EXPECT_EQ(store.Find("sp298.dll", 0, 0), nullptr);
    EXPECT_THAT(store.Refresh(kPath, files), IsEmpty()) << "once per version of the file";
}

TEST_F(ParameterStoreTest, ManyFaultsReportedUpToTheirNumberThenCounted)
{
    struct CountCase {
        int BadLines;
        std::size_t Reports;
        const char* Last;
    };
    const CountCase cases[] = {
        {20, 20, "cfgstore: line 21 of C:\\Pos\\cfgstore.ini: parameter number or 'port' expected before '='"},
        {21, 21, "cfgstore: C:\\Pos\\cfgstore.ini: 1 more unreadable line skipped"},
        {5000, 21, "cfgstore: C:\\Pos\\cfgstore.ini: 4980 more unreadable lines skipped"},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.BadLines);
        std::string text = "[sp298.dll 0]\n";
        for (int i = 0; i < c.BadLines; ++i)
            text += "baud = 9600\n";
        files.Write(kPath, text + "0 = 1\n");
        const std::vector<std::string> reports = store.Refresh(kPath, files);
        ASSERT_EQ(reports.size(), c.Reports);
        EXPECT_EQ(reports.front(),
                  "cfgstore: line 2 of C:\\Pos\\cfgstore.ini: parameter number or 'port' expected before '='");
        EXPECT_EQ(reports.back(), c.Last);
        EXPECT_EQ(TextOf(0), "1");
        EXPECT_THAT(store.Refresh(kPath, files), IsEmpty());
    }
}

TEST_F(ParameterStoreTest, FileLargerThanTheLimitIsNotRead)
{
    std::string text = "[sp298.dll 0]\n0 = 1\n";
    text.resize(kMaxParameterFileBytes + 1, '\n');
    files.Write(kPath, text);
    EXPECT_THAT(store.Refresh(kPath, files),
                ElementsAre("cfgstore: C:\\Pos\\cfgstore.ini: 16777217 bytes, larger than the 16777216 a "
                            "parameter file may hold: not read"));
    EXPECT_THAT(store.Refresh(kPath, files), IsEmpty());
    EXPECT_EQ(store.Find("sp298.dll", 0, 0), nullptr);
    EXPECT_EQ(files.Reads, 0);
    text.resize(kMaxParameterFileBytes);
    files.Write(kPath, text);
    EXPECT_THAT(store.Refresh(kPath, files), IsEmpty());
    EXPECT_EQ(TextOf(0), "1");
}

// The stamp stays the same throughout. Two reads for two calls show that a failed read is tried
// again, though only the first failure is reported.
TEST_F(ParameterStoreTest, UnreadableFileReportedOnceAndTriedAgain)
{
    files.Write(kPath, "[sp298.dll 0]\n0 = 1\n");
    files.Unreadable = true;
    EXPECT_THAT(store.Refresh(kPath, files), ElementsAre("cfgstore: C:\\Pos\\cfgstore.ini: cannot be read"));
    EXPECT_THAT(store.Refresh(kPath, files), IsEmpty());
    EXPECT_EQ(store.Find("sp298.dll", 0, 0), nullptr);
    EXPECT_EQ(files.Reads, 2);
    files.Unreadable = false;
    // The file was not written again, so the content can arrive here only because failed reads are
    // repeated. Coming back is not reported.
    EXPECT_THAT(store.Refresh(kPath, files), IsEmpty());
    EXPECT_EQ(TextOf(0), "1");
}

// The setting is optional so that a variable that is not set and one that is set but empty can be
// tested apart.
struct PathCase {
    std::optional<std::string> Setting;
    const char* Executable;
    const char* Expected;
};

// A given setting is used as it stands, so "relative.ini" is not joined to the executable's
// folder. The default takes the folder from the executable path, with either kind of slash.
TEST(ParameterFilePath, SettingOrBesideTheExecutable)
{
    const PathCase cases[] = {
        {std::nullopt, "C:\\Pos\\host.exe", "C:\\Pos\\cfgstore.ini"},
        {std::string(), "C:\\Pos\\host.exe", "C:\\Pos\\cfgstore.ini"},  // set but empty: the default
        {std::string("D:\\conf\\printers.ini"), "C:\\Pos\\host.exe", "D:\\conf\\printers.ini"},
        {std::string("relative.ini"), "C:\\Pos\\host.exe", "relative.ini"},
        {std::nullopt, "/opt/pos/host", "/opt/pos/cfgstore.ini"},
        {std::nullopt, "host.exe", "cfgstore.ini"},  // no folder known: the current one
        {std::nullopt, "", "cfgstore.ini"},
    };
    for (const PathCase& row : cases) {
        SCOPED_TRACE(row.Expected);
        EXPECT_EQ(ParameterFilePath(row.Setting, row.Executable), row.Expected);
    }
}

// GetParamValue's outputs, pre-filled with markers to show what is written.
struct DeliveryCase {
    const char* Name;
    std::string Text;
    bool HasInt;
    std::int32_t TextMax;
    std::string Expected;  // the pstr's text
};

// The integer does not depend on textMax: with a maximum of -1 the text comes out empty, but 4711
// is still delivered.
TEST(Delivery, IntegerWhenThereIsOneTextAlwaysCutToTheMaximum)
{
    // Longer than the 255 characters a pstr can hold, so that limit has to apply even when textMax
    // allows 1000.
    const std::string long300(300, 'L');
    const DeliveryCase cases[] = {
        {"integer and text", "9600", true, 255, "9600"},
        {"text only", "1B 40", false, 255, "1B 40"},
        {"cut to textMax", "1B 40", false, 2, "1B"},
        {"textMax 0", "1B 40", false, 0, ""},
        {"textMax negative", "15", true, -1, ""},
        {"cut to 255", long300, false, 1000, std::string(255, 'L')},
        {"empty text", "", false, 255, ""},
    };
    for (const DeliveryCase& row : cases) {
        SCOPED_TRACE(row.Name);
        ParameterValue value;
        value.Text = row.Text;
        value.HasInt = row.HasInt;
        // Set even in rows without an integer, so a delivery that ignored HasInt would write 4711
        // and be caught.
        value.Int = 4711;
        // A marker that must survive when the parameter has no integer.
        std::int32_t number = 0x5A5A5A5A;
        // The 16 bytes beyond a full pstr catch a write past its end, even for the text of 255
        // characters.
        std::uint8_t text[kPStringBufferSize + 16];
        // A marker other than zero, so that filling the rest of the buffer with zeros would be
        // noticed as well.
        std::memset(text, 0xEE, sizeof(text));
        DeliverParameter(value, &number, text, row.TextMax);
        EXPECT_EQ(number, row.HasInt ? 4711 : 0x5A5A5A5A);
        EXPECT_EQ(LoadPString(text), row.Expected);
        // Nothing beyond the pstr's own bytes.
        for (std::size_t i = 1 + row.Expected.size(); i < sizeof(text); ++i)
            ASSERT_EQ(text[i], 0xEE) << "byte " << i;
    }
}

// Each output may be null on its own, and the other one must still be written.
TEST(Delivery, NullOutputsAreSkipped)
{
    // Filled by position: text, HasInt, integer.
    const ParameterValue value{"7", true, 7};
    std::int32_t number = 0;
    DeliverParameter(value, &number, nullptr, 255);
    EXPECT_EQ(number, 7);
    std::uint8_t text[kPStringBufferSize] = {};
    DeliverParameter(value, nullptr, text, 255);
    EXPECT_EQ(LoadPString(text), "7");
}

}  // namespace
}  // namespace cfgstore
