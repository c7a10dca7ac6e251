// The command language table: every example gives the bytes the table says, through the
// formatter and the SP-298 model with the default settings, and the README shows exactly the
// table that `slipctl help commands` prints.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "format/SimplePrinter.h"
#include "model/EpsonCommands.h"
#include "tests/support/FakeErrorLibrary.h"
#include "tools/slipctl/CommandTable.h"
#include "tools/slipctl/DriverReading.h"
#include "tools/slipctl/TextNotation.h"

namespace {

// The formatter with the SP-298's expansion and default settings, keeping what it sends.
class Sp298Formatter : public format::TSimplePrinter {
public:
    Sp298Formatter() { HeaderString.Store("\x1B\x21\x01"); }
    std::string Sent;

    bool UsesEscapeOutput() const override { return true; }
    bool OutputEscape(const std::uint8_t* data, std::int32_t length, std::int32_t) override
    {
        Sent.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
        return true;
    }
    bool OutputBytes(const std::uint8_t* data, std::int32_t length) override { return OutputEscape(data, length, 0); }
    void Delay(std::int32_t) override {}
    void ExpandCommand(std::uint8_t code, std::string_view argument, std::string& expansion) override
    {
        const model::EpsonState state{1, 0, WidthState, HeightState};
        if (!model::ExpandEpsonCommand(code, argument, state, expansion))
            TSimplePrinter::ExpandCommand(code, argument, expansion);
    }
};

}  // namespace

TEST(CommandTable, EveryExampleGivesTheBytesOfTheTable)
{
    testing_support::FakeErrorLibrary errors;
    for (const slipctl::CommandRow& row : slipctl::CommandRows()) {
        SCOPED_TRACE(row.Example);
        const slipctl::TextConversion buffer = slipctl::ConvertText(row.Example);
        ASSERT_TRUE(buffer.Ok) << buffer.Message;
        Sp298Formatter printer;  // a new printer for each: both sizes open
        ASSERT_TRUE(printer.Print(buffer.Bytes.data(), static_cast<std::int32_t>(buffer.Bytes.size())));
        const std::string sent = slipctl::HexBytes(printer.Sent);
        EXPECT_EQ(sent, *row.Bytes != '\0' ? row.Bytes : "nothing");
    }
}

TEST(CommandTable, TheReadmeShowsTheTableSlipctlPrints)
{
    std::ifstream readme(std::string(SP298_SOURCE_DIR) + "/README.md", std::ios::binary);
    ASSERT_TRUE(readme) << "README.md not found";
    std::ostringstream content;
    content << readme.rdbuf();
    const std::string text = content.str();
    const std::string begin = "<!-- the table of `slipctl help commands` -->\n";
    const std::string end = "<!-- end of the table -->\n";
    const std::size_t from = text.find(begin);
    const std::size_t to = text.find(end);
    ASSERT_NE(from, std::string::npos) << "the README's table starts with " << begin;
    ASSERT_NE(to, std::string::npos) << "the README's table ends with " << end;
    ASSERT_LT(from, to);
    EXPECT_EQ(text.substr(from + begin.size(), to - from - begin.size()), slipctl::CommandTableText())
        << "copy the output of `slipctl help commands` into the README between the two markers";
}
