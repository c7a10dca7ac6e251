// The barcodes and 2D codes slipview draws are real symbols: zbar reads the pictures of the
// receipts back, and each gives the data that was sent.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/slipview/SlipRenderer.h"
#include "tools/slipview/tests/Receipts.h"

#ifdef SLIPVIEW_WITH_ZBAR
#include <zbar.h>
using namespace zbar;
#endif

using namespace slipview;
using namespace slipview::testslips;

namespace {

// "TYPE data" of every symbol zbar finds in the picture of bytes on paper.
std::set<std::string> Scan(const std::string& bytes, const Paper& paper)
{
    // A set drops repeats and order, so a symbol zbar reports twice counts once. Without zbar the
    // set stays empty, which is why each test asks NeedZbar first.
    std::set<std::string> found;
#ifdef SLIPVIEW_WITH_ZBAR
    RenderResult r = RenderSlip(bytes, paper);
    // ASSERT_TRUE can't be used in a function that returns a value, so the failure is recorded
    // here and the null picture is left by hand before cairo touches it.
    EXPECT_TRUE(r.Picture) << r.Error;
    if (!r.Picture)
        return found;
    cairo_surface_t* s = r.Picture.get();
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* rgb = cairo_image_surface_get_data(s);
    // zbar wants one byte per pixel with no row padding, while cairo's rows are stride bytes apart
    // and may be padded.
    std::vector<unsigned char> grey(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // One colour byte of each four-byte pixel serves as its grey. With w = 3, the pixel x = 2, y =
    // 1 goes from rgb[stride + 9] to grey[5].
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            grey[static_cast<std::size_t>(y * w + x)] = rgb[y * stride + x * 4 + 1];
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    // UPC-A needs its own switch: ZBAR_NONE leaves it off, and zbar would then report such a code
    // as EAN-13 with a leading zero.
    zbar_image_scanner_set_config(scanner, ZBAR_UPCA, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* image = zbar_image_create();
    zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image, static_cast<unsigned>(w), static_cast<unsigned>(h));
    // The null cleanup handler leaves the pixels owned by grey, which must outlive image.
    zbar_image_set_data(image, grey.data(), grey.size(), nullptr);
    zbar_scan_image(scanner, image);
    // The symbols belong to image, so their names and data are copied into strings before it is
    // destroyed.
    for (const zbar_symbol_t* sym = zbar_image_first_symbol(image); sym; sym = zbar_symbol_next(sym))
        found.insert(std::string(zbar_get_symbol_name(zbar_symbol_get_type(sym))) + " " + zbar_symbol_get_data(sym));
    zbar_image_destroy(image);
    zbar_image_scanner_destroy(scanner);
#else
    (void)bytes;
    (void)paper;
#endif
    return found;
}

// A build without zbar skips the scans, but where CI is exactly "true" it also records a failure,
// so the tests can't drop out unnoticed there. The result is returned because GTEST_SKIP leaves
// only the function it stands in.
bool NeedZbar()
{
#ifdef SLIPVIEW_WITH_ZBAR
    return true;
#else
    const char* ci = std::getenv("CI");
    if (ci && std::strcmp(ci, "true") == 0)
        ADD_FAILURE() << "libzbar not found when slipview was configured: install libzbar-dev";
    return false;
#endif
}

TEST(SymbolScan, EveryBarcodeAndQrCodeReadsBackAsItsData)
{
    if (!NeedZbar())
        GTEST_SKIP() << "libzbar not found when slipview was configured (libzbar-dev)";
    const std::set<std::string> expected = {
        "EAN-13 4006381333931", "CODE-128 SLIP-298-42",        "CODE-39 CODE-39X",
        "UPC-A 036000291452",   "I2/5 1234567890",            "QR-Code https://example.com/r/0042",
    };
    const std::set<std::string> found = Scan(BarcodeReceipt(), ReceiptPaper(80));
    // Each code is looked up by itself, so a failure names the missing one, and further symbols in
    // the picture do no harm.
    for (const std::string& e : expected)
        EXPECT_EQ(found.count(e), 1u) << e << " not read back; read: " << ::testing::PrintToString(found);
}

TEST(SymbolScan, TheGenericReceiptsCodesReadBackOnEveryPaper)
{
    if (!NeedZbar())
        GTEST_SKIP() << "libzbar not found when slipview was configured (libzbar-dev)";
    for (const Paper& paper : {ReceiptPaper(80), ReceiptPaper(58), SlipPaper()}) {
        const std::set<std::string> found = Scan(GenericReceipt(), paper);
        // The whole set is compared here, so a misread or an extra symbol fails as well as a
        // missing one.
        EXPECT_EQ(found, (std::set<std::string>{"CODE-128 R-000042", "QR-Code https://example.com/r/42"}))
            << paper.Dots << " dots";
    }
}

// The receipt of a generic client library (client-receipt.bin): its barcode and QR code.
TEST(SymbolScan, TheClientLibrarysCodesReadBack)
{
    if (!NeedZbar())
        GTEST_SKIP() << "libzbar not found when slipview was configured (libzbar-dev)";
    // Binary mode keeps the bytes as they are, since a receipt may hold CR, LF and control bytes
    // that text mode can change on some platforms.
    std::ifstream in(std::string(SLIPVIEW_TESTS_DIR) + "/client-receipt.bin", std::ios::binary);
    ASSERT_TRUE(in);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(Scan(bytes.str(), ReceiptPaper(80)),
              (std::set<std::string>{"CODE-128 R-000042", "QR-Code https://example.com/r/42"}));
}

}  // namespace
