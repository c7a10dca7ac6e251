// The transcript and the notes that every connection of the virtual printer writes into at
// once: whole lines, a connection's lines marked where another connection's came between, and
// each connection's lines since its last slip kept for that slip's page.  Platform-free.
#pragma once

#include <cstddef>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace slipview {

// The notes on standard error, one whole line at a time.
class SharedNotes {
public:
    explicit SharedNotes(std::ostream& out) : out_(out) {}
    // Writes "slipview: " text and the line end.
    void Say(const std::string& text);

private:
    std::mutex mutex_;
    std::ostream& out_;
};

// The transcript all connections write into.  Connection 0 (the pseudo-terminal) gets no marks.
class SharedTranscript {
public:
    explicit SharedTranscript(std::ostream& out) : out_(out) {}

    // A line of a connection's transcript (with its line end).  When the line before it was
    // another connection's, a mark line "# connection from PEER (#N) continues" goes first.
    void Line(unsigned connection, const std::string& who, std::string_view line);
    // A mark line of its own: "# " text.
    void Mark(unsigned connection, const std::string& text);
    void Flush();
    // False once the transcript could not be written.
    bool Good();

private:
    std::mutex mutex_;
    std::ostream& out_;
    unsigned last_ = 0;
};

// What one connection's slip session writes: each line into the shared transcript as it ends,
// and into the text of the slip under way.
class ConnectionTranscript : public std::streambuf {
public:
    // The most of a slip's transcript kept for its page; the lines after it are left out there.
    static constexpr std::size_t kMaxSlipText = 64 * 1024;
    // The longest piece of a line held until its end.
    static constexpr std::size_t kMaxLinePiece = 1024 * 1024;

    // who: "connection from 127.0.0.1:5000 (#2)", named in the marks.
    ConnectionTranscript(SharedTranscript& shared, unsigned connection, std::string who);

    // The transcript lines since the last call, for the slip that has just ended.
    std::string TakeSlipText();

protected:
    int overflow(int c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    void Put(std::string_view bytes);

    SharedTranscript& shared_;
    unsigned connection_;
    std::string who_;
    std::string line_;
    std::string slipText_;
    bool slipTextFull_ = false;
};

}  // namespace slipview
