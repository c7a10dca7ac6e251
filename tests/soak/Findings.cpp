// Problems, checks and figures of a soak run.
#include "tests/soak/Findings.h"

namespace soak {
namespace {

// Problems after this many are counted, not printed.
constexpr std::size_t kPrintedProblems = 200;

}  // namespace

// The atomic increment gives each problem a number of its own, so those past the limit return
// without taking the lock. Number 200 is printed with the closing notice after it, and 201 is only
// counted; a lower number from another thread can still print after the notice.
void Findings::Problem(const std::string& part, const std::string& text)
{
    const std::size_t number = ++problems_;
    ++checks_;
    if (number > kPrintedProblems)
        return;
    const std::lock_guard<std::mutex> hold(mutex_);
    std::fprintf(out_, "PROBLEM (%s): %s\n", part.c_str(), text.c_str());
    if (number == kPrintedProblems)
        std::fprintf(out_, "(further problems are counted, not shown)\n");
    std::fflush(out_);
}

bool Findings::Check(bool held, const std::string& part, const std::string& text)
{
    // Problem raises checks_ itself, so a check counts once whether it held or not.
    if (held)
        ++checks_;
    else
        Problem(part, text);
    return held;
}

void Findings::Figure(const std::string& part, const std::string& text)
{
    const std::lock_guard<std::mutex> hold(mutex_);
    figures_.push_back("(" + part + ") " + text);
    std::fprintf(out_, "  (%s) %s\n", part.c_str(), text.c_str());
    std::fflush(out_);
}

void Findings::PrintSummary() const
{
    // The lock guards figures_ but not the two counters, so the totals are final only once the
    // parties have ended.
    const std::lock_guard<std::mutex> hold(mutex_);
    std::fprintf(out_, "\nsummary\n");
    for (const std::string& figure : figures_)
        std::fprintf(out_, "  %s\n", figure.c_str());
    if (problems_ == 0)
        std::fprintf(out_, "soak passed: %zu checks held\n", checks_.load());
    else
        std::fprintf(out_, "soak FAILED: %zu problems, %zu checks\n", problems_.load(), checks_.load());
    std::fflush(out_);
}

}  // namespace soak
