// Ready for output from the modem lines, the flow control switched on and a failed write.
#include <gtest/gtest.h>

#include "hostenv/ports/serial/core/LineStatus.h"

namespace serialport {
namespace {

// Checks IsReadyForOutput against a table in which each row gives the line states, the two check
// switches, the failed flag and the expected answer.
TEST(LineStatusTest, ReadyFollowsTheCheckedLines)
{
    struct Row {
        const char* Name;
        ModemLines Lines;
        bool CheckDsr;
        bool CheckCts;
        bool Failed;
        bool Ready;
    };
    // The three values in the inner braces are Known, Dsr and Cts. In the row with CTS checked and
    // off, DSR is on and checked too, so one missing line is enough to say not ready.
    const Row rows[] = {
        {"lines unknown: ready", {false, false, false}, true, true, false, true},
        {"lines unknown, failed write", {false, false, false}, false, false, true, false},
        {"DSR checked and on", {true, true, false}, true, false, false, true},
        {"DSR checked and off", {true, false, true}, true, false, false, false},
        {"DSR off but not checked", {true, false, true}, false, false, false, true},
        {"CTS checked and off", {true, true, false}, true, true, false, false},
        {"both checked and on", {true, true, true}, true, true, false, true},
        {"nothing checked, lines off", {true, false, false}, false, false, false, true},
        {"lines on, failed write", {true, true, true}, true, true, true, false},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the row's name tells which one
    // failed.
    for (const Row& row : rows)
        EXPECT_EQ(IsReadyForOutput(row.Lines, row.CheckDsr, row.CheckCts, row.Failed), row.Ready) << row.Name;
}

}  // namespace
}  // namespace serialport
