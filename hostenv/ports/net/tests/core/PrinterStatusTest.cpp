// The printer's DLE EOT status: the request, the answers' bits, and the answers taken out of
// the printer's input.
#include <gtest/gtest.h>

#include <vector>

#include "hostenv/ports/net/core/PrinterStatus.h"

namespace netport {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(PrinterStatusTest, AsksDleEotOneToFour)
{
    Bytes request;
    AppendStatusRequest(request);
    EXPECT_EQ(request, (Bytes{0x10, 0x04, 1, 0x10, 0x04, 2, 0x10, 0x04, 3, 0x10, 0x04, 4}));
}

TEST(PrinterStatusTest, ReadsTheBitsOfTheFourAnswers)
{
    // The answers' fixed bits: 0x12.  Rows after the DLE EOT tables of the ESC/POS references.
    struct Row {
        const char* Name;
        std::uint8_t Answers[4];
        const char* Words;
        bool Holds;
    };
    const Row rows[] = {
        {"ready", {0x12, 0x12, 0x12, 0x12}, "ready", false},
        {"drawer switch closed: no error", {0x16, 0x12, 0x12, 0x12}, "ready", false},
        {"offline", {0x1A, 0x12, 0x12, 0x12}, "offline", true},
        {"cover open", {0x1A, 0x16, 0x12, 0x12}, "offline, cover open", true},
        {"paper-end stop", {0x1A, 0x32, 0x12, 0x12}, "offline, paper out", true},
        {"roll paper end sensor", {0x12, 0x12, 0x12, 0x72}, "paper out", true},
        {"near end only", {0x12, 0x12, 0x12, 0x1E}, "paper near its end", false},
        {"error occurred", {0x1A, 0x52, 0x12, 0x12}, "offline, error", true},
        {"auto-cutter error", {0x12, 0x12, 0x1A, 0x12}, "error", true},
        {"unrecoverable error", {0x12, 0x12, 0x32, 0x12}, "error", true},
    };
    for (const Row& row : rows) {
        const PrinterStatus status = ReadStatusAnswers(row.Answers);
        EXPECT_EQ(StatusWords(status), row.Words) << row.Name;
        EXPECT_EQ(StatusHoldsOutput(status), row.Holds) << row.Name;
    }
    EXPECT_EQ(StatusWords(PrinterStatus()), "status unknown (no answer)");
    EXPECT_FALSE(StatusHoldsOutput(PrinterStatus())) << "an unknown status never stops printing";
}

TEST(PrinterStatusTest, TakesTheAnswersOutOfTheInput)
{
    StatusAnswers answers;
    Bytes input;
    const Bytes before{0x12, 'a'};
    answers.Feed(before.data(), before.size(), input);
    EXPECT_EQ(input, before) << "no request: everything is input";

    answers.Asked(1000);
    input.clear();
    // Answers between other input, cut into pieces: 'b' (0x62) does not read as an answer.
    const Bytes first{'b', 0x12, 0x32};
    const Bytes second{0x12, 'c', 0x72, 0x12};
    answers.Feed(first.data(), first.size(), input);
    EXPECT_FALSE(answers.Status().Known);
    answers.Feed(second.data(), second.size(), input);
    EXPECT_EQ(input, (Bytes{'b', 'c', 0x12})) << "the fifth byte is input again";
    EXPECT_TRUE(answers.Status().Known);
    EXPECT_TRUE(answers.Status().PaperOut);
    EXPECT_FALSE(answers.Waiting());
}

TEST(PrinterStatusTest, APrinterThatDoesNotAnswerIsUnknownAfterTheReplyTimeout)
{
    StatusAnswers answers;
    Bytes input;
    answers.Asked(1000);
    EXPECT_FALSE(answers.EverAnswered());
    const Bytes ready{0x12, 0x12, 0x12, 0x12};
    answers.Feed(ready.data(), ready.size(), input);
    ASSERT_TRUE(answers.Status().Known);
    EXPECT_TRUE(answers.EverAnswered());

    answers.Asked(5000);
    EXPECT_FALSE(answers.Expire(5000 + kStatusReplyTimeoutMs - 1));
    EXPECT_TRUE(answers.Status().Known) << "the last answers stand until the reply time-out";
    EXPECT_TRUE(answers.Expire(5000 + kStatusReplyTimeoutMs));
    EXPECT_FALSE(answers.Status().Known);
    EXPECT_TRUE(answers.Waiting()) << "a late answer is still taken out of the input";
    answers.Feed(ready.data(), ready.size(), input);
    EXPECT_TRUE(input.empty());
    EXPECT_TRUE(answers.Status().Known);

    // Requests that are never answered leave at most two requests' answers awaited.
    for (std::uint32_t t = 10000; t < 20000; t += 1000)
        answers.Asked(t);
    const Bytes many(12, 0x12);
    answers.Feed(many.data(), many.size(), input);
    EXPECT_EQ(input.size(), 4u);
}

// A printer that does not know DLE EOT never answers: once its requests have expired, input bytes
// that look like answers ('2' is 0x32, 'v' 0x76) are its input, however often it is asked.
TEST(PrinterStatusTest, APrinterThatNeverAnsweredKeepsItsInputAfterTheReplyTimeout)
{
    StatusAnswers answers;
    Bytes input;
    for (std::uint32_t asked : {1000u, 4000u}) {
        answers.Asked(asked);
        answers.Expire(asked + kStatusReplyTimeoutMs);
        EXPECT_FALSE(answers.Waiting()) << "asked at " << asked;
    }
    const Bytes received{'2', 'v', 0x12};
    answers.Feed(received.data(), received.size(), input);
    EXPECT_EQ(input, received);
    EXPECT_FALSE(answers.EverAnswered());
}

}  // namespace
}  // namespace netport
