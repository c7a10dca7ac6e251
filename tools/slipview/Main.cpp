// slipview: the transcript and the picture of a slip from the bytes an SP-298 receives, from a
// file or as a virtual printer (with its live page).
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tools/slipview/CommandLine.h"
#include "tools/slipview/DrawingQueue.h"
#include "tools/slipview/InputReader.h"
#include "tools/slipview/SharedOutputs.h"
#include "tools/slipview/SlipGallery.h"
#include "tools/slipview/SlipPictures.h"
#include "tools/slipview/SlipRenderer.h"
#include "tools/slipview/SlipSession.h"
#include "tools/slipview/StopSignal.h"
#include "tools/slipview/Transcript.h"
#include "tools/slipview/VirtualPrinter.h"
#include "tools/slipview/WebPage.h"

using namespace slipview;

namespace {

// Each slip into the --out folder, named on standard error; failed remembers a picture that
// could not be made.
SlipSession::SlipReady PictureWriter(SlipPictures& pictures, bool& failed)
{
    // The callback keeps references, so pictures and failed must outlive the session that holds
    // it. A failed slip only sets the flag and returns, so the slips after it are still drawn and
    // written.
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

// Decodes one finite input in a single pass: read it whole, write the transcript and the slip
// pictures together, then draw the --png picture. Input that cannot be read, a failed transcript
// and a failed --png picture end the run at once, while trouble with the --out folder waits for
// the last lines to decide the exit code.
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
    // Kept apart from error, which WritePng may fill before this message is printed at the end.
    std::string picturesError;
    bool picturesUnprepared = false;
    bool picturesFailed = false;
    if (!options.OutDir.empty()) {
        pictures = std::make_unique<SlipPictures>(options.OutDir, options.OnPaper);
        picturesUnprepared = !pictures->Prepare(picturesError);
        // Without pictures the code below falls back to the plain transcript, so a bad folder
        // costs neither the transcript nor the --png picture.
        if (picturesUnprepared)
            pictures.reset();
    }
    if (options.Transcript || pictures) {
        // A stream built on a null buffer starts with badbit set, so whatever the session writes
        // to it is dropped without an error reaching the user.
        std::ostream noTranscript(nullptr);
        if (pictures) {
            std::ostream& transcript = options.Transcript ? std::cout : noTranscript;
            SlipSession session(transcript, PictureWriter(*pictures, picturesFailed));
            session.Feed(bytes);
            // End hands over the slip still under way; without it, input that stops in the middle
            // of a slip would leave that slip undrawn.
            session.End();
        } else {
            WriteTranscript(bytes, std::cout);
        }
        if (options.Transcript) {
            // Output can sit in the buffer until exit, so a full disk or a closed pipe may show
            // only after the flush. The stream is tested then, while the exit code can still tell
            // of it.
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
        // A cut picture is a notice and not a failure: it is still written and the exit code stays
        // as it was.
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
    // One bad slip is enough: with three slips and the second failing, the first and third are on
    // disk and the run still ends with kExitPicture.
    if (picturesFailed)
        return kExitPicture;
    return kExitOk;
}

// The slip's local time of day, "2027-01-04 14:30:05".
std::string Now()
{
    // localtime_r fills the caller's own struct, where localtime would share one static result
    // between threads. The text takes 19 characters and its terminator, well inside the 32.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Each slip of the virtual printer drawn once: into the --out folder and onto the --web page.
SlipHandler LiveSlips(const Paper& paper, SlipPictures* pictures, SlipGallery* gallery, SharedNotes& notes,
                      std::atomic<bool>& failed)
{
    // An empty handler tells RunLive that nobody wants pictures, and it then makes no drawing
    // queue.
    if (pictures == nullptr && gallery == nullptr)
        return nullptr;
    // Paper is copied, but notes, failed and the two pointers refer to objects of RunLive, which
    // declares them before the handler and so destroys them after it.
    return [paper, pictures, gallery, &notes, &failed](const FinishedSlip& slip) {
        DrawnSlip drawn;
        std::string error;
        std::string path;
        const bool drew = DrawSlipPng(slip.Bytes, paper, drawn, error);
        if (!drew) {
            notes.Say(slip.Connection + ": slip " + std::to_string(slip.Number) + " not drawn: " + error);
            failed.store(true);
        } else if (pictures != nullptr) {
            if (pictures->Save(drawn, path, error)) {
                notes.Say("slip drawn: " + path + (drawn.Cut ? " (longer than a picture holds: its beginning)" : ""));
            } else {
                notes.Say(error);
                failed.store(true);
                // The page must not name a file that was not written, so a failed save leaves File
                // empty, as it is without --out.
                path.clear();
            }
        }
        // Reached also when drawing failed, so the page still gets the slip's transcript and
        // number.
        if (gallery != nullptr) {
            GallerySlip shown;
            shown.Connection = slip.Connection;
            shown.Number = slip.Number;
            shown.Time = Now();
            shown.File = path;
            shown.Cut = drawn.Cut;
            shown.Transcript = slip.Transcript;
            // The picture is moved out last, after Save has used it and Cut has been read.
            shown.Png = std::move(drawn.Png);
            gallery->Add(std::move(shown));
        }
    };
}

// Sets up the outputs first and only then serves connections, so a folder or web address that
// fails ends the run before a driver can connect.
int RunLive(const Options& options)
{
    // New threads inherit the signal mask, so this has to come before the first thread starts.
    // Otherwise a stop signal could be delivered to a thread that does not wait for it.
    BlockStopSignals();
    SharedNotes notes(std::cerr);
    SharedTranscript transcript(std::cout);
    std::unique_ptr<SlipPictures> pictures;
    if (!options.OutDir.empty()) {
        pictures = std::make_unique<SlipPictures>(options.OutDir, options.OnPaper);
        std::string error;
        if (!pictures->Prepare(error)) {
            notes.Say(error);
            return kExitPicture;
        }
    }
    // Declared before the page, which holds a reference to it, so that the page is destroyed
    // first.
    std::unique_ptr<SlipGallery> gallery;
    std::unique_ptr<WebPage> page;
    if (options.Web) {
        gallery = std::make_unique<SlipGallery>();
        page = std::make_unique<WebPage>(*gallery);
        std::string error;
        if (!page->Start(options.WebAt, error)) {
            notes.Say(error);
            return kExitListen;
        }
        notes.Say("web page on " + page->Where());
    }
    std::atomic<bool> failed{false};
    int code = kExitOk;
    {
        // The inner block bounds the life of the queue: its destructor finishes the waiting slips,
        // and only afterwards is failed read for the exit code.
        SlipHandler draw = LiveSlips(options.OnPaper, pictures.get(), gallery.get(), notes, failed);
        std::unique_ptr<DrawingQueue> drawing;
        if (draw)
            drawing = std::make_unique<DrawingQueue>(std::move(draw));
        // Stays empty when nothing is to be drawn; a connection tests it before handing over a
        // slip.
        SlipHandler slips;
        if (drawing)
            slips = [&drawing](const FinishedSlip& slip) { drawing->Add(slip); };
        const PrinterOutputs outputs{transcript, notes, slips};
        code = options.Listen ? RunListener(options, outputs) : RunPseudoTerminal(options, outputs);
    }  // the slips still waiting are drawn here
    // An error code of the printer itself wins; a failed picture changes the result only of a run
    // that otherwise ended well.
    return code == kExitOk && failed.load() ? kExitPicture : code;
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
