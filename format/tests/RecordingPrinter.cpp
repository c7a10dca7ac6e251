// The recording printer and the bracket log of the formatter's tests.
#include "format/tests/RecordingPrinter.h"

#include <stdexcept>

#include "diagnostics/ErrorLibrary.h"
#include <utility>

namespace format_test {

namespace {

std::string Text(const std::uint8_t* data, std::int32_t length)
{
    return {reinterpret_cast<const char*>(data), static_cast<std::size_t>(length)};
}

// Kept outside any object because the error library table holds plain function pointers, which
// cannot carry a BracketLog with them; so only one BracketLog can be in use at a time.
std::vector<std::string>* gBracketEvents = nullptr;
faultlib::VoidFn gEnter = nullptr;
faultlib::VoidFn gLeave = nullptr;

void SP_STDCALL LoggedEnter()
{
    gBracketEvents->push_back("[");
    gEnter();
}

void SP_STDCALL LoggedLeave()
{
    gBracketEvents->push_back("]");
    gLeave();
}

}  // namespace

std::string RecordingPrinter::Printed() const { return PrintedBytes; }

std::string RecordingPrinter::ExpandedCodes() const
{
    std::string codes;
    for (const ExpandCall& call : Expanded)
        codes.push_back(static_cast<char>(call.Code));
    return codes;
}

// Both output operations end here, so calls are numbered from 1 in one sequence whichever channel
// they take, and a ThrowingOutput of 0 matches none. The event is stored before the outcome is
// decided, so failed and throwing calls appear in Events too.
bool RecordingPrinter::Output(std::string event)
{
    const int call = ++OutputCalls;
    Events.push_back(std::move(event));
    if (call == ThrowingOutput)
        throw std::runtime_error("output failed");
    return FailingOutputs.count(call) == 0;
}

bool RecordingPrinter::OutputEscape(const std::uint8_t* data, std::int32_t length, std::int32_t chunkMode)
{
    PrintedBytes += Text(data, length);
    return Output("esc" + std::to_string(chunkMode) + " " + Text(data, length));
}

bool RecordingPrinter::OutputBytes(const std::uint8_t* data, std::int32_t length)
{
    PrintedBytes += Text(data, length);
    return Output("out " + Text(data, length));
}

void RecordingPrinter::Delay(std::int32_t milliseconds) { Events.push_back("delay " + std::to_string(milliseconds)); }

void RecordingPrinter::ExpandCommand(std::uint8_t code, std::string_view argument, std::string& expansion)
{
    // Recorded before the base runs, so a command whose expansion throws there is still listed.
    // The argument is copied because a view does not keep its buffer alive.
    Expanded.push_back({code, std::string(argument)});
    TSimplePrinter::ExpandCommand(code, argument, expansion);
}

void RecordingPrinter::PutChar(std::uint8_t byte, format::tPutCharBuffer& buffer, std::int32_t& count)
{
    for (int i = 0; i < PutCharCopies; ++i)
        TSimplePrinter::PutChar(byte, buffer, count);
}

std::uint8_t RecordingPrinter::TranslateChar(std::uint8_t byte) { return Translate ? Translate(byte) : byte; }

bool PrintText(format::TSimplePrinter& printer, std::string_view text)
{
    return printer.Print(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::int32_t>(text.size()));
}

BracketLog::BracketLog(std::vector<std::string>& events)
{
    Table = diagnostics::ErrorLibraryTable();
    gBracketEvents = &events;
    // The original entries are saved before they are replaced; the other way round LoggedEnter and
    // LoggedLeave would call themselves without end.
    gEnter = Table.EnterProtocolStack;
    gLeave = Table.LeaveProtocolStack;
    Table.EnterProtocolStack = LoggedEnter;
    Table.LeaveProtocolStack = LoggedLeave;
    diagnostics::SetErrorLibrary(&Table);
}

BracketLog::~BracketLog()
{
    // The table goes out of use first, because the logging functions write through gBracketEvents
    // without checking it for null.
    diagnostics::SetErrorLibrary(nullptr);
    gBracketEvents = nullptr;
}

}  // namespace format_test
