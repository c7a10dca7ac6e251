// The ports' starting state from one line of text, the environment variable CAPTURE_STATE, so
// that a host started as a process of its own (which cannot reach the control exports) meets a
// printer that is not ready, keeps output pending, has stopped or fails its writes:
//
//   PORT:KEY=VALUE[,KEY=VALUE...][;PORT:KEY=VALUE...]     for example  0:pending=120,stopped=1
//
//   ready=0|1        ReadyForOutput's answer
//   pending=N        OutputBufferCount's answer (until OutputBufferClear)
//   pendingreads=N   pending for the next N OutputBufferCount calls only (N >= 1), then 0: the
//                    output drained
//   stopped=0|1      OutputTimeoutHappened's answer
//   fail=N           the next N writes fail (-1: every write)
//   open=N           a negative answer for every open of the port
//
// PORT is 0 to 255, values are decimal integers (an optional '-'), blanks around the parts are
// allowed.  A text with any mistake changes nothing: the mistake is answered instead.
#pragma once

#include <string>
#include <string_view>

#include "hostenv/ports/capture/core/CaptureCore.h"

namespace capture {

constexpr const char* kStateVariable = "CAPTURE_STATE";

// Sets the settings the text names on core's ports.  False, with nothing changed and error
// saying what is wrong and where, when the text does not follow the notation above.
bool ApplyStateSetting(std::string_view text, CaptureCore& core, std::string& error);

}  // namespace capture
