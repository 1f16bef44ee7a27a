// The compiled part of the formatting library, built into the program instead of loaded from the
// library's shared object. With it the program needs no shared library that needs the shared C++
// runtime, and links the runtime in (src/cli/CMakeLists.txt): the two libraries' loading and
// symbol binding were a third of what every start of the program cost. These are the library's own
// definitions, from the header it ships them in, with the templates the program formats through
// made here as the library's build makes them.
#include <fmt/format-inl.h>

FMT_BEGIN_NAMESPACE
namespace detail {

template FMT_API auto dragonbox::to_decimal(float x) noexcept -> dragonbox::decimal_fp<float>;
template FMT_API auto dragonbox::to_decimal(double x) noexcept -> dragonbox::decimal_fp<double>;
template FMT_API auto thousands_sep_impl(locale_ref) -> thousands_sep_result<char>;
template FMT_API auto decimal_point_impl(locale_ref) -> char;
template FMT_API void buffer<char>::append(const char*, const char*);

}  // namespace detail
FMT_END_NAMESPACE
