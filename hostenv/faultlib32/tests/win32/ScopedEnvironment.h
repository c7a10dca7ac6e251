// An environment variable of this process set for one scope.  Windows tests only.
#pragma once

#include <optional>
#include <string>

namespace faultlib::testing {

// Sets (or, with nullopt, removes) a variable of this process and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace faultlib::testing
