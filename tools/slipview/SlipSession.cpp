// One connection of the virtual printer.  Platform-free.
#include "tools/slipview/SlipSession.h"

#include "tools/slipview/EscPosCommands.h"
#include "tools/slipview/Transcript.h"

namespace slipview {

SlipSession::SlipSession(std::ostream& transcript, SlipReady slipReady)
    : transcript_(transcript), slipReady_(std::move(slipReady))
{
}

void SlipSession::StartSlip(std::uint8_t mode)
{
    slip_.clear();
    slipHasBytes_ = false;
    // The print mode carries over from slip to slip: the picture starts in the mode in force.
    if (mode != 0) {
        slip_ += static_cast<char>(kEsc);
        slip_ += static_cast<char>(kPrintMode);
        slip_ += static_cast<char>(mode);
    }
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
    slip_.append(event.Bytes.data(), event.Bytes.size());
    slipHasBytes_ = true;
    if (event.Kind == EventKind::EndOfForm) {
        HandOver();
        StartSlip(event.Mode);  // an end of form changes no mode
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
