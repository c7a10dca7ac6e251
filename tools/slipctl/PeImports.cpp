// Reading the import directory of a PE image, every offset checked against the bytes.
#include "tools/slipctl/PeImports.h"

#include <cstdint>

namespace slipctl {
namespace {

// Walks from the DOS header through the PE header, the data directories and the section table to
// the import descriptors, and collects one library name from each. Header fields are read through
// Image, which refuses an offset outside the bytes, so a cut file ends in an error text rather
// than a stray read. The section table has to be loaded before the import directory can be found,
// because the directory and the names are given as RVAs that fileOffset maps to file positions.
// When a later descriptor fails, the names gathered before it stay in the output list.
constexpr std::size_t kPeOffsetField = 0x3C;
constexpr std::size_t kFileHeaderSize = 20;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kImportDescriptorSize = 20;
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::size_t kImportDirectory = 1;
// Bounds the descriptor walk when no all-zero entry turns up. The closing entry counts too, so at
// most 4095 libraries can be read with success.
constexpr std::size_t kMostImports = 4096;

class Image {
public:
    explicit Image(std::string_view bytes) : bytes_(bytes) {}

    bool U16(std::size_t at, std::uint32_t& value) const { return Read(at, 2, value); }
    bool U32(std::size_t at, std::uint32_t& value) const { return Read(at, 4, value); }
    std::size_t Size() const { return bytes_.size(); }
    std::string_view Bytes() const { return bytes_; }

private:
    // Assembles a little-endian number from its highest byte down: the bytes 4D 5A give 0x5A4D.
    // The room left is found by subtraction, since at + width could wrap for a huge offset. On
    // false, value is left as it was.
    bool Read(std::size_t at, std::size_t width, std::uint32_t& value) const
    {
        if (at > bytes_.size() || bytes_.size() - at < width)
            return false;
        value = 0;
        for (std::size_t i = width; i-- > 0;)
            value = (value << 8) | static_cast<std::uint8_t>(bytes_[at + i]);
        return true;
    }
    std::string_view bytes_;
};

struct Section {
    std::uint32_t VirtualAddress, VirtualSize, RawSize, RawOffset;
};

}  // namespace

bool ReadImportedLibraries(std::string_view bytes, std::vector<std::string>& names, std::string& error)
{
    names.clear();
    const Image image(bytes);
    std::uint32_t mz = 0, peOffset = 0, signature = 0;
    // The order of the tests matters: peOffset must have been read before it can serve as the
    // place of the signature.
    if (!image.U16(0, mz) || mz != 0x5A4D || !image.U32(kPeOffsetField, peOffset) || !image.U32(peOffset, signature) ||
        signature != 0x00004550) {
        error = "not a Windows program or library (no PE header)";
        return false;
    }
    const std::size_t fileHeader = std::size_t{peOffset} + 4;
    std::uint32_t sectionCount = 0, optionalSize = 0, magic = 0;
    const std::size_t optional = fileHeader + kFileHeaderSize;
    if (!image.U16(fileHeader + 2, sectionCount) || !image.U16(fileHeader + 16, optionalSize) ||
        !image.U16(optional, magic) || (magic != kPe32Magic && magic != kPe32PlusMagic)) {
        error = "the PE header is cut or of an unknown kind";
        return false;
    }
    // PE32+ has the directory count 16 bytes later, because its four stack and heap sizes are 8
    // bytes wide instead of 4.
    const std::size_t directoryCountAt = optional + (magic == kPe32Magic ? 92 : 108);
    const std::size_t directories = directoryCountAt + 4;
    std::uint32_t directoryCount = 0, importRva = 0;
    // A directory entry is 8 bytes with the RVA first, so entry 1 lies 8 bytes into the table. It
    // is read only when the count says that it exists.
    if (!image.U32(directoryCountAt, directoryCount) ||
        (directoryCount > kImportDirectory && !image.U32(directories + kImportDirectory * 8, importRva))) {
        error = "the PE header is cut";
        return false;
    }
    if (directoryCount <= kImportDirectory || importRva == 0)
        return true;  // no import directory: nothing imported

    std::vector<Section> sections;
    // The section table starts where the optional header ends by its stated size, which varies
    // with the number of directories.
    const std::size_t table = optional + optionalSize;
    for (std::uint32_t i = 0; i < sectionCount; ++i) {
        const std::size_t at = table + i * kSectionHeaderSize;
        Section s{};
        if (!image.U32(at + 8, s.VirtualSize) || !image.U32(at + 12, s.VirtualAddress) || !image.U32(at + 16, s.RawSize) ||
            !image.U32(at + 20, s.RawOffset)) {
            error = "the section table is cut";
            return false;
        }
        sections.push_back(s);
    }
    // Maps an RVA to a file position through the first section that covers it. With a section at
    // RVA 0x1000 stored at 0x400, RVA 0x1234 becomes 0x400 + 0x234 = 0x634. The larger of the two
    // sizes counts as the section's extent, so the result is also checked against the file size.
    const auto fileOffset = [&](std::uint32_t rva, std::size_t& offset) {
        for (const Section& s : sections) {
            const std::uint32_t extent = s.VirtualSize > s.RawSize ? s.VirtualSize : s.RawSize;
            if (rva >= s.VirtualAddress && rva - s.VirtualAddress < extent) {
                offset = std::size_t{s.RawOffset} + (rva - s.VirtualAddress);
                return offset < image.Size();
            }
        }
        return false;
    };

    std::size_t descriptor = 0;
    if (!fileOffset(importRva, descriptor)) {
        error = "the import directory lies outside the file";
        return false;
    }
    // Only the first descriptor is mapped from its RVA; the following ones are taken as lying 20
    // bytes apart in the file.
    for (std::size_t n = 0; n < kMostImports; ++n, descriptor += kImportDescriptorSize) {
        std::uint32_t lookup = 0, nameRva = 0, thunks = 0;
        if (!image.U32(descriptor, lookup) || !image.U32(descriptor + 12, nameRva) ||
            !image.U32(descriptor + 16, thunks)) {
            error = "the import directory is cut";
            return false;
        }
        if (lookup == 0 && nameRva == 0 && thunks == 0)
            return true;
        std::size_t nameAt = 0;
        if (!fileOffset(nameRva, nameAt)) {
            error = "an imported library's name lies outside the file";
            return false;
        }
        // fileOffset has already placed nameAt inside the bytes, so only the closing zero remains
        // to be found.
        const std::size_t end = image.Bytes().find('\0', nameAt);
        if (end == std::string_view::npos) {
            error = "an imported library's name runs past the end of the file";
            return false;
        }
        names.emplace_back(image.Bytes().substr(nameAt, end - nameAt));
    }
    error = "the import directory has no end";
    return false;
}

}  // namespace slipctl
