#include "platform/audio/file/VectorState.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>

namespace varnelo {
namespace {

bool HasAvx() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return has;
}

// XGETBV with ECX = 1 reports which state components are in use (bit 2: the
// upper halves of the AVX registers).
bool HasXgetbv1() {
    static const bool has = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        return HasAvx() && __get_cpuid_count(0xd, 1, &a, &b, &c, &d) && (a & (1u << 2)) != 0;
    }();
    return has;
}

__attribute__((target("avx"))) void ZeroUpper() {
    _mm256_zeroupper();
}

__attribute__((target("xsave"))) unsigned long long StateInUse() {
    return _xgetbv(1);
}

} // namespace

void ClearUpperVectorState() {
    if (HasAvx())
        ZeroUpper();
}

bool CanReadUpperVectorState() {
    return HasXgetbv1();
}

bool UpperVectorStateInUse() {
    return HasXgetbv1() && (StateInUse() & (1u << 2)) != 0;
}

} // namespace varnelo

#else

namespace varnelo {
void ClearUpperVectorState() {}
bool CanReadUpperVectorState() {
    return false;
}
bool UpperVectorStateInUse() {
    return false;
}
} // namespace varnelo

#endif
