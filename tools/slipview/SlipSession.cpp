// One connection of the virtual printer.  Platform-free.
#include "tools/slipview/SlipSession.h"

#include "tools/slipview/EscPosCommands.h"
#include "tools/slipview/Transcript.h"

namespace slipview {

namespace {

// An end of form and a cut end the slip.
bool EndsSlip(const SlipEvent& event)
{
    if (event.Kind == EventKind::EndOfForm)
        return true;
    if (event.Kind != EventKind::Command || !event.Command)
        return false;
    const Action a = event.Command->Does;
    return a == Action::Cut || a == Action::FullCut || a == Action::PartialCut;
}
}  // namespace

SlipSession::SlipSession(std::ostream& transcript, SlipReady slipReady)
    : transcript_(transcript), slipReady_(std::move(slipReady))
{
}

void SlipSession::StartSlip()
{
    // The modes carry over from slip to slip: the picture starts in the modes in force.
    slip_ = modes_.RestoreCommands();
    slipHasBytes_ = false;
    dropped_ = 0;
}

void SlipSession::HandOver()
{
    ++slips_;
    if (slipReady_)
        slipReady_(slip_);
}

void SlipSession::Take(const SlipEvent& event)
{
    WriteTranscriptLine(event, transcript_);
    if (event.Kind == EventKind::StatusRequest && requestSeen_)
        requestSeen_(event);
    if (slip_.size() + event.Bytes.size() <= kMaxSlipBytes)
        slip_.append(event.Bytes.data(), event.Bytes.size());
    else
        dropped_ += event.Bytes.size();
    // A request leaves nothing on the paper: status polls after the last cut make no slip.
    if (event.Kind != EventKind::StatusRequest)
        slipHasBytes_ = true;
    modes_.Apply(event);
    if (EndsSlip(event)) {
        HandOver();
        StartSlip();
    }
}

void SlipSession::Feed(std::string_view bytes)
{
    if (ended_)
        return;
    received_ += bytes.size();
    stream_.Feed(bytes, [this](const SlipEvent& event) { Take(event); });
    transcript_.flush();
}

void SlipSession::End()
{
    if (ended_)
        return;
    ended_ = true;
    stream_.Finish([this](const SlipEvent& event) { Take(event); });
    transcript_.flush();
    if (slipHasBytes_)
        HandOver();
}

}  // namespace slipview
