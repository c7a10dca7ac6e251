// The scalar, SSE2 and AVX2 text scans and the choice between them.  The file is compiled for
// the build's own processor (for the 32-bit DLL one without SSE2); only the functions marked
// with a target use the vector instructions, and they run only after the processor has said it
// has them.
#include "format/TextScan.h"

#include <atomic>

#include "format/ByteSearch.h"
#include "format/Commands.h"
#include "format/TextRuns.h"

#if defined(__i386__) || defined(__x86_64__)
#define SP298_X86 1
#include <immintrin.h>
#else
#define SP298_X86 0
#endif

// The 32-bit Windows stack is aligned to 4 bytes only; a vector function realigns its own.
#if defined(__i386__)
#define SP298_VECTOR_ENTRY(isa) __attribute__((target(isa), force_align_arg_pointer))
#else
#define SP298_VECTOR_ENTRY(isa) __attribute__((target(isa)))
#endif

namespace format {

namespace {

tTextScan ScanScalar(const tTranslation& table, const std::uint8_t* from, const std::uint8_t* end, std::uint8_t* out)
{
    const std::uint8_t* escape = FindEscape(from, end);
    const std::uint8_t* stop = escape != nullptr ? escape : end;
    return {stop, TranslateRun(table, from, static_cast<std::int32_t>(stop - from), out)};
}

// Bytes from in on through the table up to ESC, at most count of them; answers where out
// ends.  For a vector the ranges do not translate.
std::uint8_t* TableUpToEscape(const std::uint8_t* to, const std::uint8_t*& in, int count, std::uint8_t* out)
{
    for (int i = 0; i < count && *in != command::kEscape; ++i, ++in) {
        const std::uint8_t b = to[*in];
        *out = b;
        out += b != 0;
    }
    return out;
}

int LowestBit(std::uint32_t bits) { return __builtin_ctz(bits); }

#if SP298_X86

template <class Vector>
const Vector* Spread(const std::array<std::uint8_t, tSpreadRange::kWidth>& bytes)
{
    return reinterpret_cast<const Vector*>(bytes.data());
}

// The plan's counts as the kernels take them: fixed ones (0 to 2) let the compiler keep every
// constant in a register; kAny reads them from the plan.
constexpr int kAny = -1;
constexpr int kFixedMax = 2;

// The SSE2 scan.  A vector is tested for ESC, for 0 (ZeroProbe) and for the Slow ranges; only
// the bytes before its first ESC count, and a vector with a byte left to the table goes
// through the table up to that ESC.  Else the Moved ranges' Adds are added where they apply.
template <int kMoved, int kSlow>
SP298_VECTOR_ENTRY("sse2")
tTextScan ScanSse2(const tTranslation& table, const std::uint8_t* from, const std::uint8_t* end, std::uint8_t* out)
{
    const tRangePlan& plan = table.Ranges;
    const int movedCount = kMoved != kAny ? kMoved : plan.MovedCount;
    const int slowCount = kSlow != kAny ? kSlow : plan.SlowCount;
    __m128i movedBiased[tRangePlan::kMaxMoved], movedLimit[tRangePlan::kMaxMoved], movedAdd[tRangePlan::kMaxMoved];
    __m128i slowBiased[tRangePlan::kMaxSlow], slowLimit[tRangePlan::kMaxSlow];
    for (int i = 0; i < movedCount; ++i) {
        movedBiased[i] = _mm_loadu_si128(Spread<__m128i>(plan.MovedSpread[i].Biased));
        movedLimit[i] = _mm_loadu_si128(Spread<__m128i>(plan.MovedSpread[i].Limit));
        movedAdd[i] = _mm_loadu_si128(Spread<__m128i>(plan.MovedSpread[i].Add));
    }
    for (int i = 0; i < slowCount; ++i) {
        slowBiased[i] = _mm_loadu_si128(Spread<__m128i>(plan.SlowSpread[i].Biased));
        slowLimit[i] = _mm_loadu_si128(Spread<__m128i>(plan.SlowSpread[i].Limit));
    }
    const __m128i escape = _mm_set1_epi8(static_cast<char>(command::kEscape));
    const __m128i zeroProbe = _mm_loadu_si128(Spread<__m128i>(plan.ZeroProbe));
    const std::uint8_t* const to = table.To.data();
    const std::uint8_t* in = from;
    std::uint8_t* o = out;
    constexpr int kWidth = 16;
    while (end - in >= kWidth) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        __m128i slow = _mm_cmpeq_epi8(v, zeroProbe);
        for (int i = 0; i < slowCount; ++i)
            slow = _mm_or_si128(slow, _mm_cmpgt_epi8(slowLimit[i], _mm_sub_epi8(v, slowBiased[i])));
        const auto escapes = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, escape)));
        const std::uint32_t before = escapes != 0 ? (escapes & (0u - escapes)) - 1 : 0xFFFFu;
        if ((static_cast<std::uint32_t>(_mm_movemask_epi8(slow)) & before) != 0) {
            o = TableUpToEscape(to, in, kWidth, o);
            if (escapes != 0)
                return {in, static_cast<std::int32_t>(o - out)};
            continue;
        }
        __m128i x = v;
        for (int i = 0; i < movedCount; ++i) {
            const __m128i inside = _mm_cmpgt_epi8(movedLimit[i], _mm_sub_epi8(v, movedBiased[i]));
            x = _mm_add_epi8(x, _mm_and_si128(inside, movedAdd[i]));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), x);
        if (escapes != 0) {
            const int length = LowestBit(escapes);
            return {in + length, static_cast<std::int32_t>(o + length - out)};
        }
        in += kWidth;
        o += kWidth;
    }
    o = TableUpToEscape(to, in, static_cast<int>(end - in), o);
    return {in, static_cast<std::int32_t>(o - out)};
}

// The AVX2 scan: the SSE2 scan's steps on 32 bytes.
template <int kMoved, int kSlow>
SP298_VECTOR_ENTRY("avx2")
tTextScan ScanAvx2(const tTranslation& table, const std::uint8_t* from, const std::uint8_t* end, std::uint8_t* out)
{
    const tRangePlan& plan = table.Ranges;
    const int movedCount = kMoved != kAny ? kMoved : plan.MovedCount;
    const int slowCount = kSlow != kAny ? kSlow : plan.SlowCount;
    __m256i movedBiased[tRangePlan::kMaxMoved], movedLimit[tRangePlan::kMaxMoved], movedAdd[tRangePlan::kMaxMoved];
    __m256i slowBiased[tRangePlan::kMaxSlow], slowLimit[tRangePlan::kMaxSlow];
    for (int i = 0; i < movedCount; ++i) {
        movedBiased[i] = _mm256_loadu_si256(Spread<__m256i>(plan.MovedSpread[i].Biased));
        movedLimit[i] = _mm256_loadu_si256(Spread<__m256i>(plan.MovedSpread[i].Limit));
        movedAdd[i] = _mm256_loadu_si256(Spread<__m256i>(plan.MovedSpread[i].Add));
    }
    for (int i = 0; i < slowCount; ++i) {
        slowBiased[i] = _mm256_loadu_si256(Spread<__m256i>(plan.SlowSpread[i].Biased));
        slowLimit[i] = _mm256_loadu_si256(Spread<__m256i>(plan.SlowSpread[i].Limit));
    }
    const __m256i escape = _mm256_set1_epi8(static_cast<char>(command::kEscape));
    const __m256i zeroProbe = _mm256_loadu_si256(Spread<__m256i>(plan.ZeroProbe));
    const std::uint8_t* const to = table.To.data();
    const std::uint8_t* in = from;
    std::uint8_t* o = out;
    constexpr int kWidth = 32;
    while (end - in >= kWidth) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        __m256i slow = _mm256_cmpeq_epi8(v, zeroProbe);
        for (int i = 0; i < slowCount; ++i)
            slow = _mm256_or_si256(slow, _mm256_cmpgt_epi8(slowLimit[i], _mm256_sub_epi8(v, slowBiased[i])));
        const auto escapes = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, escape)));
        const std::uint32_t before = escapes != 0 ? (escapes & (0u - escapes)) - 1 : 0xFFFFFFFFu;
        if ((static_cast<std::uint32_t>(_mm256_movemask_epi8(slow)) & before) != 0) {
            o = TableUpToEscape(to, in, kWidth, o);
            if (escapes != 0)
                return {in, static_cast<std::int32_t>(o - out)};
            continue;
        }
        __m256i x = v;
        for (int i = 0; i < movedCount; ++i) {
            const __m256i inside = _mm256_cmpgt_epi8(movedLimit[i], _mm256_sub_epi8(v, movedBiased[i]));
            x = _mm256_add_epi8(x, _mm256_and_si256(inside, movedAdd[i]));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o), x);
        if (escapes != 0) {
            const int length = LowestBit(escapes);
            return {in + length, static_cast<std::int32_t>(o + length - out)};
        }
        in += kWidth;
        o += kWidth;
    }
    // Fewer than 32 bytes left: the table.
    o = TableUpToEscape(to, in, static_cast<int>(end - in), o);
    return {in, static_cast<std::int32_t>(o - out)};
}

// The kernel of a path for a plan: one made for its counts when both are small, else the one
// that reads them.
template <template <int, int> class Kernel>
tScanFunction KernelFor(const tRangePlan& plan)
{
    if (!plan.Vectorizable)
        return ScanScalar;
    if (plan.MovedCount > kFixedMax || plan.SlowCount > kFixedMax)
        return Kernel<kAny, kAny>::Scan;
    static constexpr tScanFunction kFixed[kFixedMax + 1][kFixedMax + 1] = {
        {Kernel<0, 0>::Scan, Kernel<0, 1>::Scan, Kernel<0, 2>::Scan},
        {Kernel<1, 0>::Scan, Kernel<1, 1>::Scan, Kernel<1, 2>::Scan},
        {Kernel<2, 0>::Scan, Kernel<2, 1>::Scan, Kernel<2, 2>::Scan},
    };
    return kFixed[plan.MovedCount][plan.SlowCount];
}

template <int kMoved, int kSlow>
struct Sse2Kernel {
    static constexpr tScanFunction Scan = ScanSse2<kMoved, kSlow>;
};
template <int kMoved, int kSlow>
struct Avx2Kernel {
    static constexpr tScanFunction Scan = ScanAvx2<kMoved, kSlow>;
};

bool Supports(tTextPath path)
{
    __builtin_cpu_init();
    switch (path) {
    case tTextPath::Scalar:
        return true;
    case tTextPath::Sse2:
        return __builtin_cpu_supports("sse2");
    case tTextPath::Avx2:
        // The C runtime's test also asks the system whether it saves the AVX registers.
        return __builtin_cpu_supports("avx2");
    }
    return false;
}

#else

bool Supports(tTextPath path) { return path == tTextPath::Scalar; }

#endif

// -1 until the first scan chooses.
std::atomic<int> PathInUse{-1};

tTextPath CurrentPath()
{
    int path = PathInUse.load(std::memory_order_relaxed);
    if (path < 0) {
        path = static_cast<int>(BestTextPath());
        PathInUse.store(path, std::memory_order_relaxed);
    }
    return static_cast<tTextPath>(path);
}

}  // namespace

tScanFunction ScanFunctionOn(tTextPath path, const tTranslation& table)
{
    switch (path) {
#if SP298_X86
    case tTextPath::Sse2:
        return KernelFor<Sse2Kernel>(table.Ranges);
    case tTextPath::Avx2:
        return KernelFor<Avx2Kernel>(table.Ranges);
#endif
    default:
        (void)table;
        return ScanScalar;
    }
}

tScanFunction ScanFunction(const tTranslation& table) { return ScanFunctionOn(CurrentPath(), table); }

tTextScan ScanTextOn(tTextPath path, const tTranslation& table, const std::uint8_t* from, const std::uint8_t* end,
                     std::uint8_t* out)
{
    return ScanFunctionOn(path, table)(table, from, end, out);
}

const std::uint8_t* FindEscape(const std::uint8_t* from, const std::uint8_t* end)
{
    constexpr std::ptrdiff_t kNear = 8;
    const std::uint8_t* near = end - from > kNear ? from + kNear : end;
    for (; from < near; ++from)
        if (*from == command::kEscape)
            return from;
    if (from == end)
        return nullptr;
    return FindByte(from, end, command::kEscape);
}

bool TextPathSupported(tTextPath path) { return Supports(path); }

tTextPath BestTextPath()
{
    if (Supports(tTextPath::Avx2))
        return tTextPath::Avx2;
    if (Supports(tTextPath::Sse2))
        return tTextPath::Sse2;
    return tTextPath::Scalar;
}

tTextPath TextPathInUse() { return CurrentPath(); }

bool UseTextPath(tTextPath path)
{
    if (!Supports(path))
        return false;
    PathInUse.store(static_cast<int>(path), std::memory_order_relaxed);
    return true;
}

const char* TextPathName(tTextPath path)
{
    switch (path) {
    case tTextPath::Scalar:
        return "scalar";
    case tTextPath::Sse2:
        return "SSE2";
    case tTextPath::Avx2:
        return "AVX2";
    }
    return "?";
}

}  // namespace format
