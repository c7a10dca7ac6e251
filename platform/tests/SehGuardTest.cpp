// Tests of the structured-exception guard (platform/SehGuard.h) under Windows or Wine.
#include "platform/SehGuard.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

// Makes guarded calls that return, raise, fault or throw, and checks both the guard's answer and
// what it leaves behind. A normal return must answer true; a structured exception must answer
// false and put its code, flags, address and parameters in the SehRecord. Records are often filled
// with a byte pattern first, so that a field left unwritten, or written without need, shows. Other
// tests compare fs:[0], the stack pointer and the saved registers around a call, since a guard
// that disturbs them breaks its caller later. The inline assembly ties the file to 32-bit x86.
extern "C" int SehTestMarkedCall(void (*fn)(void*), void* ctx, EXCEPTION_RECORD* out, std::uint32_t seen[4]);

namespace {

using platform::RunSehGuarded;
using platform::SehGuarded;
using platform::SehRecord;

constexpr std::uint32_t kAccessViolation = 0xC0000005u;
constexpr std::uint32_t kDriverCode = 0xE0535032u;
constexpr std::uint32_t kTestCode = 0xE0001234u;
constexpr std::uint32_t kNoncontinuable = EXCEPTION_NONCONTINUABLE;

// The head of the thread's exception registration chain (fs:[0]).
void* HandlerChain()
{
    void* head;
    // The volatile makes each call read fs:[0] anew; if the compiler could reuse an earlier
    // answer, the comparisons before and after a guarded call would prove nothing.
    __asm__ volatile("mov %%fs:0, %0" : "=r"(head));
    return head;
}

// Gives every field a known value before a call: with 0xFF a 32-bit field reads 0xFFFFFFFF. The
// memset covers any padding too, which SameBytes relies on because it compares raw memory.
SehRecord FilledRecord(int pattern)
{
    SehRecord record;
    std::memset(&record, pattern, sizeof record);
    return record;
}

bool SameBytes(const SehRecord& a, const SehRecord& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A page that faults on every access, released on every path.
class NoAccessPage {
public:
    // VirtualAlloc answers null on failure and the constructor does not report it, so a test
    // checks Address() before using the page.
    NoAccessPage() : address_(VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS)) {}
    ~NoAccessPage()
    {
        // MEM_RELEASE requires a size of 0 and frees the whole reservation, given the address
        // VirtualAlloc returned.
        if (address_ != nullptr)
            VirtualFree(address_, 0, MEM_RELEASE);
    }
    NoAccessPage(const NoAccessPage&) = delete;
    NoAccessPage& operator=(const NoAccessPage&) = delete;
    std::uintptr_t Address() const { return reinterpret_cast<std::uintptr_t>(address_); }

private:
    void* address_;
};

// A library loaded for the length of one test.
class LoadedLibrary {
public:
    // A failed load leaves module_ null; the test asserts on Module() before it looks anything up.
    explicit LoadedLibrary(const char* name) : module_(LoadLibraryA(name)) {}
    ~LoadedLibrary()
    {
        if (module_ != nullptr)
            FreeLibrary(module_);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    HMODULE Module() const { return module_; }
    template <class Fn>
    Fn Find(const char* name) const
    {
        // The step through void* avoids the compiler's warning about a cast between unlike
        // function types. The pointer is null when the library exports no such name, and is valid
        // only while the library stays loaded, so the LoadedLibrary must outlive its use.
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

private:
    HMODULE module_;
};

// ---------------------------------------------------------------------------------------------
// Normal return

TEST(SehGuard, NormalReturnAnswersTrueAndLeavesRecordUntouched)
{
    // Two patterns are needed: a guard that cleared the record would go unnoticed over 0x00, and
    // one that filled it with ones would go unnoticed over 0xFF.
    for (int pattern : {0x00, 0xFF}) {
        SehRecord record = FilledRecord(pattern);
        const SehRecord before = record;
        int calls = 0;
        EXPECT_TRUE(RunSehGuarded([](void* ctx) { ++*static_cast<int*>(ctx); }, &calls, &record));
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(SameBytes(record, before)) << "pattern " << pattern;
    }
}

TEST(SehGuard, NullFunctionRunsNothing)
{
    SehRecord record = FilledRecord(0xFF);
    const SehRecord before = record;
    EXPECT_TRUE(RunSehGuarded(nullptr, nullptr, &record));
    EXPECT_TRUE(SameBytes(record, before));
}

// ---------------------------------------------------------------------------------------------
// RaiseException: code, flags and parameters come back exactly

struct RaiseCase {
    const char* Name;
    std::uint32_t Code;
    std::uint32_t Flags;
    std::vector<ULONG_PTR> Parameters;
};

// Answers values that differ from each other in every byte, so a swapped or shifted parameter
// shows: 0xA0000000, 0xA1010101, 0xA2020202 and so on. The fifteenth is 0xAE0E0E0E, still within
// 32 bits.
std::vector<ULONG_PTR> Counting(std::size_t count)
{
    std::vector<ULONG_PTR> values;
    for (std::size_t i = 0; i < count; ++i)
        values.push_back(0xA0000000u + i * 0x01010101u);
    return values;
}

const std::vector<RaiseCase>& RaiseCases()
{
    // Static, so the rows outlive the call: tests hand their addresses to RaiseRow through the
    // context pointer.
    static const std::vector<RaiseCase> cases = {
        {"no parameters", kTestCode, 0, {}},
        {"one parameter", 0x20000001u, 0, {0x12345678u}},
        {"driver exception, noncontinuable", kDriverCode, kNoncontinuable, {0x00401000u, 0x00AB0000u}},
        {"noncontinuable, no parameters", kTestCode, kNoncontinuable, {}},
        {"all 15 parameters (the whole system record)", 0xE7FFFFFFu, kNoncontinuable, Counting(15)},
    };
    return cases;
}

void ExpectRaised(const RaiseCase& row, const SehRecord& got)
{
    EXPECT_EQ(got.Code, row.Code) << row.Name;
    EXPECT_EQ(got.Flags, row.Flags) << row.Name;
    // RaiseException sets the address itself, to a place the test cannot predict, so the check is
    // just that one was recorded.
    EXPECT_NE(got.Address, 0u) << row.Name;
    // A failed ASSERT leaves this helper, not the calling test, which goes on with its next row.
    ASSERT_EQ(got.ParameterCount, row.Parameters.size()) << row.Name;
    // Covers every slot, not just those in use: with one parameter, slot 0 must be 0x12345678 and
    // the rest 0, even when the record started as 0xFF bytes.
    for (std::size_t i = 0; i < platform::kSehMaxParameters; ++i) {
        const std::uintptr_t want = i < row.Parameters.size() ? row.Parameters[i] : 0;
        EXPECT_EQ(got.Parameters[i], want) << row.Name << ", parameter " << i;
    }
}

void RaiseRow(void* ctx)
{
    const auto& row = *static_cast<const RaiseCase*>(ctx);
    RaiseException(row.Code, row.Flags, static_cast<DWORD>(row.Parameters.size()),
                   row.Parameters.empty() ? nullptr : row.Parameters.data());
}

TEST(SehGuard, RaiseExceptionIsCaughtWithItsRecord)
{
    for (const RaiseCase& row : RaiseCases()) {
        for (int pattern : {0x00, 0xFF}) {
            SehRecord record = FilledRecord(pattern);
            EXPECT_FALSE(RunSehGuarded(&RaiseRow, const_cast<RaiseCase*>(&row), &record)) << row.Name;
            ExpectRaised(row, record);
        }
    }
}

TEST(SehGuard, NullRecordStillReportsTheException)
{
    // With nowhere to store the details, the false answer is all the caller learns. Row 2 is the
    // noncontinuable driver exception.
    EXPECT_FALSE(RunSehGuarded(&RaiseRow, const_cast<RaiseCase*>(&RaiseCases()[2]), nullptr));
}

// ---------------------------------------------------------------------------------------------
// Access violations

struct FaultCase {
    const char* Name;
    bool Write;
    bool NullAddress;  // otherwise the no-access page
};

struct FaultRequest {
    bool Write;
    // Volatile, so that the compiler cannot see a constant null address in Touch and put a trap in
    // place of the access, which would raise a different code.
    volatile std::uintptr_t Address;
};

void Touch(void* ctx)
{
    auto& request = *static_cast<FaultRequest*>(ctx);
    // The volatile target keeps the read in Touch from being dropped, as its value is not used.
    auto* p = reinterpret_cast<volatile std::uint32_t*>(request.Address);
    if (request.Write)
        *p = 1;
    else
        (void)*p;
}

TEST(SehGuard, AccessViolationIsCaughtWithKindAndAddress)
{
    const FaultCase cases[] = {
        {"read of a no-access page", false, false},
        {"write to a no-access page", true, false},
        {"read through a null pointer", false, true},
        {"write through a null pointer", true, true},
    };
    NoAccessPage page;
    ASSERT_NE(page.Address(), 0u);
    for (const FaultCase& row : cases) {
        // The offset of 8 keeps the expected address apart from the start of the page, so a record
        // that held just the page's base would fail.
        FaultRequest request{row.Write, row.NullAddress ? 0u : page.Address() + 8};
        SehRecord record = FilledRecord(0xFF);
        EXPECT_FALSE(RunSehGuarded(&Touch, &request, &record)) << row.Name;
        EXPECT_EQ(record.Code, kAccessViolation) << row.Name;
        ASSERT_EQ(record.ParameterCount, 2u) << row.Name;
        // For an access violation Windows puts the kind of access in parameter 0 (0 for a read, 1
        // for a write) and the address touched in parameter 1.
        EXPECT_EQ(record.Parameters[0], row.Write ? 1u : 0u) << row.Name;
        EXPECT_EQ(record.Parameters[1], request.Address) << row.Name;
        // The first slot past the count must have been cleared, since the record began as 0xFF
        // bytes.
        EXPECT_EQ(record.Parameters[2], 0u) << row.Name;
    }
}

// ---------------------------------------------------------------------------------------------
// The caller's registers and the thread's handler chain survive

void ClobberAndFault(void* ctx)
{
    // ebx, esi and edi hold foreign values at the moment of the fault, as in a foreign library.
    __asm__ volatile("mov $0x11111111, %%ebx\n\t"
                     "mov $0x22222222, %%esi\n\t"
                     "mov $0x33333333, %%edi\n\t"
                     "movl $0, (%0)"
                     :
                     : "a"(static_cast<FaultRequest*>(ctx)->Address)
                     : "ebx", "esi", "edi", "memory");
}

// The clobber list makes the compiler save ebx, esi and edi on entry and restore them on return,
// so this way out gives them back by itself. In ClobberAndFault the same restoring code is skipped
// by the fault, and the guard has to bring the caller's values back.
void ClobberAndReturn(void*)
{
    __asm__ volatile("mov $0x11111111, %%ebx\n\t"
                     "mov $0x22222222, %%esi\n\t"
                     "mov $0x33333333, %%edi"
                     :
                     :
                     : "ebx", "esi", "edi");
}

TEST(SehGuard, CallerRegistersAreRestoredOnBothWaysOut)
{
    const std::uint32_t markers[4] = {0x0B0B0B0Bu, 0x05E505E5u, 0x0D1D0D1Du, 0x0EB00EB0u};
    const char* names[4] = {"ebx", "esi", "edi", "ebp"};
    // Address 0 makes the store in ClobberAndFault fault; ClobberAndReturn ignores its context.
    FaultRequest request{true, 0};
    struct {
        const char* Name;
        void (*Fn)(void*);
        int Expected;
    } cases[] = {{"normal return", &ClobberAndReturn, 0}, {"fault", &ClobberAndFault, 1}};
    for (const auto& row : cases) {
        // Zero matches none of the markers, so a register value that was not stored fails too.
        std::uint32_t seen[4] = {};
        EXCEPTION_RECORD record{};
        EXPECT_EQ(SehTestMarkedCall(row.Fn, &request, &record, seen), row.Expected) << row.Name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(seen[i], markers[i]) << row.Name << ": " << names[i];
    }
}

struct LoopState {
    unsigned Iteration = 0;
    void* InnerChain = nullptr;
    bool InnerChainMoved = false;
};

void LoopBody(void* ctx)
{
    auto& state = *static_cast<LoopState*>(ctx);
    void* chain = HandlerChain();
    // The first call records where the chain head lies while the guard is active; later calls are
    // compared with it.
    if (state.InnerChain == nullptr)
        state.InnerChain = chain;
    else if (chain != state.InnerChain)
        state.InnerChainMoved = true;
    // Of every four calls the first and third return, the second raises a continuable exception
    // and the fourth a noncontinuable one. 100000 calls therefore give 50000 exceptions, the
    // kCalls / 2 expected by the test.
    if (++state.Iteration % 2 == 0)
        RaiseException(kTestCode, state.Iteration % 4 == 0 ? kNoncontinuable : 0, 0, nullptr);
}

TEST(SehGuard, HundredThousandCallsLeaveStackAndChainWhereTheyWere)
{
    constexpr unsigned kCalls = 100000;
    void* const chainBefore = HandlerChain();
    LoopState state;
    std::uintptr_t firstStack = 0;
    unsigned stackMoved = 0;
    unsigned chainMoved = 0;
    unsigned caught = 0;
    for (unsigned i = 0; i < kCalls; ++i) {
        SehRecord record;
        if (!RunSehGuarded(&LoopBody, &state, &record) && record.Code == kTestCode)
            ++caught;
        std::uintptr_t stack;
        // Read at the same point of each pass, so the values must agree. Even 4 bytes left behind
        // by each call would add up to 400000 bytes over the loop.
        __asm__ volatile("mov %%esp, %0" : "=r"(stack));
        if (i == 0)
            firstStack = stack;
        else if (stack != firstStack)
            ++stackMoved;
        if (HandlerChain() != chainBefore)
            ++chainMoved;
    }
    EXPECT_EQ(caught, kCalls / 2);
    EXPECT_EQ(stackMoved, 0u);
    EXPECT_EQ(chainMoved, 0u);
    // Each pass calls from the same place in the same frame, so a record linked on the stack
    // should land at the same address each time.
    EXPECT_FALSE(state.InnerChainMoved) << "the guard's record sits at a different place between calls";
    EXPECT_NE(state.InnerChain, chainBefore) << "the guard links its own record";
}

// ---------------------------------------------------------------------------------------------
// Nesting and depth

TEST(SehGuard, InnerGuardCatchesFirstAndOuterSeesTheNextException)
{
    SehRecord outer = FilledRecord(0);
    SehRecord inner = FilledRecord(0);
    // Starts as the opposite of the expected answer, so the check fails if the inner guard's
    // result is not assigned.
    bool innerResult = true;
    bool continuedAfterInner = false;
    const bool outerResult = SehGuarded(
        [&] {
            innerResult = SehGuarded([] { RaiseException(kTestCode, 0, 0, nullptr); }, &inner);
            continuedAfterInner = true;
            // The parameter tells this exception from the first one, which has none.
            const ULONG_PTR second[] = {2};
            RaiseException(kDriverCode, kNoncontinuable, 1, second);
        },
        &outer);
    EXPECT_FALSE(innerResult);
    EXPECT_EQ(inner.Code, kTestCode);
    EXPECT_TRUE(continuedAfterInner);
    EXPECT_FALSE(outerResult);
    EXPECT_EQ(outer.Code, kDriverCode);
    EXPECT_EQ(outer.Flags, kNoncontinuable);
    ASSERT_EQ(outer.ParameterCount, 1u);
    EXPECT_EQ(outer.Parameters[0], 2u);
}

TEST(SehGuard, InnerGuardThatReturnsNormallyLeavesOuterArmed)
{
    SehRecord outer = FilledRecord(0);
    bool innerResult = false;
    const bool outerResult = SehGuarded(
        [&] {
            // On its way out the inner guard must put the outer guard's record back at the head of
            // the chain; otherwise the raise that follows would not reach the outer guard.
            innerResult = SehGuarded([] {}, nullptr);
            RaiseException(kTestCode, 0, 0, nullptr);
        },
        &outer);
    EXPECT_TRUE(innerResult);
    EXPECT_FALSE(outerResult);
    EXPECT_EQ(outer.Code, kTestCode);
}

struct DeepState {
    // Counts down as Descend goes deeper: -1 means it did not run, 0 that it reached the bottom.
    int Deepest = -1;
};

// Adding the volatile value after the recursive call, together with noinline, keeps the compiler
// from turning the recursion into a loop. A depth of 2000 thus puts 2001 real frames between the
// guard and the exception.
__attribute__((noinline)) int Descend(DeepState& state, int depth)
{
    volatile int here = depth;
    state.Deepest = depth;
    if (depth == 0) {
        RaiseException(kTestCode, kNoncontinuable, 0, nullptr);
        return 0;
    }
    return Descend(state, depth - 1) + here;
}

TEST(SehGuard, ExceptionDeepInACallChainIsCaught)
{
    void* const chainBefore = HandlerChain();
    DeepState state;
    SehRecord record = FilledRecord(0);
    EXPECT_FALSE(SehGuarded([&] { Descend(state, 2000); }, &record));
    EXPECT_EQ(state.Deepest, 0);
    EXPECT_EQ(record.Code, kTestCode);
    EXPECT_EQ(HandlerChain(), chainBefore);
    // The thread goes on guarding as before.
    EXPECT_FALSE(SehGuarded([] { RaiseException(kDriverCode, 0, 0, nullptr); }, &record));
    EXPECT_EQ(record.Code, kDriverCode);
}

// ---------------------------------------------------------------------------------------------
// C++ exceptions and the lambda form

struct Marker {
    int Value;
    const Marker* Origin;
};

TEST(SehGuard, CppExceptionPassesThroughLambdaFormUnchanged)
{
    void* const chainBefore = HandlerChain();
    SehRecord record = FilledRecord(0xFF);
    const SehRecord before = record;
    try {
        // A C++ exception is not to be reported as a structured one: it must reach the catch
        // below, leave the record as it was and still unlink the guard.
        SehGuarded([] { throw std::runtime_error("from inside the guard"); }, &record);
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "from inside the guard");
    }
    EXPECT_TRUE(SameBytes(record, before));
    EXPECT_EQ(HandlerChain(), chainBefore);

    // The very object thrown arrives, not a copy or a translation.
    const Marker* thrown = nullptr;
    try {
        SehGuarded(
            [&] {
                // Static, because the pointer is followed in the catch block, after the lambda's
                // frame is gone.
                static Marker marker{7, nullptr};
                marker.Origin = &marker;
                thrown = &marker;
                throw &marker;
            },
            nullptr);
        ADD_FAILURE() << "nothing thrown";
    } catch (const Marker* caught) {
        EXPECT_EQ(caught, thrown);
        EXPECT_EQ(caught->Value, 7);
    }

    try {
        SehGuarded([] { throw 42; }, nullptr);
        ADD_FAILURE() << "nothing thrown";
    } catch (int value) {
        EXPECT_EQ(value, 42);
    }
    EXPECT_EQ(HandlerChain(), chainBefore);
}

TEST(SehGuard, LambdaFormRunsTheCallableInPlace)
{
    struct Counter {
        int Calls = 0;
        void operator()() { ++Calls; }
    } counter;
    // Passed as a named object: if the guard ran a copy, the copy would do the counting and
    // counter.Calls would stay 0.
    EXPECT_TRUE(SehGuarded(counter, nullptr));
    EXPECT_TRUE(SehGuarded(counter, nullptr));
    EXPECT_EQ(counter.Calls, 2) << "the callable is used by reference, not copied";
}

// ---------------------------------------------------------------------------------------------
// Exceptions raised inside another library

using SehTestRaiseFn = void(__attribute__((stdcall))*)(std::uint32_t, std::uint32_t, std::uint32_t, const ULONG_PTR*);
using SehTestWriteFn = void(__attribute__((stdcall))*)(std::uintptr_t);

// A module handle is the address the image is loaded at, and its headers give the image's size.
// The end is exclusive: a base of 0x10000000 with a size of 0x5000 holds addresses up to
// 0x10004FFF.
bool InsideModule(HMODULE module, std::uintptr_t address)
{
    const auto base = reinterpret_cast<std::uintptr_t>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + static_cast<std::uintptr_t>(dos->e_lfanew));
    return address >= base && address < base + nt->OptionalHeader.SizeOfImage;
}

TEST(SehGuard, ExceptionRaisedInAnotherLibraryIsCaught)
{
    LoadedLibrary library("sehguard_testlib.dll");
    ASSERT_NE(library.Module(), nullptr) << "sehguard_testlib.dll not found beside the test";
    const auto raise = library.Find<SehTestRaiseFn>("SehTestRaise");
    const auto write = library.Find<SehTestWriteFn>("SehTestWrite");
    ASSERT_NE(raise, nullptr);
    ASSERT_NE(write, nullptr);

    const ULONG_PTR parameters[] = {0x1111u, 0x2222u, 0x3333u};
    SehRecord record = FilledRecord(0xFF);
    EXPECT_FALSE(SehGuarded([&] { raise(kDriverCode, kNoncontinuable, 3, parameters); }, &record));
    EXPECT_EQ(record.Code, kDriverCode);
    EXPECT_EQ(record.Flags, kNoncontinuable);
    ASSERT_EQ(record.ParameterCount, 3u);
    EXPECT_EQ(record.Parameters[2], 0x3333u);

    NoAccessPage page;
    // Filled again so that values from the first exception cannot satisfy the checks on the
    // second.
    record = FilledRecord(0xFF);
    EXPECT_FALSE(SehGuarded([&] { write(page.Address()); }, &record));
    EXPECT_EQ(record.Code, kAccessViolation);
    EXPECT_EQ(record.Parameters[1], page.Address());
    // Checked for the write alone: there the faulting instruction is the library's own, while a
    // raise goes through the system's RaiseException, whose address may lie in another module.
    EXPECT_TRUE(InsideModule(library.Module(), record.Address)) << "fault address " << record.Address;
}

}  // namespace
