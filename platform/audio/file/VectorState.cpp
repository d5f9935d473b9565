#include "platform/audio/file/VectorState.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>

namespace varnelo {
namespace {

bool hasAvx() {
    static const bool kHas = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return kHas;
}

// XGETBV with ECX = 1 reports which state components are in use (bit 2: the
// upper halves of the AVX registers).
bool hasXgetbv1() {
    static const bool kHas = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        return hasAvx() && __get_cpuid_count(0xd, 1, &a, &b, &c, &d) && (a & (1u << 2)) != 0;
    }();
    return kHas;
}

__attribute__((target("avx"))) void zeroUpper() {
    _mm256_zeroupper();
}

__attribute__((target("xsave"))) unsigned long long stateInUse() {
    return _xgetbv(1);
}

} // namespace

void clearUpperVectorState() {
    if (hasAvx())
        zeroUpper();
}

bool canReadUpperVectorState() {
    return hasXgetbv1();
}

bool upperVectorStateInUse() {
    return hasXgetbv1() && (stateInUse() & (1u << 2)) != 0;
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
