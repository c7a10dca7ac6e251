// netport.ini read at an open, again when it changed, with each fault reported once per
// version of the file; where the file is.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "hostenv/ports/net/core/PortFileStore.h"

namespace netport {
namespace {

// Files held in memory, through which the tests decide when a file changes, vanishes or cannot be
// read, and count how often the store reads.
class FakeFiles : public FileAccess {
public:
    // The stamp is made of the version and the text's length. An unreadable file still has one, so
    // the store sees that it exists before Read fails.
    FileStamp Stamp(const std::string& path) override
    {
        const auto it = files_.find(path);
        if (it == files_.end())
            return FileStamp{};
        return FileStamp{true, it->second.Version, it->second.Text.size()};
    }
    std::optional<std::string> Read(const std::string& path) override
    {
        // Counted before the look-up, so failed reads count as well; the test of the unreadable
        // file relies on it.
        ++reads;
        const auto it = files_.find(path);
        if (it == files_.end() || it->second.Unreadable)
            return std::nullopt;
        return it->second.Text;
    }
    // Each call raises the version, even with the same text, so the stamp changes. Leaving out the
    // last argument makes an unreadable file readable again.
    void Write(const std::string& path, const std::string& text, bool unreadable = false)
    {
        File& file = files_[path];
        file.Text = text;
        file.Unreadable = unreadable;
        ++file.Version;
    }
    // The version goes with the file: written again, it starts from 1.
    void Remove(const std::string& path) { files_.erase(path); }

    int reads = 0;

private:
    struct File {
        std::string Text;
        std::uint64_t Version = 0;
        bool Unreadable = false;
    };
    std::map<std::string, File> files_;
};

const char* kPath = "C:\\Pos\\netport.ini";

TEST(PortFileStoreTest, FindsThePortAndReportsEachFaultOncePerVersionOfTheFile)
{
    FakeFiles files;
    files.Write(kPath, "[port 0]\naddress = a:1\nadress = b:2\n");
    PortFileStore store;

    PortLookup first = store.Find(kPath, 0, files);
    ASSERT_TRUE(first.Found);
    EXPECT_EQ(FormatAddress(first.Entry.Target), "a:1");
    // An ASSERT, because the next check indexes the list and must not run on an empty one.
    ASSERT_EQ(first.Reports.size(), 1u);
    EXPECT_EQ(first.Reports[0], "netport: line 3 of C:\\Pos\\netport.ini: unknown key 'adress' "
                                "(address, connect timeout, write timeout, protocol, status)");

    const PortLookup again = store.Find(kPath, 0, files);
    EXPECT_TRUE(again.Found);
    EXPECT_TRUE(again.Reports.empty()) << "the same version is not reported again";
    EXPECT_EQ(files.reads, 1) << "nor read again";

    // The new text is exactly as long as the old one, so only the version in the stamp shows the
    // change.
    files.Write(kPath, "[port 0]\naddress = c:3\nadress = b:2\n");
    const PortLookup changed = store.Find(kPath, 0, files);
    EXPECT_EQ(FormatAddress(changed.Entry.Target), "c:3");
    EXPECT_EQ(changed.Reports.size(), 1u) << "a changed file is read and reported again";
}

// The first 20 bad lines get a report each, and the rest share one that counts them: 21 bad lines
// give 20 + 1 = 21 reports, and 5000 also give 21, the last one counting 5000 - 20 = 4980.
TEST(PortFileStoreTest, ManyUnreadableLinesAreReportedUpToTheirNumberThenCounted)
{
    struct Row { int BadLines; std::size_t Reports; const char* Last; };
    const Row rows[] = {
        {20, 20, "line 22 of"},  // the bad lines begin at line 3
        {21, 21, ": 1 more unreadable line skipped"},
        {5000, 21, ": 4980 more unreadable lines skipped"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.BadLines);
        std::string text = "[port 0]\naddress = a:1\n";
        for (int i = 0; i < row.BadLines; ++i)
            text += "adress = b:2\n";
        FakeFiles files;
        files.Write(kPath, text);
        PortFileStore store;
        const PortLookup lookup = store.Find(kPath, 0, files);
        EXPECT_TRUE(lookup.Found);
        ASSERT_EQ(lookup.Reports.size(), row.Reports);
        EXPECT_NE(lookup.Reports.back().find(row.Last), std::string::npos) << lookup.Reports.back();
    }
}

// Faults in the file are told once per version, but the reason why a port was not found comes back
// at each look-up, since each failed open needs its own.
TEST(PortFileStoreTest, APortThatIsNotThereSaysWhyEveryTime)
{
    FakeFiles files;
    PortFileStore store;
    struct Row {
        const char* Why;
        std::uint8_t Index;
        const char* Report;
    };
    const Row missing[] = {
        {"no file", 0, "netport: port 0: C:\\Pos\\netport.ini does not exist"},
        {"still no file", 0, "netport: port 0: C:\\Pos\\netport.ini does not exist"},
    };
    // One store serves both rows; the second shows that the report is not held back as already
    // given.
    for (const Row& row : missing) {
        SCOPED_TRACE(row.Why);
        const PortLookup lookup = store.Find(kPath, row.Index, files);
        EXPECT_FALSE(lookup.Found);
        ASSERT_EQ(lookup.Reports.size(), 1u);
        EXPECT_EQ(lookup.Reports.back(), row.Report);
    }
    // The same store found no file before, so this also shows that a file created later is
    // noticed.
    files.Write(kPath, "[port 1]\naddress = a:1\n");
    const PortLookup other = store.Find(kPath, 2, files);
    EXPECT_FALSE(other.Found);
    ASSERT_EQ(other.Reports.size(), 1u);
    EXPECT_EQ(other.Reports.back(), "netport: port 2: no [port 2] with an address in C:\\Pos\\netport.ini");
    EXPECT_TRUE(store.Find(kPath, 1, files).Found);

    files.Remove(kPath);
    EXPECT_FALSE(store.Find(kPath, 1, files).Found) << "a file that went takes its ports with it";
}

// The first look-up gives two reports, the file's fault and then the port's reason. The second
// keeps only the port's reason, as the file's version has not changed.
TEST(PortFileStoreTest, AnUnreadableFileIsReportedOnceAndTriedAgain)
{
    FakeFiles files;
    files.Write(kPath, "[port 0]\naddress = a:1\n", true);
    PortFileStore store;
    PortLookup first = store.Find(kPath, 0, files);
    EXPECT_FALSE(first.Found);
    ASSERT_EQ(first.Reports.size(), 2u);
    EXPECT_EQ(first.Reports[0], "netport: C:\\Pos\\netport.ini: cannot be read");
    EXPECT_EQ(first.Reports[1], "netport: port 0: no [port 0] with an address in C:\\Pos\\netport.ini");

    const PortLookup second = store.Find(kPath, 0, files);
    EXPECT_EQ(second.Reports.size(), 1u) << "cannot be read: once";
    // Differs from a readable file, whose unchanged version is not read again: a failed read is
    // not kept as a result.
    EXPECT_EQ(files.reads, 2) << "tried again at the next open";

    files.Write(kPath, "[port 0]\naddress = a:1\n");
    EXPECT_TRUE(store.Find(kPath, 0, files).Found);
}

// Both files have version 1 and texts of the same length, so their stamps are equal. A store that
// compared stamps without the path would answer "a:1" for b.ini.
TEST(PortFileStoreTest, AnotherPathIsAnotherFile)
{
    FakeFiles files;
    files.Write("a.ini", "[port 0]\naddress = a:1\n");
    files.Write("b.ini", "[port 0]\naddress = b:2\n");
    PortFileStore store;
    EXPECT_EQ(FormatAddress(store.Find("a.ini", 0, files).Entry.Target), "a:1");
    EXPECT_EQ(FormatAddress(store.Find("b.ini", 0, files).Entry.Target), "b:2");
}

TEST(PortFileStoreTest, TheFileIsNamedByTheSettingOrLiesBesideTheHost)
{
    struct Row {
        std::optional<std::string> Setting;
        const char* Executable;
        const char* Expected;
    };
    const Row rows[] = {
        {std::nullopt, "C:\\Pos\\till.exe", "C:\\Pos\\netport.ini"},
        {std::string(), "C:\\Pos\\till.exe", "C:\\Pos\\netport.ini"},
        {std::string("D:\\cfg\\printers.ini"), "C:\\Pos\\till.exe", "D:\\cfg\\printers.ini"},
        {std::nullopt, "till.exe", "netport.ini"},
        {std::nullopt, "/opt/pos/till", "/opt/pos/netport.ini"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(PortFilePath(row.Setting, row.Executable), row.Expected);
}

}  // namespace
}  // namespace netport
