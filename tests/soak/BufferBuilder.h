// Builds a print buffer piece by piece together with what an SP-298 printer of sp298.dll sends
// to its port for it: the writes of each pass, so that a host can check the captured bytes to
// the byte, and predict which of them a failing port refuses.
//
// The prediction follows the driver's documented behaviour, independently of its code:
// - command output goes through PrintEscapeSeq when the port driver has it (each run of
//   command bytes one write, each run of text one write, an executed command that prints
//   nothing still ends the text run before it); without it a pass is one Print write;
// - text is translated from code page 1251 to 866 (character set 0 on the code page);
// - ESC '1' sets normal size and sends the header ESC ! base; ESC '2' to '5' are skipped when
//   the height or width is already so, a line end turns a doubled size into "open";
// - ESC 'P' n feeds with ESC d n, at most 255 lines, nothing for a negative n;
// - ESC 'W' with a non-zero pause ends a pass at its closing ESC.
// A buffer should begin with Initialize, so that it does not depend on the sizes the buffer
// before it left.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace soak {

// The settings of one printer that change its bytes.
struct PrinterProfile {
    std::uint8_t PrintModeBase = 1;   // parameter 2
    std::uint8_t FormFeedOption = 0;  // parameter 9
    bool EscapeOutput = true;         // the port driver has PrintEscapeSeq
};

// A print buffer and the port writes it makes, pass by pass (empty writes never happen).
struct ExpectedPrint {
    std::string Input;
    std::vector<std::vector<std::string>> Passes;

    std::string Bytes() const;  // every write, in order
    int Writes() const;
};

// What OpenDrawer sends: the drawer pulse on pin 0.
std::string DrawerPulse();

class BufferBuilder {
public:
    explicit BufferBuilder(const PrinterProfile& profile);

    BufferBuilder& Initialize();                      // ESC '1'
    BufferBuilder& Text(std::string_view bytes);      // no ESC in it
    BufferBuilder& DoubleWidth(bool on);              // ESC '5' / ESC '4'
    BufferBuilder& DoubleHeight(bool on);             // ESC '3' / ESC '2'
    BufferBuilder& Feed(int lines);                   // ESC 'P' n ESC: ESC d n, n at most 255
    BufferBuilder& Drawer();                          // ESC '<'
    BufferBuilder& Bell();                            // ESC ':'
    BufferBuilder& FormFeed();                        // ESC '9'
    BufferBuilder& HexBytes(std::string_view bytes);  // ESC 'T' "hh hh" ESC
    BufferBuilder& NoOutput();                        // ESC '=': executed, prints nothing
    BufferBuilder& Split(int pauseMs);                // ESC 'W' pause ESC ESC, pause not 0

    ExpectedPrint Finish();

private:
    // The byte the printer receives for a text byte of code page 1251; 0: dropped.
    static std::uint8_t Translate(std::uint8_t byte);

    void Command(std::uint8_t code, std::string_view argument, const std::string& expansion);
    void Emit(int mode, const std::string& bytes);
    void EndPass();
    std::string PrintMode() const;

    PrinterProfile profile_;
    std::string input_;
    std::vector<std::vector<std::string>> passes_;
    std::vector<std::string> chunks_;  // of the pass being built
    int mode_ = 0;                     // 0 text, 1 command output
    int width_ = 0;                    // 2 normal, 1 double, 0 open
    int height_ = 0;
};

}  // namespace soak
