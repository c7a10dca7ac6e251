// The import directory of a PE image: the names of a small image made here, and images that
// are cut or are no images at all.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/slipctl/PeImports.h"

namespace {

void Put32(std::string& image, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        image[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void Put16(std::string& image, std::size_t at, std::uint16_t value)
{
    image[at] = static_cast<char>(value & 0xFF);
    image[at + 1] = static_cast<char>(value >> 8);
}

// A PE32 image of one section (raw at 0x200, RVA 0x1000) whose import directory names the
// libraries in order.
std::string Image(const std::vector<std::string>& libraries)
{
    std::string image(0x400, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    Put32(image, 0x3C, 0x40);
    image.replace(0x40, 4, std::string("PE\0\0", 4));
    Put16(image, 0x44, 0x14C);    // i386
    Put16(image, 0x46, 1);        // one section
    Put16(image, 0x54, 0xE0);     // optional header size
    const std::size_t optional = 0x58;
    Put16(image, optional, 0x10B);
    Put32(image, optional + 92, 16);                 // data directories
    Put32(image, optional + 96 + 8, 0x1000);         // imports at RVA 0x1000
    Put32(image, optional + 96 + 12, 20 * (static_cast<std::uint32_t>(libraries.size()) + 1));
    const std::size_t section = optional + 0xE0;
    Put32(image, section + 8, 0x200);    // virtual size
    Put32(image, section + 12, 0x1000);  // virtual address
    Put32(image, section + 16, 0x200);   // raw size
    Put32(image, section + 20, 0x200);   // raw offset
    std::uint32_t nameRva = 0x1100;
    for (std::size_t i = 0; i < libraries.size(); ++i) {
        const std::size_t descriptor = 0x200 + 20 * i;
        Put32(image, descriptor, 0x1180);
        Put32(image, descriptor + 12, nameRva);
        Put32(image, descriptor + 16, 0x1180);
        image.replace(nameRva - 0x1000 + 0x200, libraries[i].size(), libraries[i]);
        nameRva += static_cast<std::uint32_t>(libraries[i].size()) + 1;
    }
    return image;
}

}  // namespace

TEST(PeImports, TheNamesInOrder)
{
    std::vector<std::string> names;
    std::string error;
    ASSERT_TRUE(slipctl::ReadImportedLibraries(Image({"KERNEL32.dll", "faultlib32.dll", "TASKLIB32.DLL"}), names, error))
        << error;
    EXPECT_EQ(names, (std::vector<std::string>{"KERNEL32.dll", "faultlib32.dll", "TASKLIB32.DLL"}));
    ASSERT_TRUE(slipctl::ReadImportedLibraries(Image({}), names, error)) << error;
    EXPECT_TRUE(names.empty());
}

TEST(PeImports, CutOrForeignBytesAreAnErrorNeverARead)
{
    const std::string good = Image({"TASKLIB32.DLL"});
    std::string farName = good;
    Put32(farName, 0x200 + 12, 0x9000);  // a name outside every section
    std::string endless = good;
    endless.replace(0x300, 0x100, std::string(0x100, 'A'));  // the name runs to the end of the file
    Put32(endless, 0x200 + 12, 0x1100);
    struct Row { const char* Why; std::string Bytes; const char* Error; };
    const Row rows[] = {
        {"empty", "", "no PE header"},
        {"text", "hello, this is no image at all, just some words", "no PE header"},
        {"the header cut", good.substr(0, 0x60), "cut"},
        {"the section table cut", good.substr(0, 0x140), "section table is cut"},
        {"the import directory cut", good.substr(0, 0x208), "import directory is cut"},
        {"a name outside the image", farName, "outside the file"},
        {"a name without its end", endless.substr(0, 0x308), "runs past the end"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> names;
        std::string error;
        EXPECT_FALSE(slipctl::ReadImportedLibraries(row.Bytes, names, error)) << row.Why;
        EXPECT_NE(error.find(row.Error), std::string::npos) << row.Why << ": " << error;
    }
}
