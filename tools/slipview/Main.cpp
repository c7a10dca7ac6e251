// slipview: the transcript and the picture of a slip from the bytes an SP-298 receives.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tools/slipview/CommandLine.h"
#include "tools/slipview/InputReader.h"
#include "tools/slipview/SlipRenderer.h"
#include "tools/slipview/Transcript.h"

using namespace slipview;

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    std::string error;
    if (!ParseCommandLine(args, options, error)) {
        std::cerr << "slipview: " << error << "\n" << UsageText();
        return kExitUsage;
    }
    if (options.Help) {
        std::cout << UsageText();
        return kExitOk;
    }
    std::cerr << StandardInputNotice(options, isatty(STDIN_FILENO) != 0);
    std::string bytes;
    if (!ReadInput(options.Input, kMaxInputBytes, bytes, error)) {
        std::cerr << "slipview: " << error << "\n";
        return kExitInput;
    }
    if (options.Transcript) {
        WriteTranscript(bytes, std::cout);
        std::cout.flush();
        if (!std::cout) {
            std::cerr << "slipview: cannot write the transcript\n";
            return kExitOutput;
        }
    }
    if (!options.PngPath.empty()) {
        RenderResult picture = RenderSlip(bytes);
        if (!picture.Picture) {
            std::cerr << "slipview: " << picture.Error << "\n";
            return kExitPicture;
        }
        if (picture.Cut)
            std::cerr << "slipview: the slip is longer than " << kMaxPictureHeight
                      << " pixels; the picture shows its beginning\n";
        if (!WritePng(picture.Picture.get(), options.PngPath, error)) {
            std::cerr << "slipview: " << error << "\n";
            return kExitPicture;
        }
    }
    return kExitOk;
}
