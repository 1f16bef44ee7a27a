// The system's math library, loaded when the run first calls one of its functions rather than
// with the program: most runs (a dump of a sheet, the version and help lines) call none, and its
// loading and binding cost each of them about 0.05 ms, a few percent of a dump of a small sheet.
// The program defines the functions it and the libraries linked into it call, and each passes
// its call on to the library's own function, looked up by name on its first call; the link then
// finds nothing it needs the library for and leaves it out of the program's start (src/cli/
// CMakeLists.txt). The names are the library's default versions, the ones a link binds, so every
// result is the one the library gives. Three of them the C library holds as well, and the link
// would bind them to the math library, which comes first: those are the C library's, which the
// program has loaded anyway.
#include <dlfcn.h>
#include <fenv.h>
#include <gnu/lib-names.h>
#include <math.h>
#include <unistd.h>

#include <atomic>
#include <string_view>

namespace {

// Ends the run as the loader ends one whose library or symbol is missing.
[[noreturn]] void fail_to_bind(std::string_view what) {
  constexpr std::string_view kPrefix = "error: the system's math library cannot be used: ";
  (void)!::write(2, kPrefix.data(), kPrefix.size());
  (void)!::write(2, what.data(), what.size());
  (void)!::write(2, "\n", 1);
  ::_exit(127);
}

void* math_library() {
  static void* const library = [] {
    void* opened = ::dlopen(LIBM_SO, RTLD_NOW | RTLD_LOCAL);
    if (opened == nullptr) fail_to_bind(LIBM_SO);
    return opened;
  }();
  return library;
}

// The function of the name in the math library (or with `from_c_library`, in the C library),
// looked up once; threads that race to look it up find the same address.
template <class Function>
[[gnu::always_inline]] inline Function* bound(std::atomic<Function*>& slot, const char* name,
                                              bool from_c_library = false) {
  Function* function = slot.load(std::memory_order_relaxed);
  if (function == nullptr) [[unlikely]] {
    function = reinterpret_cast<Function*>(::dlsym(from_c_library ? RTLD_NEXT : math_library(), name));
    if (function == nullptr) fail_to_bind(name);
    slot.store(function, std::memory_order_relaxed);
  }
  return function;
}

}  // namespace

#define NORVEX_LATE_FUNCTION(result, name, parameters, arguments, from_c_library) \
  extern "C" result name parameters noexcept {                                   \
    static std::atomic<result(*) parameters> slot{nullptr};                       \
    return bound(slot, #name, from_c_library) arguments;                          \
  }
#define NORVEX_LATE_MATH(result, name, parameters, arguments) \
  NORVEX_LATE_FUNCTION(result, name, parameters, arguments, false)

NORVEX_LATE_MATH(double, atan, (double x), (x))
NORVEX_LATE_MATH(double, atan2, (double y, double x), (y, x))
NORVEX_LATE_MATH(double, ceil, (double x), (x))
NORVEX_LATE_MATH(double, cos, (double x), (x))
NORVEX_LATE_MATH(double, floor, (double x), (x))
NORVEX_LATE_MATH(float, floorf, (float x), (x))
NORVEX_LATE_MATH(double, fmod, (double x, double y), (x, y))
NORVEX_LATE_MATH(float, fmodf, (float x, float y), (x, y))
NORVEX_LATE_MATH(double, hypot, (double x, double y), (x, y))
NORVEX_LATE_MATH(double, log, (double x), (x))
NORVEX_LATE_MATH(double, nearbyint, (double x), (x))
NORVEX_LATE_MATH(float, nearbyintf, (float x), (x))
NORVEX_LATE_MATH(float, nextafterf, (float x, float y), (x, y))
NORVEX_LATE_MATH(double, pow, (double x, double y), (x, y))
NORVEX_LATE_MATH(double, round, (double x), (x))
NORVEX_LATE_MATH(float, roundf, (float x), (x))
NORVEX_LATE_MATH(double, sin, (double x), (x))
NORVEX_LATE_MATH(void, sincos, (double x, double* sine, double* cosine), (x, sine, cosine))
NORVEX_LATE_MATH(void, sincosf, (float x, float* sine, float* cosine), (x, sine, cosine))
NORVEX_LATE_MATH(double, sqrt, (double x), (x))
NORVEX_LATE_MATH(float, sqrtf, (float x), (x))
NORVEX_LATE_MATH(int, fegetround, (), ())
NORVEX_LATE_MATH(int, fesetround, (int mode), (mode))
NORVEX_LATE_FUNCTION(double, frexp, (double x, int* exponent), (x, exponent), true)
NORVEX_LATE_FUNCTION(double, ldexp, (double x, int exponent), (x, exponent), true)
NORVEX_LATE_FUNCTION(double, modf, (double x, double* whole), (x, whole), true)

#undef NORVEX_LATE_MATH
#undef NORVEX_LATE_FUNCTION
