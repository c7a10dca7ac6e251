// What the virtual printer makes of the bytes of one connection, as they come: the transcript,
// line by line, and the bytes of each slip, handed over at its end of form or cut (GS V, ESC i,
// ESC m) as soon as it comes, or at the end of the connection.  A slip's bytes are kept up to
// kMaxSlipBytes (far more than the tallest picture shows); beyond, they are written to the
// transcript and change the modes but are not drawn.  Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "tools/slipview/PrintState.h"
#include "tools/slipview/SlipDecoder.h"

namespace slipview {

// The most bytes of one slip kept for its picture.
constexpr std::size_t kMaxSlipBytes = 16u << 20;

class SlipSession {
public:
    // Receives the bytes of one slip, to draw it: everything from the previous slip's end of
    // form or cut (or the start) to this one's, after the commands that restore the modes in
    // force at its start (nothing when they are those of a printer just reset; ESC ! n alone
    // when only the print mode differs).
    using SlipReady = std::function<void(std::string_view slip)>;
    // Told of each status request (a StatusRequest event) after its transcript line, to answer it.
    using RequestSeen = std::function<void(const SlipEvent& request)>;

    SlipSession(std::ostream& transcript, SlipReady slipReady);

    // The transcript lines of every event these bytes decide, written and flushed; a slip ends
    // at each end of form.
    void Feed(std::string_view bytes);
    // The connection ended: the events still held, and the last slip when anything of it came.
    // Nothing more is taken after it.
    void End();

    void OnRequest(RequestSeen requestSeen) { requestSeen_ = std::move(requestSeen); }

    // Bytes received, slips handed over, and bytes of the slip under way not kept.
    std::size_t Received() const { return received_; }
    std::size_t Slips() const { return slips_; }
    std::size_t Dropped() const { return dropped_; }

private:
    void Take(const SlipEvent& event);
    void StartSlip();
    void HandOver();

    std::ostream& transcript_;
    SlipReady slipReady_;
    RequestSeen requestSeen_;
    SlipStream stream_;
    PrintState modes_;
    std::string slip_;
    bool slipHasBytes_ = false;
    std::size_t received_ = 0;
    std::size_t slips_ = 0;
    std::size_t dropped_ = 0;
    bool ended_ = false;
};

}  // namespace slipview
