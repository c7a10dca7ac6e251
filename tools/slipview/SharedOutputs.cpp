// The virtual printer's shared transcript and notes.
#include "tools/slipview/SharedOutputs.h"

namespace slipview {

void SharedNotes::Say(const std::string& text)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // std::endl flushes under the lock, so a note is out before another thread's can start.
    out_ << "slipview: " << text << std::endl;
}

void SharedTranscript::Line(unsigned connection, const std::string& who, std::string_view line)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // last_ starts at 0, so a numbered connection's first line also gets this mark unless Mark
    // named that connection just before.
    if (connection != 0 && last_ != connection)
        out_ << "# " << who << " continues\n";
    last_ = connection;
    out_.write(line.data(), static_cast<std::streamsize>(line.size()));
}

void SharedTranscript::Mark(unsigned connection, const std::string& text)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    out_ << "# " << text << '\n';
    out_.flush();
    // Counts the mark as this connection's own output, so its next line needs no "continues".
    last_ = connection;
}

void SharedTranscript::Flush()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    out_.flush();
}

bool SharedTranscript::Good()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<bool>(out_);
}

ConnectionTranscript::ConnectionTranscript(SharedTranscript& shared, unsigned connection, std::string who)
    : shared_(shared), connection_(connection), who_(std::move(who))
{
}

std::string ConnectionTranscript::TakeSlipText()
{
    std::string text;
    // The swap also empties slipText_ for the next slip; an unfinished line stays in line_ and
    // counts towards that one.
    text.swap(slipText_);
    if (slipTextFull_)
        text += "...\n";
    slipTextFull_ = false;
    return text;
}

// Holds the unfinished tail in line_ between calls: "ab\ncd" passes on "ab\n" and keeps "cd".
// line_ and slipText_ have no lock, so only one thread at a time may write here.
void ConnectionTranscript::Put(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::size_t take = end == std::string_view::npos ? bytes.size() : end + 1;
        line_.append(bytes.data(), take);
        bytes.remove_prefix(take);
        if (line_.back() != '\n') {
            // A line without end so long (one text run that never ends) goes out in pieces.
            if (line_.size() >= kMaxLinePiece) {
                shared_.Line(connection_, who_, line_);
                slipTextFull_ = true;
                line_.clear();
            }
            break;
        }
        shared_.Line(connection_, who_, line_);
        // Once one line does not fit, shorter later ones stay out too, so the kept text has no
        // gaps: at 65530 bytes a 10-byte line would pass 65536 and closes it.
        if (!slipTextFull_ && slipText_.size() + line_.size() <= kMaxSlipText)
            slipText_ += line_;
        else
            slipTextFull_ = true;
        line_.clear();
    }
}

int ConnectionTranscript::overflow(int c)
{
    if (c != traits_type::eof()) {
        const char byte = static_cast<char>(c);
        Put(std::string_view(&byte, 1));
    }
    // not_eof keeps a call with eof from being reported as a failure.
    return traits_type::not_eof(c);
}

std::streamsize ConnectionTranscript::xsputn(const char* s, std::streamsize n)
{
    Put(std::string_view(s, static_cast<std::size_t>(n)));
    return n;
}

int ConnectionTranscript::sync()
{
    // Flushes only what was passed on; an unfinished line_ stays held.
    shared_.Flush();
    return 0;
}

}  // namespace slipview
