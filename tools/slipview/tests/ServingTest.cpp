// The platform-free parts of serving several connections: the shared transcript and its marks,
// the request hook of a session, the live page's list of slips.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "tools/slipview/DrawingQueue.h"
#include "tools/slipview/SharedOutputs.h"
#include "tools/slipview/SlipGallery.h"
#include "tools/slipview/SlipSession.h"

using namespace slipview;

namespace {

// Drives the shared parts behind several connections directly, without opening a connection. Each
// ConnectionTranscript is the buffer under an ostream: it passes whole lines to one
// SharedTranscript and keeps its own connection's text until TakeSlipText hands it over. A
// SlipSession turns fed bytes into slips and told requests, a SlipGallery numbers slips and spells
// them for the page, and a DrawingQueue runs its callback on another thread. The queue tests hold
// that callback at an atomic flag, which must be set before the queue or the adding thread can
// finish.
TEST(SharedTranscript, ConnectionsWritingInTurnAreMarkedWhereTheyTakeOver)
{
    std::ostringstream out;
    SharedTranscript shared(out);
    ConnectionTranscript one(shared, 1, "connection from a (#1)");
    ConnectionTranscript two(shared, 2, "connection from b (#2)");
    std::ostream first(&one);
    std::ostream second(&two);
    shared.Mark(1, "connection from a (#1) begins");
    first << "line 1 of one\nline 2 ";   // the second line is not whole yet
    shared.Mark(2, "connection from b (#2) begins");
    second << "line 1 of two\n";
    first << "of one\n";
    first.flush();
    EXPECT_EQ(out.str(),
              "# connection from a (#1) begins\n"
              "line 1 of one\n"
              "# connection from b (#2) begins\n"
              "line 1 of two\n"
              "# connection from a (#1) continues\n"
              "line 2 of one\n");
    // A connection's own text has neither the marks nor the other connection's lines, and taking
    // it empties it.
    EXPECT_EQ(one.TakeSlipText(), "line 1 of one\nline 2 of one\n");
    EXPECT_EQ(one.TakeSlipText(), "");
    EXPECT_TRUE(shared.Good());
}

TEST(SharedTranscript, TheSerialPortIsNeverMarkedAndASlipsTextIsBounded)
{
    std::ostringstream out;
    SharedTranscript shared(out);
    ConnectionTranscript port(shared, 0, "the serial port");
    std::ostream lines(&port);
    const std::string line(1000, 'x');
    // Writes 100 x 1001 = 100100 bytes, which must stay above kMaxSlipText, or nothing is dropped
    // and the "..." below is missing.
    for (int i = 0; i < 100; ++i)
        lines << line << '\n';
    EXPECT_EQ(out.str().size(), 100 * 1001u) << "every line in the transcript, no mark";
    const std::string kept = port.TakeSlipText();
    // The 4 bytes over the bound are the "...\n" that stands for the dropped text.
    EXPECT_LE(kept.size(), ConnectionTranscript::kMaxSlipText + 4);
    EXPECT_EQ(kept.substr(kept.size() - 4), "...\n");
}

TEST(SlipSessionHooks, RequestsAreToldAfterTheirLine)
{
    std::ostringstream transcript;
    std::vector<std::string> slips;
    SlipSession session(transcript, [&slips](std::string_view slip) { slips.emplace_back(slip); });
    std::vector<std::string> told;
    session.OnRequest([&](const SlipEvent& request) {
        told.emplace_back(request.Bytes);
        // Checked inside the hook, because after Feed has returned the line would be there in
        // either order.
        EXPECT_NE(transcript.str().find("request"), std::string::npos) << "its line comes first";
    });
    const std::string status = std::string("\x10\x04\x01", 3);
    // The literal is split because F is a hex digit and would join \x1b; the length 6 is needed
    // because the NUL inside would end the string.
    const std::string endOfForm("\x1b" "F\x00\x0c\x1bq", 6);
    session.Feed("first\n" + status + "more\n" + endOfForm + "next slip\n");
    session.End();
    ASSERT_EQ(told, std::vector<std::string>{status});
    ASSERT_EQ(slips.size(), 2u);
    EXPECT_EQ(slips[0], "first\n" + status + "more\n" + endOfForm) << "the request stays in its slip";
}

TEST(SlipGallery, KeepsTheNewestSlipsAndSpellsTheirTextAsJson)
{
    SlipGallery gallery;
    GallerySlip slip;
    slip.Connection = "connection from 127.0.0.1:5 (#1)";
    slip.Transcript = "text \"<b>&\"\n\x01";
    slip.Png = "PNG";
    EXPECT_EQ(gallery.Add(slip), 1u);
    // JsonAfter lists the slips with a greater id, so 0 gives all that are kept and the newest id
    // gives an empty list.
    EXPECT_EQ(gallery.JsonAfter(0),
              "[{\"id\":1,\"connection\":\"connection from 127.0.0.1:5 (#1)\",\"number\":0,\"time\":\"\","
              "\"file\":\"\",\"cut\":false,\"picture\":true,"
              "\"transcript\":\"text \\\"\\u003Cb\\u003E\\u0026\\\"\\n\\u0001\"}]");
    EXPECT_EQ(gallery.JsonAfter(1), "[]");
    // The first slip has id 1, so these take the ids from 2 on and push it out; the 101 expected
    // below goes with a kKept of 100.
    for (std::size_t i = 0; i < SlipGallery::kKept; ++i)
        gallery.Add(GallerySlip{});
    std::string png;
    EXPECT_FALSE(gallery.Picture(1, png)) << "the oldest left the page";
    EXPECT_FALSE(gallery.Picture(2, png)) << "no picture";
    EXPECT_EQ(gallery.JsonAfter(SlipGallery::kKept), "[{\"id\":101,\"connection\":\"\",\"number\":0,\"time\":\"\","
                                                     "\"file\":\"\",\"cut\":false,\"picture\":false,"
                                                     "\"transcript\":\"\"}]");
}

TEST(DrawingQueue, DrawsInOrderAfterTheHandOverAndAllBeforeItEnds)
{
    std::vector<std::string> drawn;
    // Declared outside the block, as is drawn, so that both outlive the queue whose callback uses
    // them.
    std::atomic<bool> drawingMayGoOn{false};
    {
        DrawingQueue queue([&](const FinishedSlip& slip) {
            while (!drawingMayGoOn.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            drawn.push_back(std::string(slip.Bytes) + " of " + slip.Connection);
        });
        std::string bytes = "first";
        queue.Add(FinishedSlip{bytes, "one", 1, ""});
        bytes = "changed after the hand-over";  // the queue drew its own copy
        queue.Add(FinishedSlip{"second", "two", 1, ""});
        EXPECT_TRUE(drawn.empty()) << "Add waits for no drawing below the bound";
        // Must come before the block ends: the queue's destructor waits for both drawings, and
        // they wait for this flag.
        drawingMayGoOn.store(true);
    }
    EXPECT_EQ(drawn, (std::vector<std::string>{"first of one", "second of two"}));
}

TEST(DrawingQueue, ASlipPastTheBoundWaitsForTheDrawingBeforeIt)
{
    std::atomic<int> drawn{0};
    std::atomic<bool> drawingMayGoOn{false};
    constexpr std::size_t kBound = 100;
    DrawingQueue queue(
        [&](const FinishedSlip&) {
            while (!drawingMayGoOn.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++drawn;
        },
        kBound);
    const std::string big(kBound, 'x');
    std::atomic<bool> added{false};
    // Adds from its own thread, since an Add that blocked the test's thread would never let it
    // reach the store that frees the callback.
    std::thread third([&] {
        queue.Add(FinishedSlip{big, "one", 1, ""});   // being drawn, or waiting
        queue.Add(FinishedSlip{big, "one", 2, ""});   // waiting: the bound reached
        queue.Add(FinishedSlip{"small", "one", 3, ""});
        added.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // EXPECT and not ASSERT: returning here would destroy a thread not yet joined, which ends the
    // program.
    EXPECT_FALSE(added.load()) << "slips past the bound were taken without waiting";
    drawingMayGoOn.store(true);
    third.join();
    EXPECT_TRUE(added.load());
}

}  // namespace
