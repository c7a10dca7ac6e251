// What the process says to the debugger (OutputDebugStringA), seen as a debugger sees it: the
// system raises each text as DBG_PRINTEXCEPTION_C, which a vectored handler watches first.
// Windows tests only; header-only.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

// Collects the debugger texts of every thread of the process while it lives; one at a time.
class CapturedDebugOutput {
public:
    CapturedDebugOutput() : handler_(AddVectoredExceptionHandler(1, &Watch))
    {
        const Held hold;
        Seen().Texts.clear();
    }
    ~CapturedDebugOutput() { RemoveVectoredExceptionHandler(handler_); }
    CapturedDebugOutput(const CapturedDebugOutput&) = delete;
    CapturedDebugOutput& operator=(const CapturedDebugOutput&) = delete;

    bool Ready() const { return handler_ != nullptr; }
    // The texts so far, each as given (with its line end).
    std::vector<std::string> Texts() const
    {
        const Held hold;
        return Seen().Texts;
    }
    // The texts so far that start with prefix.
    std::vector<std::string> TextsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& text : Texts())
            if (text.compare(0, prefix.size(), prefix) == 0)
                found.push_back(text);
        return found;
    }

private:
    struct Store {
        Store() { InitializeCriticalSection(&Lock); }
        ~Store() { DeleteCriticalSection(&Lock); }
        CRITICAL_SECTION Lock;
        std::vector<std::string> Texts;
    };
    // Holds the store's lock for one scope.
    class Held {
    public:
        Held() { EnterCriticalSection(&Seen().Lock); }
        ~Held() { LeaveCriticalSection(&Seen().Lock); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
    };
    static Store& Seen()
    {
        static Store store;
        return store;
    }
    static LONG CALLBACK Watch(EXCEPTION_POINTERS* pointers)
    {
        const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
        if (record.ExceptionCode == DBG_PRINTEXCEPTION_C && record.NumberParameters >= 2 &&
            record.ExceptionInformation[1] != 0) {
            const auto* text = reinterpret_cast<const char*>(record.ExceptionInformation[1]);
            const auto length = static_cast<std::size_t>(record.ExceptionInformation[0]);
            const Held hold;
            Seen().Texts.emplace_back(text, length > 0 ? length - 1 : 0);
        }
        return EXCEPTION_CONTINUE_SEARCH;
    }

    void* handler_;
};

}  // namespace testing_support
