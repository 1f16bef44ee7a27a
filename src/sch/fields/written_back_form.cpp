#include "sch/fields/written_back_form.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/byte_words.hpp"
#include "core/unicode_text.hpp"
#include "core/windows_1252.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/fields/text_functions.hpp"

namespace norvex::sch {

namespace {

// A text that holds the twin marker keeps the values of its record from being trimmed, which
// the forms below leave to the writer; a '%' anywhere else is a byte like any other. Only a text
// with a '%' is searched.
bool holds_twin_marker(std::string_view text, bool percent) { return percent && contains_twin_marker(text); }

}  // namespace

#if defined(__SSE2__)
namespace {

// What sixteen bytes hold, some of a text's bytes taken more than once (which changes no answer):
// a bit per byte for a control byte (below 0x20 or DEL), a '%', a byte above ASCII and a blank.
struct TextByteMasks {
  unsigned control = 0;
  unsigned percent = 0;
  unsigned high = 0;
  unsigned blank = 0xFFFF;

  [[gnu::always_inline]] void take(__m128i bytes) {
    const __m128i below_blank = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
    control |= static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(below_blank, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\x7F')))));
    percent |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('%'))));
    high |= static_cast<unsigned>(_mm_movemask_epi8(bytes));
    blank &= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
  }
};

// The masks of a text's bytes, sixteen at a time: the last sixteen end at the text's end, and a
// shorter text is taken as two overlapping halves, or under four bytes as its first, middle and
// last bytes, so that no byte outside the text is read.
TextByteMasks text_byte_masks(std::string_view text) {
  const char* p = text.data();
  const std::size_t n = text.size();
  TextByteMasks masks;
  if (n >= 16) {
    for (std::size_t i = 0; n - i >= 16; i += 16) masks.take(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    if (n % 16 != 0) masks.take(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16)));
  } else if (n >= 8) {
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::memcpy(&first, p, 8);
    std::memcpy(&last, p + n - 8, 8);
    masks.take(_mm_set_epi64x(last, first));
  } else if (n >= 4) {
    std::int32_t first = 0;
    std::int32_t last = 0;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    masks.take(_mm_set_epi32(last, first, last, first));
  } else if (n > 0) {
    const auto byte = [](char c) { return static_cast<std::uint32_t>(static_cast<unsigned char>(c)); };
    const std::uint32_t word = byte(p[0]) | byte(p[n / 2]) << 8 | byte(p[n - 1]) << 16 | byte(p[n - 1]) << 24;
    masks.take(_mm_set1_epi32(static_cast<std::int32_t>(word)));
  }
  return masks;
}

}  // namespace
#endif

// Every record read asks this of most of its texts, which are looked at sixteen bytes (else a
// word) at a time. A text of other letters than ASCII (decoded from its stored bytes) may hold
// white space other than blanks, which the reader trims as it trims blanks.
bool is_written_back_text(std::string_view text) {
#if defined(__SSE2__)
  if (text.empty()) return false;
  const TextByteMasks masks = text_byte_masks(text);
  if (masks.control != 0 || masks.blank == 0xFFFF || holds_twin_marker(text, masks.percent != 0)) return false;
  return masks.high == 0 || !core::trim_unicode_white_space(text).empty();
#else
  bool blank = true;
  bool percent = false;
  bool wide = false;
  const bool refused = core::any_text_byte(
      text,
      [&](std::uint64_t w) {
        if (core::any_byte_below(w, 0x20) || core::any_byte_is(w, '\x7F')) return true;
        percent = percent || core::any_byte_is(w, '%');
        wide = wide || core::any_byte_above(w, 0x7E);
        blank = blank && core::every_byte_is(w, ' ');
        return false;
      },
      [&](unsigned char c) {
        if (c < 0x20 || c == 0x7F) return true;
        percent = percent || c == '%';
        wide = wide || c > 0x7E;
        blank = blank && c == ' ';
        return false;
      });
  if (refused || blank || holds_twin_marker(text, percent)) return false;
  return !wide || !core::trim_unicode_white_space(text).empty();
#endif
}

bool is_written_back_identifier(std::string_view text) {
  if (!is_written_back_text(text) || text.front() == ' ' || text.back() == ' ') return false;
  // White space other than a blank is written in bytes above ASCII.
  if (static_cast<unsigned char>(text.front()) < 0x80 && static_cast<unsigned char>(text.back()) < 0x80) return true;
  return core::trim_unicode_white_space(text).size() == text.size();
}

bool is_written_back_twin(std::string_view text) {
  if (text.empty() || text.front() == ' ' || text.back() == ' ' || core::has_pipe_escapes(text)) return false;
  bool percent = false;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
    percent = percent || c == '%';
  }
  return !holds_twin_marker(text, percent);
}

bool is_written_back_decimal(std::string_view text) {
  // Nearly every pin stores no delay, which its writers spell so: plain and finite, it needs no
  // reading.
  if (text == "0.000000E+000") return true;
  if (!is_written_back_identifier(text)) return false;
  const std::optional<double> value = parse_decimal_text(text, true);
  return value && std::isfinite(*value);
}

bool is_written_back_library_name(std::string_view text) {
  constexpr std::string_view kTableMark = ".DBLIB/";
  if (!is_written_back_text(text)) return false;
  for (std::size_t at = text.find('/'); at != std::string_view::npos; at = text.find('/', at + 1)) {
    if (at + 1 >= kTableMark.size() &&
        core::ascii_equal_ignore_case(text.substr(at + 1 - kTableMark.size(), kTableMark.size()), kTableMark)) {
      return false;
    }
  }
  return true;
}

bool is_probe_name(std::string_view name) {
  constexpr std::string_view kProbeName = "ProbeValueDisplay";
  // Trimming only shortens a name, so a shorter one is not the probe's, which most are not.
  return name.size() >= kProbeName.size() &&
         core::ascii_equal_ignore_case(core::trim_unicode_white_space(name), kProbeName);
}

}  // namespace norvex::sch
