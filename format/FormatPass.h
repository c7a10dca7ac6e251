// One pass of the formatter over a print buffer: the grammar of text and commands, the width
// and height states, and the collection of output into chunks.
//
// Grammar: ESC opens a command and the next byte is its code.  A code below 0x50 is carried
// out at once and the byte after it is text again.  A code from 0x50 up takes every following
// byte up to the next ESC as its argument, untranslated; that ESC carries the command out and
// the byte after it is consumed without effect, unless the command was a 'W' with a non-zero
// pause, which ends the pass at that ESC (the next pass reads it as a new command).  A command
// left incomplete at the end of the buffer is dropped.  Every pass ends with the end-of-pass
// code.
//
// The text between two commands is handled as one run: its end searched for and its bytes
// translated through the printer's table in one scan (TextScan.h), appended to the open chunk
// in one piece, with the size states and the chunk mode looked at once per run.  For a
// printer whose per-byte operations must be called per byte (PerByteOperations, or a PutChar
// that does not write each byte as it is), the run is handled byte by byte through them
// instead, with the same result.
#pragma once

#include <cstdint>
#include <string_view>

#include "format/FormatterRoom.h"
#include "format/PrintBuffers.h"
#include "format/SimplePrinter.h"
#include "format/TextScan.h"

namespace format {

class tFormatPass {
public:
    // data must hold size bytes (size >= 0).
    tFormatPass(TSimplePrinter& printer, const std::uint8_t* data, std::int32_t size, tPrintBuffers& queue,
                tPassRoom& room);
    tFormatPass(const tFormatPass&) = delete;
    tFormatPass& operator=(const tFormatPass&) = delete;

    // Parses from position, appending the pass's chunks to the queue; position comes back where
    // the pass stopped (size when the buffer is used up) and pause holds the pause of the 'W'
    // that ended the pass, or 0.  Runs once per object.
    void Run(std::int32_t& position, std::int32_t& pause);

private:
    void BeforeText(bool lineEnd);
    // Appends the text from from on through the table, up to the next ESC, which it answers
    // (null: none before end).
    const std::uint8_t* TextRun(const std::uint8_t* from, const std::uint8_t* end);
    // Appends the text of [from, end) up to an ESC, and answers where it stopped.
    const std::uint8_t* AppendText(const std::uint8_t* from, const std::uint8_t* end);
    void TextByteByByte(const std::uint8_t* text, std::int32_t length);
    void CommandCode(std::uint8_t code);
    void ExecuteCommand();
    void AppendThroughPutChar(std::uint8_t byte);
    void CloseChunk() { Queue.CloseChunk(Printer.ChunkMode); }
    void SelectTranslation();

    TSimplePrinter& Printer;
    const std::uint8_t* Data;
    std::int32_t Size;
    tPrintBuffers& Queue;
    tOutputAccumulator& Output;
    tPassRoom& Room;
    const tTranslation* Table = nullptr;   // null: TranslateChar is called per byte
    std::uint8_t TableSet = 0;             // the ActiveCharSet Table was taken for
    tScanFunction Scan = nullptr;          // Table's text scan
    bool PutCharPerByte = false;
    bool EscapeOutput = false;
    std::uint8_t Code = 0;
    std::string_view Argument;   // the current command's argument, a part of the buffer
    std::int32_t Pause = 0;
};

}  // namespace format
