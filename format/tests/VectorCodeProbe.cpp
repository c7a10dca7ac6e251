// A function with SSE2 code that is not a text scan, for the vector code check's own test
// (shipped.vector_code_check_rejects): the check must name it.
#include <emmintrin.h>

__attribute__((target("sse2"))) void VectorCodeProbeAdd(unsigned char* bytes)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), _mm_add_epi8(v, v));
}
