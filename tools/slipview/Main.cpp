// slipview: the transcript and the picture of a slip from the bytes an SP-298 receives, from a
// file or as a virtual printer.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tools/slipview/CommandLine.h"
#include "tools/slipview/InputReader.h"
#include "tools/slipview/SlipPictures.h"
#include "tools/slipview/SlipRenderer.h"
#include "tools/slipview/SlipSession.h"
#include "tools/slipview/Transcript.h"
#include "tools/slipview/VirtualPrinter.h"

using namespace slipview;

namespace {

// Each slip into the --out folder, named on standard error; failed remembers a picture that
// could not be made.
SlipSession::SlipReady PictureWriter(SlipPictures& pictures, bool& failed)
{
    return [&pictures, &failed](std::string_view slip) {
        std::string path;
        std::string error;
        bool cut = false;
        if (!pictures.Write(slip, path, cut, error)) {
            std::cerr << "slipview: " << path << ": " << error << std::endl;
            failed = true;
            return;
        }
        std::cerr << "slipview: slip drawn: " << path
                  << (cut ? " (longer than a picture holds: its beginning)" : "") << std::endl;
    };
}

int RunFile(const Options& options)
{
    std::cerr << StandardInputNotice(options, isatty(STDIN_FILENO) != 0);
    std::string bytes;
    std::string error;
    if (!ReadInput(options.Input, kMaxInputBytes, bytes, error)) {
        std::cerr << "slipview: " << error << "\n";
        return kExitInput;
    }
    // With --out one decoding writes the transcript (with --transcript; else into a stream
    // without a buffer, which keeps nothing) and draws the slips; the folder's problem is told
    // after the picture of --png, as without it.
    std::unique_ptr<SlipPictures> pictures;
    std::string picturesError;
    bool picturesUnprepared = false;
    bool picturesFailed = false;
    if (!options.OutDir.empty()) {
        pictures = std::make_unique<SlipPictures>(options.OutDir, options.OnPaper);
        picturesUnprepared = !pictures->Prepare(picturesError);
        if (picturesUnprepared)
            pictures.reset();
    }
    if (options.Transcript || pictures) {
        std::ostream noTranscript(nullptr);
        if (pictures) {
            std::ostream& transcript = options.Transcript ? std::cout : noTranscript;
            SlipSession session(transcript, PictureWriter(*pictures, picturesFailed));
            session.Feed(bytes);
            session.End();
        } else {
            WriteTranscript(bytes, std::cout);
        }
        if (options.Transcript) {
            std::cout.flush();
            if (!std::cout) {
                std::cerr << "slipview: cannot write the transcript\n";
                return kExitOutput;
            }
        }
    }
    if (!options.PngPath.empty()) {
        RenderResult picture = RenderSlip(bytes, options.OnPaper);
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
    if (picturesUnprepared) {
        std::cerr << "slipview: " << picturesError << "\n";
        return kExitPicture;
    }
    if (picturesFailed)
        return kExitPicture;
    return kExitOk;
}

int RunLive(const Options& options)
{
    std::unique_ptr<SlipPictures> pictures;
    bool failed = false;
    SlipSession::SlipReady slipReady;
    if (!options.OutDir.empty()) {
        pictures = std::make_unique<SlipPictures>(options.OutDir, options.OnPaper);
        std::string error;
        if (!pictures->Prepare(error)) {
            std::cerr << "slipview: " << error << "\n";
            return kExitPicture;
        }
        slipReady = PictureWriter(*pictures, failed);
    }
    const PrinterOutputs outputs{std::cout, std::cerr, slipReady};
    const int code = options.Listen ? RunListener(options, outputs) : RunPseudoTerminal(options, outputs);
    return code == kExitOk && failed ? kExitPicture : code;
}

}  // namespace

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
    return options.Live() ? RunLive(options) : RunFile(options);
}
