/*
 * Produces the text and scalar pieces of schematic JSON output and words the refusals met on the
 * way. A document leaves by one of two routes: render_interop_json takes a finished value tree,
 * while LimitedInteropText collects text streamed through out() and hands it over in take(), once
 * the writers are done. The field functions wrap those of interop_values and turn their refusals
 * into schematic errors. utf8_problem is the last check take() makes on streamed text.
 */
#include "sch/json/interop_render.hpp"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/checked_reserve.hpp"
#include "fmt/format.h"
#include "sch/json/interop_values.hpp"
#include "sch/json/interop_writer.hpp"
#include "sch/json/json_output.hpp"
#include "sch/schdoc/schdoc_document.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::json {

SchResult<std::string> render_interop_json(const core::JsonValue& value, const SchDocumentLimits& limits) {
  auto valid = schdoc::validate_sch_document_limits(limits);
  if (!valid) return platform::forward_error(valid);
  auto text = render_pretty_json_bounded(value, limits.json_output_bytes);
  if (!text) return std::unexpected(limit_exceeded_error("json_output_bytes", text.error().attempted, text.error().limit));
  return std::move(*text);
}

// out_ writes into text_ and its budget is worked out from limits_checked_ and limit_, so these
// three must stay declared before out_ in the class.
LimitedInteropText::LimitedInteropText(const SchDocumentLimits& limits)
    : limits_checked_(limits.check()), limit_(limits.json_output_bytes), out_(text_, limits_checked_ ? limit_ : 0) {}

SchResult<std::string> LimitedInteropText::take(std::string_view operation) {
  // Flushing comes first because the counter and text_ are judged below and must cover what was
  // written last.
  out_.flush();
  if (!limits_checked_) return platform::forward_error(limits_checked_);
  if (out_.counter().exceeded()) {
    return std::unexpected(limit_exceeded_error("json_output_bytes", out_.counter().attempted(), limit_));
  }
  if (auto problem = utf8_problem(text_)) return std::unexpected(invariant_error(operation, *problem));
  // The text is moved out, so a LimitedInteropText gives its document once.
  return std::move(text_);
}

namespace {

SchError field_value_error(const FieldValueRefusal& refusal) {
  return invalid_value_error("serialize schematic JSON", "numeric field", refusal.reason);
}

}  // namespace

SchResult<core::JsonValue> interop_field_value(std::string_view text, bool infer_floats) {
  auto value = interop_field_text_value(text, infer_floats);
  if (!value) return std::unexpected(field_value_error(value.error()));
  return std::move(*value);
}

// A scalar's text is a view into the field text passed in, so that text must outlive the result.
SchResult<InteropFieldScalar> interop_field(std::string_view text, bool infer_floats) {
  auto scalar = interop_field_scalar(text, infer_floats);
  if (!scalar) return std::unexpected(field_value_error(scalar.error()));
  return *scalar;
}

// Rows keep the order of the fonts, and a row's id is its position counted from one. A flag that
// is off is left without a value rather than stored as false.
std::vector<InteropFont> interop_fonts(const std::vector<FontEntry>& fonts, bool full_form) {
  std::vector<InteropFont> rows;
  core::reserve_bounded(rows, fonts.size());
  const auto when_set = [](bool set) { return set ? std::optional<bool>(true) : std::nullopt; };
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    const FontEntry& font = fonts[i];
    InteropFont& row = rows.emplace_back(InteropFont{
        .id = i + 1, .name = font.font_name, .size = font.size, .bold = when_set(font.bold),
        .italic = when_set(font.italic)});
    if (full_form) {
      row.underline = when_set(font.underline);
      row.strikeout = when_set(font.strike_out);
      if (font.rotation != 0) row.rotation = font.rotation;
    }
  }
  return rows;
}

std::optional<std::string> utf8_problem(std::string_view s) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  std::size_t i = 0;
  while (i < s.size()) {
    // JSON text is mostly ASCII: 64, 32 and then eight bytes at a time while none has its high
    // bit set.
#if defined(__SSE2__)
    const auto at = [&](std::size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + k)); };
    while (s.size() - i >= 64 &&
           _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(at(i), at(i + 16)), _mm_or_si128(at(i + 32), at(i + 48)))) == 0) {
      i += 64;
    }
#endif
    if (s.size() - i >= 32) {
      std::uint64_t words[4];
      std::memcpy(words, s.data() + i, 32);
      // One high bit anywhere in the block survives the OR and sends the scan on to the smaller
      // steps. In eight letters followed by FF, the eight-byte step moves i to 8, and the byte
      // check then reports index 8.
      if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ULL) == 0) {
        i += 32;
        continue;
      }
    }
    if (s.size() - i >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, s.data() + i, 8);
      if ((word & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    const std::uint8_t b = byte(i);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t width = 0;
    // Bounds of the second byte, narrowed for four lead bytes: E0 and F0 would otherwise admit
    // overlong forms, ED the surrogates, and F4 code points above U+10FFFF.
    std::uint8_t low = 0x80, high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
      width = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      width = 3;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      width = 4;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    }
    // Width is still 0 for a stray continuation byte (80 to BF), for C0 and C1, which could only
    // begin overlong forms, and for F5 and above.
    if (width == 0) return fmt::format("invalid utf-8 sequence of 1 bytes from index {}", i);
    // At a failure k is the number of bytes that were still good: E2 82 followed by a parenthesis
    // fails at k = 2 and reports 2 bytes. The end of the text is tested byte by byte, so a wrong
    // byte before the end is reported as invalid, not incomplete.
    for (std::size_t k = 1; k < width; ++k) {
      if (i + k >= s.size()) return fmt::format("incomplete utf-8 byte sequence from index {}", i);
      const std::uint8_t c = byte(i + k);
      const bool ok = k == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
      if (!ok) return fmt::format("invalid utf-8 sequence of {} bytes from index {}", k, i);
    }
    i += width;
  }
  return std::nullopt;
}

}  // namespace norvex::sch::json
