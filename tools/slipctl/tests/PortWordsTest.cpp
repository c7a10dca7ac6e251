// Open answers in words: each port driver's own answers by its name, the port-driver
// interface's words for the rest and for drivers slipctl does not know.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tools/slipctl/PortWords.h"

namespace {

using slipctl::DescribeOpenAnswer;

// Checks how slipctl words a port driver's open answer and names a port. The same number can mean
// different things in different drivers: -5 speaks of an event or thread for SERIAL.DLL and of a
// socket for NETPORT.DLL. Each case pairs a library and an answer with a part of the expected
// text.
struct OpenAnswerCase {
    const char* Library;
    std::int32_t Answer;
    const char* Says;
};

// The paths and mixed case show that only the file name picks the driver. An answer a driver has
// no words for, such as -9 or NETPORT.DLL's -4, gets the general sentence.
const OpenAnswerCase kOpenAnswers[] = {
    {"SERIAL.DLL", -1, "COM3 is in use"},
    {"c:\\pos\\serial.dll", -3, "there is no COM3"},
    {"Serial.Dll", -4, "COM3 refused the settings (19200 bit/s, 8N1)"},
    {"SERIAL.DLL", -5, "no memory, event or thread could be had for COM3"},
    {"SERIAL.DLL", -2, "does not run on this operating system"},
    {"SERIAL.DLL", -9, "the port driver could not open the port"},
    {"NETPORT.DLL", -1, "net port 2 is already open through NETPORT.DLL"},
    {"netport.dll", -3, "netport.ini has no [port 2] with an address"},
    {"NETPORT.DLL", -5, "socket could be had for net port 2"},
    {"NETPORT.DLL", -6, "the host name of net port 2 was not resolved"},
    {"NETPORT.DLL", -7, "refused the connection of net port 2"},
    {"NETPORT.DLL", -8, "no answer from the printer of net port 2 within its connect time-out"},
    {"NETPORT.DLL", -4, "the port driver could not open the port"},
    {"OTHER.DLL", -1, "the port is already in use"},
    {"OTHER.DLL", -3, "the port driver could not open the port"},
    {"SERIAL.DLL", 0, "the port opened now"},
};

TEST(PortWordsTest, OpenAnswersInTheWordsOfTheDriverThatGaveThem)
{
    for (const OpenAnswerCase& c : kOpenAnswers) {
        // One port word serves the whole table: the low byte of 0x102 is 2, which is COM3 for the
        // serial driver, counting from COM1, and net port 2 for the other.
        const std::string text = DescribeOpenAnswer(c.Library, 0x102, 19200, c.Answer);
        EXPECT_NE(text.find("answered " + std::to_string(c.Answer) + ": "), std::string::npos) << text;
        EXPECT_NE(text.find(c.Says), std::string::npos) << c.Library << " " << c.Answer << ": " << text;
    }
}

TEST(PortWordsTest, PortNamesByDriver)
{
    EXPECT_EQ(slipctl::PortNameOf("SERIAL.DLL", 0x100), "COM1");
    EXPECT_EQ(slipctl::PortNameOf("d:/till/NetPort.dll", 0x0107), "net port 7");
    // A driver without port names of its own gives an empty string.
    EXPECT_EQ(slipctl::PortNameOf("CAPTURE.DLL", 0), "");
}

}  // namespace
