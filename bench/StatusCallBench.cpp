// Cost of GetStatus on an invalid handle, as a ratio to an empty stdcall function in another
// DLL, both measured in the same run: many rounds of many calls, median per call.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "abi/sp298.h"
#include "hostenv/faultlib32/FaultlibControl.h"

namespace {

using StatusFn = void(SP_STDCALL*)(std::int32_t, StatusRecord*);

double MedianNsPerCall(StatusFn call, int rounds, int callsPerRound)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> perCall;
    StatusRecord record{};
    for (int r = 0; r < rounds; ++r) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        for (int i = 0; i < callsPerRound; ++i) {
            record.Size = 8;
            call(99, &record);
        }
        QueryPerformanceCounter(&end);
        perCall.push_back(static_cast<double>(end.QuadPart - start.QuadPart) * 1e9 /
                          static_cast<double>(frequency.QuadPart) / callsPerRound);
    }
    std::sort(perCall.begin(), perCall.end());
    return perCall[perCall.size() / 2];
}

template <class Fn>
Fn Find(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

int main()
{
    HMODULE errors = LoadLibraryA("faultlib32.dll");
    HMODULE empty = LoadLibraryA("benchempty.dll");
    HMODULE driver = LoadLibraryA("sp298.dll");
    if (errors == nullptr || empty == nullptr || driver == nullptr) {
        std::fprintf(stderr, "a library does not load\n");
        return 2;
    }
    auto setRule = Find<faultlib::control::SetRuleFn>(errors, faultlib::control::kSetRule);
    auto setFile = Find<faultlib::control::SetErrorFileFn>(errors, faultlib::control::kSetErrorFile);
    auto baseline = Find<StatusFn>(empty, "EmptyStatus");
    auto status = Find<StatusFn>(driver, "GetStatus");
    if (setRule == nullptr || setFile == nullptr || baseline == nullptr || status == nullptr)
        return 3;
    setFile("");  // no error file: the cost of the driver and the library, not of the disk

    const int rounds = 41, calls = 20000;
    const double base = MedianNsPerCall(baseline, rounds, calls);
    setRule(3654, faultlib::control::kRuleIgnore);
    const double ignored = MedianNsPerCall(status, rounds, calls);
    setRule(3654, faultlib::control::kRuleLog);
    const double logged = MedianNsPerCall(status, rounds, calls);
    std::printf("empty stdcall call in a DLL:              %8.1f ns  (1.0x)\n", base);
    std::printf("GetStatus, invalid handle, 3654 ignored:  %8.1f ns  (%.1fx)\n", ignored, ignored / base);
    std::printf("GetStatus, invalid handle, 3654 logged:   %8.1f ns  (%.1fx)\n", logged, logged / base);
    return 0;
}
