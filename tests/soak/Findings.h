// What a soak run found: problems (printed as they are found, so a run that stops on a hang
// has shown them), the number of checks that held, and the figures for the summary.  Safe to
// use from every party at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace soak {

class Findings {
public:
    explicit Findings(std::FILE* out) : out_(out) {}

    // part: the part's letter ("a" to "d").
    void Problem(const std::string& part, const std::string& text);
    // Counts a check; a failed one is a problem.  Answers held.
    bool Check(bool held, const std::string& part, const std::string& text);
    void Held(std::size_t checks = 1) { checks_ += checks; }
    void Figure(const std::string& part, const std::string& text);

    std::size_t Problems() const { return problems_; }
    std::size_t Checks() const { return checks_; }
    // The figures, then the verdict line.
    void PrintSummary() const;

private:
    std::FILE* out_;
    mutable std::mutex mutex_;
    std::vector<std::string> figures_;
    std::atomic<std::size_t> problems_{0};
    std::atomic<std::size_t> checks_{0};
};

}  // namespace soak
