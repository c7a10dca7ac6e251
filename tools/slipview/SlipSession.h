// What the virtual printer makes of the bytes of one connection, as they come: the transcript,
// line by line, and the bytes of each slip, handed over at its end of form or at the end of the
// connection.  Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "tools/slipview/SlipDecoder.h"

namespace slipview {

class SlipSession {
public:
    // Receives the bytes of one slip, to draw it: everything from the previous slip's end of
    // form (or the start) to this one's, after a print mode command that restores the mode in
    // force at its start.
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

    // Bytes received, and slips handed over.
    std::size_t Received() const { return received_; }
    std::size_t Slips() const { return slips_; }

private:
    void Take(const SlipEvent& event);
    void StartSlip(std::uint8_t mode);
    void HandOver();

    std::ostream& transcript_;
    SlipReady slipReady_;
    RequestSeen requestSeen_;
    SlipStream stream_;
    std::string slip_;
    bool slipHasBytes_ = false;
    std::size_t received_ = 0;
    std::size_t slips_ = 0;
    bool ended_ = false;
};

}  // namespace slipview
