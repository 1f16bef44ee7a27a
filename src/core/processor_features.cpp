#include "core/processor_features.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#endif
// The C library's loader has asked the processor already, before the program starts; where it
// tells what it found, the program asks it rather than the processor.
#if defined(__x86_64__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define NORVEX_FEATURES_FROM_C_LIBRARY 1
#endif

namespace norvex::core {

bool has_avx2() {
#if defined(NORVEX_FEATURES_FROM_C_LIBRARY)
  static const bool available = CPU_FEATURE_ACTIVE(AVX2);
  return available;
#elif defined(__x86_64__) && defined(__GNUC__)
  static const bool available = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) return false;
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 0x6) != 0x6) return false;  // the SSE and AVX register states
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
    return (b & bit_AVX2) != 0;
  }();
  return available;
#else
  return false;
#endif
}

bool has_avx512bw() {
#if defined(NORVEX_FEATURES_FROM_C_LIBRARY)
  static const bool available = CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW);
  return available;
#elif defined(__x86_64__) && defined(__GNUC__)
  static const bool available = [] {
    if (!has_avx2()) return false;
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 0xE0) != 0xE0) return false;  // the mask, upper and high register states
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
    return (b & bit_AVX512F) != 0 && (b & bit_AVX512BW) != 0;
  }();
  return available;
#else
  return false;
#endif
}

}  // namespace norvex::core
