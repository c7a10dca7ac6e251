// Pictures of the golden slips against the committed images, within a small per-pixel budget.
// With SLIPVIEW_REGENERATE_GOLDEN set the pictures are written instead (see
// regenerate-golden.sh).
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/slipview/SlipRenderer.h"
#include "tools/slipview/Transcript.h"
#include "tools/slipview/tests/GoldenSlips.h"

using namespace slipview;
using namespace slipview::testslips;

namespace {

// A pixel differs when a channel differs by more than this; a picture may hold this share of
// differing pixels (antialiasing of another cairo or FreeType build), not a missing character.
constexpr int kChannelTolerance = 48;
constexpr double kDifferingShare = 0.002;

std::size_t CountDifferences(cairo_surface_t* a, cairo_surface_t* b)
{
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pb = cairo_image_surface_get_data(b);
    const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
    std::size_t count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                const int d = pa[y * sa + x * 4 + c] - pb[y * sb + x * 4 + c];
                if (d > kChannelTolerance || d < -kChannelTolerance) {
                    ++count;
                    break;
                }
            }
    return count;
}

// The picture of bytes on paper against golden/<name>.png, or written there when regenerating.
void CheckPicture(const std::string& name, const std::string& bytes, const Paper& paper)
{
    SCOPED_TRACE(name);
    const std::string path = std::string(SLIPVIEW_GOLDEN_DIR) + "/" + name + ".png";
    RenderResult r = RenderSlip(bytes, paper);
    ASSERT_TRUE(r.Picture) << r.Error;
    EXPECT_FALSE(r.Cut);
    if (std::getenv("SLIPVIEW_REGENERATE_GOLDEN") != nullptr) {
        std::string error;
        EXPECT_TRUE(WritePng(r.Picture.get(), path, error)) << error;
        return;
    }
    SurfacePtr golden(cairo_image_surface_create_from_png(path.c_str()));
    ASSERT_EQ(cairo_surface_status(golden.get()), CAIRO_STATUS_SUCCESS)
        << "cannot read " << path << "; run regenerate-golden.sh";
    ASSERT_EQ(cairo_image_surface_get_width(golden.get()), cairo_image_surface_get_width(r.Picture.get()));
    ASSERT_EQ(cairo_image_surface_get_height(golden.get()), cairo_image_surface_get_height(r.Picture.get()));
    const std::size_t pixels = static_cast<std::size_t>(cairo_image_surface_get_width(golden.get())) *
                               static_cast<std::size_t>(cairo_image_surface_get_height(golden.get()));
    EXPECT_LE(static_cast<double>(CountDifferences(golden.get(), r.Picture.get())),
              kDifferingShare * static_cast<double>(pixels))
        << "differs from " << path;
}

TEST(GoldenPictures, MatchTheCommittedImages)
{
    for (const GoldenSlip& slip : GoldenSlips())
        CheckPicture(slip.Name, slip.Bytes, slip.OnPaper);
}

// The transcripts of the receipts (golden/<name>.transcript): every command named, no argument
// read as text.
TEST(GoldenTranscripts, MatchTheCommittedTranscripts)
{
    const bool regenerate = std::getenv("SLIPVIEW_REGENERATE_GOLDEN") != nullptr;
    for (const GoldenSlip& slip : GoldenSlips()) {
        if (std::string(slip.Name).rfind("receipt-", 0) != 0)
            continue;
        const std::string path = std::string(SLIPVIEW_GOLDEN_DIR) + "/" + slip.Name + ".transcript";
        std::ostringstream transcript;
        WriteTranscript(slip.Bytes, transcript);
        if (regenerate) {
            std::ofstream(path, std::ios::binary) << transcript.str();
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << "cannot read " << path << "; run regenerate-golden.sh";
        std::ostringstream golden;
        golden << in.rdbuf();
        EXPECT_EQ(transcript.str(), golden.str()) << slip.Name;
    }
}

// The receipt a generic ESC/POS client library made (client-receipt.bin, from
// client-receipt.mjs) on 80 mm paper, against golden/client-receipt.png.
TEST(GoldenPictures, TheClientReceiptMatchesItsImage)
{
    std::ifstream in(std::string(SLIPVIEW_GOLDEN_DIR) + "/../client-receipt.bin", std::ios::binary);
    ASSERT_TRUE(in) << "cannot read client-receipt.bin";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    CheckPicture("client-receipt", bytes.str(), ReceiptPaper(80));
}

// A stream far longer than the tallest picture is drawn up to it, in bounded memory.
TEST(GoldenPictures, LongStreamIsCutAtTheTallestPicture)
{
    std::string bytes;
    for (int i = 0; i < 20000; ++i)
        bytes += "line " + std::to_string(i) + kCrLf;
    RenderResult r = RenderSlip(bytes);
    ASSERT_TRUE(r.Picture) << r.Error;
    EXPECT_TRUE(r.Cut);
    EXPECT_EQ(cairo_image_surface_get_height(r.Picture.get()), kMaxPictureHeight);
}

}  // namespace
