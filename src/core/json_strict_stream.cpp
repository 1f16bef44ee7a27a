#include "core/json_strict_stream.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <expected>
#include <functional>
#include <utility>

#include <fmt/format.h>

#include "core/json_number.hpp"
#include "core/json_string_decoder.hpp"
#include "core/json_text_reader.hpp"
#include "core/json_writer.hpp"
#include "core/stable_hash.hpp"
#include "core/text_decoders.hpp"
#include "platform/fallible_alloc.hpp"

namespace norvex::core {

namespace {

bool is_space(int byte) { return byte == ' ' || byte == '\n' || byte == '\t' || byte == '\r'; }
// The end of the run of white space from `at` on, within the piece. Sixteen bytes are read at a
// time where the piece holds them, as indented text begins each line with a run of spaces.
[[gnu::always_inline]] inline std::size_t space_run_end(std::string_view piece, std::size_t at) {
#if defined(__SSE2__)
  for (; piece.size() - at >= 16; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece.data() + at));
    const __m128i spaces = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))),
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
    if (const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(spaces)) & 0xFFFFU; others != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(others));
    }
  }
#endif
  while (at < piece.size() && is_space(static_cast<unsigned char>(piece[at]))) ++at;
  return at;
}
bool is_digit(int byte) { return byte >= '0' && byte <= '9'; }
// The end of the run of digits from `at` on, within the piece, eight bytes at a time where the
// piece holds them: a byte below "0" borrows, and one above "9" carries, into its top bit, and the
// digits before the first such byte neither borrow nor carry, so its top bit is the lowest set.
[[gnu::always_inline]] inline std::size_t digit_run_end(std::string_view piece, std::size_t at) {
  constexpr std::uint64_t kTops = 0x8080808080808080ULL;
  for (; piece.size() - at >= 8; at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, piece.data() + at, 8);
    const std::uint64_t others = ((word + 0x4646464646464646ULL) | (word - 0x3030303030303030ULL)) & kTops;
    if (others != 0) return at + static_cast<std::size_t>(std::countr_zero(others)) / 8;
  }
  while (at < piece.size() && is_digit(static_cast<unsigned char>(piece[at]))) ++at;
  return at;
}
// The bytes a number's run may hold; the number reader decides how much of the run it takes.
bool is_number_byte(int byte) {
  return is_digit(byte) || byte == '.' || byte == 'e' || byte == 'E' || byte == '+' || byte == '-';
}

// Whether a number is of the two forms judged without reading it: an integer of at most 18 digits
// without a leading zero, which always fits 64 signed bits, or a fraction without an exponent and
// without a leading zero ("-" at most once, then digits, one ".", and at least one digit after
// it), which is a number whatever its length. One pass tells them.
[[gnu::always_inline]] inline bool is_plain_number(std::string_view token) {
  const std::size_t first = token.starts_with('-') ? 1 : 0;
  std::size_t point = std::string_view::npos;
  for (std::size_t i = first; i < token.size(); ++i) {
    if (is_digit(static_cast<unsigned char>(token[i]))) continue;
    if (token[i] != '.' || point != std::string_view::npos) return false;
    point = i;
  }
  const std::size_t digits = token.size() - first;
  if (point == std::string_view::npos) return digits != 0 && digits <= 18 && (token[first] != '0' || digits == 1);
  if (point == first || point + 1 == token.size()) return false;
  return token[first] != '0' || point == first + 1;
}

// The length of the sequence a lead byte begins, for a lead the UTF-8 check let stand.
std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  return 2;
}

// Past this many keys an object's duplicate test goes through a set, so that it stays linear.
constexpr std::size_t kKeyScanLimit = 16;

// The first and last eight bytes of a key (for a shorter key, bytes of it read twice), folded
// into one word: equal keys give equal words.
std::uint64_t key_print(std::string_view key) {
  const char* p = key.data();
  const std::size_t n = key.size();
  if (n >= 8) {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    std::memcpy(&head, p, 8);
    std::memcpy(&tail, p + n - 8, 8);
    return head ^ std::rotl(tail, 29);
  }
  if (n >= 4) {
    std::uint32_t head = 0;
    std::uint32_t tail = 0;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    return head | (std::uint64_t{tail} << 32);
  }
  if (n == 0) return 0;
  const auto byte = [](char c) { return std::uint64_t{static_cast<unsigned char>(c)}; };
  return byte(p[0]) | (byte(p[n / 2]) << 8) | (byte(p[n - 1]) << 16);
}

// The bit of a small object's key bits that a key's print and size pick: equal keys pick the
// same bit.
std::uint64_t key_bit(std::uint64_t print, std::size_t size) {
  return std::uint64_t{1} << (golden_ratio_product(print + size) >> 58);
}

// The key runs each depth keeps, for objects at as many places.
constexpr std::size_t kRunPlaces = 8;
// The key runs each place keeps, most recently used first: the rows of a list that holds a few
// kinds, mixed, each repeat the keys of the last row of their kind.
constexpr std::size_t kRunWays = 8;
constexpr std::size_t kRunsPerDepth = kRunPlaces * kRunWays;

// Where the run of string bytes from `at` that need no decoding ends: at the first quotation
// mark, backslash or control byte, or the piece's end. Sixteen bytes are read at a time where
// the piece holds them.
[[gnu::always_inline]] inline std::size_t string_run_end(std::string_view piece, std::size_t at) {
#if defined(__SSE2__)
  for (; piece.size() - at >= 16; at += 16) {
    if (const unsigned ends = json_writer_detail::escape_mask16(piece.data() + at); ends != 0) {
      return at + static_cast<std::size_t>(std::countr_zero(ends));
    }
  }
#endif
  return at + json_plain_run_length(piece, at);
}

// The bits in which the words at `at` of two keys differ.
template <class Word>
[[gnu::always_inline]] inline Word word_difference(const char* a, const char* b, std::size_t at) {
  Word x = 0;
  Word y = 0;
  std::memcpy(&x, a + at, sizeof(Word));
  std::memcpy(&y, b + at, sizeof(Word));
  return x ^ y;
}

#if defined(__SSE2__)
// Whether the sixteen bytes at `at` of two keys are equal.
[[gnu::always_inline]] inline bool same_16_bytes(const char* a, const char* b, std::size_t at) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) == 0xFFFF;
}
#endif

// Whether two keys of `n` bytes are equal; a short key is compared as copy_piece() copies it,
// one of up to 32 bytes as its first and last sixteen.
[[gnu::always_inline]] inline bool same_key_bytes(const char* a, const char* b, std::size_t n) {
  using Word64 = std::uint64_t;
  using Word32 = std::uint32_t;
#if defined(__SSE2__)
  if (n > 16 && n <= 32) return same_16_bytes(a, b, 0) && same_16_bytes(a, b, n - 16);
#endif
  if (n > 16) return std::memcmp(a, b, n) == 0;
  if (n >= 8) return (word_difference<Word64>(a, b, 0) | word_difference<Word64>(a, b, n - 8)) == 0;
  if (n >= 4) return (word_difference<Word32>(a, b, 0) | word_difference<Word32>(a, b, n - 4)) == 0;
  return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

}  // namespace

void append_json_pointer_segment(std::string& pointer, std::string_view name) {
  pointer += '/';
  for (char c : name) {
    if (c == '~') {
      pointer += "~0";
    } else if (c == '/') {
      pointer += "~1";
    } else {
      pointer += c;
    }
  }
}

StrictJsonStream::StrictJsonStream(const StrictJsonLimits& limits)
    : limits_(limits),
      value_room_(limits.max_json_values),
      element_room_(limits.max_array_elements),
      member_room_(limits.max_object_members),
      string_room_(limits.max_total_string_bytes) {
  begin_value();
}

// The white space after the byte at at_ is passed over, as the main loop passes it between
// tokens, leaving at_ on its last byte: true when a byte follows it in the piece.
[[gnu::always_inline]] inline bool StrictJsonStream::pass_space_after() {
  if (piece_.size() - at_ < 2) return false;
  // Compact text has none.
  if (static_cast<unsigned char>(piece_[at_ + 1]) > ' ') return true;
  at_ = space_run_end(piece_, at_ + 1) - 1;
  return piece_.size() - at_ > 1;
}

// The byte after a member's value or an element: the comma or the closing bracket.
template <bool kInObject>
[[gnu::always_inline]] inline void StrictJsonStream::take_after_value(char c) {
  if (c == (kInObject ? '}' : ']')) {
    close_container();
  } else if (c != ',') {
    step(static_cast<unsigned char>(c));
  } else if constexpr (kInObject) {
    mode_ = Mode::ObjectKey;
    // The key after the comma, and the white space before it in indented text, are read on at
    // once, as the next turns would read them.
    if (pass_space_after() && piece_[at_ + 1] == '"') {
      ++at_;
      take_key_at_quote();
    }
  } else {
    next_element();
    // The element after the comma is read on at once, as the next turn would read it.
    if (mode_ == Mode::Value && pass_space_after()) {
      const char next = piece_[++at_];
      if (!take_value_byte(next)) step(static_cast<unsigned char>(next));
    }
  }
}

// The first byte of a value, as step() takes it, for the kinds compact text holds most.
[[gnu::always_inline]] inline bool StrictJsonStream::take_value_byte(char c) {
  switch (c) {
    case '"':
      if (!take_plain_value_string(piece_.data(), piece_.size(), at_)) {
        begin_string(false);
        return true;
      }
      chain_after_taken_string();
      return true;
    case '{':
      open_container(true);
      // Most objects begin with a key, read on at once as the next turn would read it.
      if (mode_ == Mode::ObjectFirst && pass_space_after() && piece_[at_ + 1] == '"') {
        ++at_;
        take_key_at_quote();
      }
      return true;
    case '[': open_container(false); return true;
    case 't': return take_whole_literal(std::string_view("true", 4));
    case 'f': return take_whole_literal(std::string_view("false", 5));
    case 'n': return take_whole_literal(std::string_view("null", 4));
    default:
      if (!is_digit(static_cast<unsigned char>(c))) return false;
      begin_token(Mode::Number);
      return true;
  }
}

[[gnu::always_inline]] inline bool StrictJsonStream::take_whole_literal(std::string_view literal) {
  if (piece_.size() - at_ < literal.size() || std::memcmp(piece_.data() + at_, literal.data(), literal.size()) != 0) {
    return false;
  }
  at_ += literal.size() - 1;
  value_done();
  return true;
}

// Rows of one kind repeat their keys: a key that is the next of its object's run, whole in the
// piece with its colon, is compared where it stands and counted as text_done() counts it, without
// reading it as a token, and its colon taken as the main loop takes it. Any other key, or one
// that would meet a ceiling, is read as a token, which finds the same verdict the usual way.
[[gnu::always_inline]] inline bool StrictJsonStream::take_replayed_key(const char* bytes, std::size_t size,
                                                                      std::size_t& at) {
  Frame& frame = *top_;
  const KeySpan* const span = frame.replay_next;
  if (span == frame.replay_end) return false;
  const std::size_t n = span->size;
  if (!span->quick || size - at < n + 3 || !same_key_bytes(frame.replay_bytes + span->begin, bytes + at + 1, n + 2)) {
    return false;
  }
  if (string_room_ < n || member_room_ == 0) return false;
  string_room_ -= n;
  frame.replay_next = span + 1;
  ++frame.replayed;
  --member_room_;
  at += n + 2;
  key_colon();
  return true;
}

// A string value or element that stands whole in the piece without an escape is its own text:
// it is read where it stands and counted as text_done() counts it, leaving at_ on its closing
// quotation mark. One that would meet a ceiling, or any other, is read as a token.
[[gnu::always_inline]] inline bool StrictJsonStream::take_plain_value_string(const char* bytes, std::size_t size,
                                                                            std::size_t& at) {
  const std::size_t end = string_run_end(std::string_view(bytes, size), at + 1);
  if (end == size || bytes[end] != '"') return false;
  const std::size_t n = end - at - 1;
  if (n > limits_.max_string_bytes || string_room_ < n) return false;
  string_room_ -= n;
  at = end;
  value_done();
  return true;
}

// After a string taken whole, at_ on its closing quotation mark: the bytes after it are read on
// as after any string, and at_ is left on the last byte taken, as the main loop leaves it for
// its next turn.
[[gnu::always_inline]] inline void StrictJsonStream::chain_after_taken_string() {
  ++at_;
  chain_after_string();
  --at_;
}

// At the quotation mark that opens a key, at_ on it: a key that repeats its object's run is
// taken with its colon, and a string value after it read on, as the main loop would read them
// turn by turn; any other key is begun as a token.
[[gnu::always_inline]] inline void StrictJsonStream::take_key_at_quote() {
  const char* const bytes = piece_.data();
  const std::size_t size = piece_.size();
  if (!take_replayed_key(bytes, size, at_)) {
    begin_string(true);
  } else if (mode_ == Mode::Value && pass_space_after()) {
    // Most often the member's value is a string or a number: it is begun at once, after the
    // space indented text puts after the colon.
    const char c = bytes[at_ + 1];
    if (c == '"') {
      ++at_;
      if (!take_plain_value_string(bytes, size, at_)) {
        begin_string(false);
      } else {
        chain_after_taken_string();
      }
    } else if (is_digit(static_cast<unsigned char>(c))) {
      ++at_;
      begin_token(Mode::Number);
    }
  }
}

// Compact text has a member's key, its colon and a string value back to back, and a string
// element or value followed by a comma and the next string: the bytes between them are taken
// here, each as the main loop takes it, so that the next string is read without a turn of the
// main loop. True when that next string has begun.
// The place read is kept apart from at_ meanwhile, so that it stays out of memory.
[[gnu::always_inline]] inline bool StrictJsonStream::chain_after_string() {
  const char* const bytes = piece_.data();
  const std::size_t size = piece_.size();
  std::size_t at = at_;
  for (;;) {
    // Only a joining byte followed by a quotation mark is taken here; any other is left to the
    // main loop, which takes it the same way.
    if (size - at < 2 || bytes[at + 1] != '"') break;
    const char joining = bytes[at];
    const Mode mode = mode_;
    bool is_key = false;
    if (mode == Mode::ObjectColon) {
      if (joining != ':') break;
      key_colon();
    } else if (joining != ',') {
      break;
    } else if (mode == Mode::ObjectAfter) {
      mode_ = Mode::ObjectKey;
      is_key = true;
    } else if (mode == Mode::ArrayAfter) {
      next_element();
    } else {
      break;
    }
    ++at;
    // A value may not begin past the value ceiling, nor an element past the element ceiling.
    if (mode_ == Mode::Stopped) break;
    // A repeated key is taken whole with its colon, and a string value after it, or a plain
    // value, and the bytes after it are read on here.
    if (is_key && take_replayed_key(bytes, size, at)) {
      ++at;
      if (mode_ != Mode::Value || at == size || bytes[at] != '"') break;
      is_key = false;
    }
    if (!is_key && take_plain_value_string(bytes, size, at)) {
      ++at;
      continue;
    }
    at_ = at;
    begin_string(is_key);
    at_ = at + 1;
    return true;
  }
  at_ = at;
  return false;
}

// A string token that ends at `end`: most stand whole in their piece without an escape and are
// their own text.
[[gnu::always_inline]] inline void StrictJsonStream::string_done(std::size_t end) {
  if (token_cut_ || !string_plain_) return string_done_gathered(end);
  text_done(std::string_view(piece_.data() + token_begin_ + 1, end - token_begin_ - 2));
}

bool StrictJsonStream::write(std::string_view piece) {
  if (refused_) return false;
  for (std::size_t i = 0; i < piece.size() && size_ + i < 3; ++i) head_[size_ + i] = static_cast<unsigned char>(piece[i]);
  size_ += piece.size();
  // Past the ceiling, or with a byte-order mark, the verdict is known; a UTF-8 fault outranks
  // any fault of the JSON, so the reading stops there too.
  if (size_ > limits_.max_input_bytes) return true;
  if (size_ >= 3 && head_[0] == 0xEF && head_[1] == 0xBB && head_[2] == 0xBF) return true;
  if (utf8_fault_) return true;
  scan_utf8(piece);
  if (utf8_fault_) mode_ = Mode::Stopped;
  piece_ = piece;
  at_ = 0;
  while (at_ < piece.size()) {
    const char c = piece[at_];
    // Between tokens white space changes nothing, so a run of it, as indented text has after
    // every line break, is passed over whole rather than a byte a turn. The modes between tokens
    // are those the enumeration lists up to Done.
    if (static_cast<unsigned char>(c) <= ' ' && mode_ <= Mode::Done && is_space(static_cast<unsigned char>(c))) {
      at_ = space_run_end(piece, at_ + 1);
      continue;
    }
    switch (mode_) {
      case Mode::Stopped: at_ = piece.size(); continue;
      case Mode::String: {
        if (string_escape_) {
          string_escape_ = false;
          ++at_;
          continue;
        }
        // The run up to the next quotation mark, backslash or control byte is passed over whole,
        // sixteen bytes at a time where the piece holds them. A string that the one before chains
        // to is read on here, without a turn of the main loop: it begins after its quotation mark
        // with no escape pending.
        bool special = false;  // the run ends at a backslash or a control byte
        for (;;) {
          at_ = string_run_end(piece, at_);
          if (at_ == piece.size()) break;
          if (piece[at_] != '"') {
            special = true;
            break;
          }
          string_done(++at_);
          if (!chain_after_string()) break;
        }
        if (!special) continue;
        string_plain_ = false;
        string_escape_ = piece[at_] == '\\';
        ++at_;
        continue;
      }
      case Mode::Number: {
        // Most numbers are integers or fractions without an exponent, told where their digits
        // end: one whole in the piece is judged at once, as is_plain_number() judges it.
        at_ = digit_run_end(piece, at_);
        std::size_t point = piece.size();
        if (at_ < piece.size() && piece[at_] == '.') {
          point = at_;
          at_ = digit_run_end(piece, at_ + 1);
        }
        if (at_ < piece.size() && !token_cut_ && !is_number_byte(static_cast<unsigned char>(piece[at_]))) {
          const char* const token = piece.data() + token_begin_;
          const std::size_t first = token[0] == '-' ? 1 : 0;
          const std::size_t whole = (point == piece.size() ? at_ : point) - token_begin_ - first;
          const bool plain = point == piece.size() ? whole != 0 && whole <= 18 && (token[first] != '0' || whole == 1)
                                                   : whole != 0 && at_ > point + 1 && (token[first] != '0' || whole == 1);
          if (plain) {
            value_done();
          } else {
            number_done(at_);
          }
          continue;
        }
        while (at_ < piece.size() && is_number_byte(static_cast<unsigned char>(piece[at_]))) ++at_;
        // The byte after the number is read in the mode the number leaves. A number of the plain
        // forms that stands whole in the piece is judged here, as number_done() judges it.
        if (at_ < piece.size()) {
          if (!token_cut_ && is_plain_number(std::string_view(piece.data() + token_begin_, at_ - token_begin_))) {
            value_done();
          } else {
            number_done(at_);
          }
        }
        continue;
      }
      case Mode::MinusWord:
        if (c == 'I') {
          word_ = "-Infinity";
          word_matched_ = 2;
          word_non_finite_ = true;
          word_mismatch_ = "invalid number";
          mode_ = Mode::Word;
          ++at_;
          continue;
        }
        mode_ = Mode::Number;
        continue;
      // The bytes that join, open and close the members and elements of compact text, and the
      // literals a piece holds whole, are most of those outside strings: they are taken here, in
      // the one dispatch on the mode, and every other byte through step(). A literal or string
      // taken here leaves at_ on its last byte.
      case Mode::Value:
        if (!take_value_byte(c)) step(static_cast<unsigned char>(c));
        break;
      case Mode::ArrayFirst:
        if (c == ']') {
          close_container();
        } else if (!is_space(static_cast<unsigned char>(c))) {
          begin_element();
          if (mode_ != Mode::Value || !take_value_byte(c)) step(static_cast<unsigned char>(c));
        }
        break;
      case Mode::ObjectFirst:
        if (c == '}') {
          close_container();
          break;
        }
        [[fallthrough]];
      case Mode::ObjectKey:
        if (c != '"') {
          step(static_cast<unsigned char>(c));
        } else {
          take_key_at_quote();
        }
        break;
      case Mode::ObjectColon:
        if (c != ':') {
          step(static_cast<unsigned char>(c));
        } else {
          key_colon();
        }
        break;
      case Mode::ObjectAfter: take_after_value<true>(c); break;
      case Mode::ArrayAfter: take_after_value<false>(c); break;
      case Mode::Done:
      case Mode::Word: step(static_cast<unsigned char>(c)); break;
      // Every mode is named above, so the dispatch needs no test of the range.
      default: std::unreachable();
    }
    ++at_;
  }
  if (refused_) return false;
  // A token the piece ends inside is gathered, to go on in the next piece.
  if (mode_ == Mode::String || mode_ == Mode::Number || mode_ == Mode::MinusWord) {
    const std::string_view part = piece.substr(token_begin_);
    // What token_ holds is an earlier token's unless this one began in an earlier piece.
    if (!token_cut_) token_.clear();
    if (!platform::try_reserve(token_, token_.size() + part.size())) {
      refused_ = true;
      return false;
    }
    token_.append(part);
    token_cut_ = true;
    token_begin_ = 0;
  }
  piece_ = {};
  return true;
}

std::optional<StrictJsonFault> StrictJsonStream::finish() {
  if (size_ > limits_.max_input_bytes) return StrictJsonFault{"input_too_large", "", "JSON input byte limit exceeded"};
  if (size_ >= 3 && head_[0] == 0xEF && head_[1] == 0xBB && head_[2] == 0xBF) {
    return StrictJsonFault{"json_bom", "", "UTF-8 BOM is forbidden"};
  }
  if (!utf8_fault_ && !utf8_pending_.empty()) {
    utf8_fault_ = StrictJsonFault{"invalid_utf8", "",
                                  fmt::format("incomplete utf-8 byte sequence from index {}", utf8_pending_at_)};
  }
  if (utf8_fault_) return utf8_fault_;
  piece_ = {};
  at_ = 0;
  if (mode_ == Mode::Number || mode_ == Mode::MinusWord) number_done(0);
  if (mode_ != Mode::Stopped) step(-1);
  return json_fault_;
}

void StrictJsonStream::scan_utf8(std::string_view piece) {
  const std::uint64_t base = size_ - piece.size();
  std::size_t from = 0;
  const auto invalid = [&](std::uint64_t at, std::size_t length) {
    utf8_fault_ = StrictJsonFault{"invalid_utf8", "",
                                  fmt::format("invalid utf-8 sequence of {} bytes from index {}", length, at)};
  };
  if (!utf8_pending_.empty()) {
    // A sequence the last piece cut short, completed from this one.
    const std::size_t need = sequence_length(static_cast<unsigned char>(utf8_pending_[0]));
    while (utf8_pending_.size() < need && from < piece.size()) utf8_pending_ += piece[from++];
    const auto error = find_utf8_error(utf8_pending_);
    if (error && error->error_len) {
      invalid(utf8_pending_at_ + error->valid_up_to, *error->error_len);
      return;
    }
    if (error) return;  // still short: this piece ended inside it
    utf8_pending_.clear();
  }
  const auto error = find_utf8_error(piece, from);
  if (!error) return;
  if (error->error_len) {
    invalid(base + error->valid_up_to, *error->error_len);
    return;
  }
  utf8_pending_at_ = base + error->valid_up_to;
  utf8_pending_.assign(piece.substr(error->valid_up_to));
}

void StrictJsonStream::fail(std::string_view code, std::string path, std::string detail) {
  if (!json_fault_) json_fault_ = StrictJsonFault{code, std::move(path), std::move(detail)};
  mode_ = Mode::Stopped;
}

void StrictJsonStream::fail_here(std::string_view code, std::string_view detail) {
  fail(code, pointer(), std::string(detail));
}

std::string StrictJsonStream::pointer() const {
  // Each container being read in has one step: an array its element's index, an object its
  // member's key, the last of its keys, which are followed by those of the containers inside it.
  std::string text;
  for (std::size_t f = 0; f < depth_ && frames_[f].in_value; ++f) {
    const Frame& frame = frames_[f];
    if (frame.is_object && frame.replaying) {
      const KeyRun& run = key_runs_[frame.run];
      const KeySpan& key = run.spans[frame.replayed - 1];
      append_json_pointer_segment(text, std::string_view(run.bytes.data() + key.begin, key.size));
    } else if (frame.is_object) {
      const KeySpan& key = key_spans_[(f + 1 < depth_ ? frames_[f + 1].first_key : key_count_) - 1];
      append_json_pointer_segment(text, key_text(key.begin, key.size));
    } else {
      text += '/';
      text += json_integer_text(frame.index).view();
    }
  }
  return text;
}

[[gnu::always_inline]] inline void StrictJsonStream::begin_value() {
  if (value_room_ == 0) return fail_here("member_limit", "JSON value limit exceeded");
  --value_room_;
  mode_ = Mode::Value;
}

// Inline, as every element of an array begins here.
[[gnu::always_inline]] inline void StrictJsonStream::begin_element() {
  Frame& frame = *top_;
  if (element_room_ == 0) return fail_here("member_limit", "array element limit exceeded");
  --element_room_;
  frame.in_value = true;
  begin_value();
}

bool StrictJsonStream::grow_frames() {
  if (!platform::try_allocating([&] { frames_.resize(std::max<std::size_t>(16, 2 * frames_.size())); })) return false;
  top_ = depth_ == 0 ? nullptr : frames_.data() + depth_ - 1;
  return true;
}

[[gnu::always_inline]] inline void StrictJsonStream::open_container(bool is_object) {
  if (depth_ >= limits_.max_recursion_depth) return fail_here("depth_limit", "JSON recursion depth exceeded");
  if (depth_ == frames_.size() && !grow_frames()) {
    refused_ = true;
    return;
  }
  std::uint32_t place = 0;
  if (top_ != nullptr) {
    const Frame& outer = *top_;
    const std::size_t member = outer.replaying ? outer.replayed : key_count_ - outer.first_key;
    place = (outer.place + static_cast<std::uint32_t>(outer.is_object ? member : 0) + 1) * 0x9E3779B1U;
  }
  const std::size_t run = (depth_ * kRunPlaces + (place >> 29)) * kRunWays;
  const KeySpan* replay_next = nullptr;
  const KeySpan* replay_end = nullptr;
  const char* replay_bytes = nullptr;
  if (is_object && run < key_runs_.size()) {
    const KeyRun& keys = key_runs_[run];
    replay_next = keys.spans.data();
    replay_end = replay_next + keys.spans.size();
    replay_bytes = keys.bytes.data();
  }
  top_ = frames_.data() + depth_++;
  *top_ = Frame{.is_object = is_object,
                .after_value = is_object ? Mode::ObjectAfter : Mode::ArrayAfter,
                .replaying = replay_next != replay_end,
                .first_key = key_count_,
                .key_bytes = key_bytes_,
                .replay_next = replay_next,
                .replay_end = replay_end,
                .replay_bytes = replay_bytes,
                .place = place,
                .run = run};
  mode_ = is_object ? Mode::ObjectFirst : Mode::ArrayFirst;
}

void StrictJsonStream::begin_string(bool is_key) {
  string_is_key_ = is_key;
  string_plain_ = true;
  begin_token(Mode::String);
}

[[gnu::always_inline]] inline void StrictJsonStream::key_colon() {
  top_->in_value = true;
  begin_value();
}

[[gnu::always_inline]] inline void StrictJsonStream::next_element() {
  ++top_->index;
  begin_element();
}

[[gnu::always_inline]] inline void StrictJsonStream::value_done() {
  if (top_ == nullptr) {
    mode_ = Mode::Done;
    return;
  }
  top_->in_value = false;
  mode_ = top_->after_value;
}

bool StrictJsonStream::in_key_table(const KeyTable& table, std::string_view key, std::size_t& slot) const {
  const std::size_t mask = table.size() - 1;
  for (slot = std::hash<std::string_view>{}(key) & mask; table[slot] != 0; slot = (slot + 1) & mask) {
    const KeySpan& span = key_spans_[table[slot] - 1];
    if (key_text(span.begin, span.size) == key) return true;
  }
  return false;
}

void StrictJsonStream::fill_key_table(const Frame& frame, KeyTable& table, std::size_t slots) const {
  table.assign(slots, 0);
  for (std::size_t k = frame.first_key; k < key_count_; ++k) {
    std::size_t slot = 0;
    in_key_table(table, key_text(key_spans_[k].begin, key_spans_[k].size), slot);
    table[slot] = k + 1;
  }
}

// Room for one more key of `size` bytes, so that pushing it allocates nothing.
bool StrictJsonStream::make_room_for_key(std::size_t size) {
  return platform::try_allocating([&] {
    // The keys' room and the spans' grow by doubling and are written in place, a key being a
    // few bytes.
    if (key_count_ == key_spans_.size()) key_spans_.resize(std::max<std::size_t>(64, 2 * key_spans_.size()));
    if (keys_.size() - key_bytes_ < size) keys_.resize(std::max({2 * keys_.size(), key_bytes_ + size, std::size_t{256}}));
  });
}

[[gnu::always_inline]] inline void StrictJsonStream::push_key(std::string_view key, std::uint64_t print) {
  key_spans_[key_count_++] = KeySpan{key_bytes_, key.size(), print};
  copy_piece(keys_.data() + key_bytes_, key.data(), key.size());
  key_bytes_ += key.size();
}

bool StrictJsonStream::add_key_to_table(Frame& frame, std::string_view key, std::uint64_t print) {
  const std::size_t count = key_count_ - frame.first_key;
  const std::size_t depth = depth_ - 1;
  bool added = true;
  if (!platform::try_allocating([&] {
        if (key_tables_.size() <= depth) key_tables_.resize(depth + 1);
        KeyTable& table = key_tables_[depth];
        // The table, a power of two in size, grows before it is half full, so a probe ends at an
        // empty slot. The depth's table is another object's until this one first needs it.
        if (count == kKeyScanLimit || 2 * (count + 1) > table.size()) {
          fill_key_table(frame, table, std::bit_ceil(std::max<std::size_t>(64, 4 * count)));
        }
        std::size_t slot = 0;
        added = !in_key_table(table, key, slot);
        if (added) table[slot] = key_count_ + 1;
      })) {
    refused_ = true;
    return true;
  }
  if (!added) return false;
  if (!make_room_for_key(key.size())) {
    refused_ = true;
    return true;
  }
  push_key(key, print);
  return true;
}

bool StrictJsonStream::stop_replaying(Frame& frame) {
  frame.replaying = false;
  frame.replay_next = frame.replay_end;
  const std::size_t count = frame.replayed;
  if (count == 0) return true;
  const std::size_t depth = depth_ - 1;
  const KeyRun& run = key_runs_[frame.run];
  std::size_t bytes = 0;
  for (std::size_t k = 0; k < count; ++k) bytes += run.spans[k].size;
  return platform::try_allocating([&] {
    if (key_spans_.size() - key_count_ < count) {
      key_spans_.resize(std::max({std::size_t{64}, 2 * key_spans_.size(), key_count_ + count}));
    }
    if (keys_.size() - key_bytes_ < bytes) keys_.resize(std::max({2 * keys_.size(), key_bytes_ + bytes, std::size_t{256}}));
    for (std::size_t k = 0; k < count; ++k) {
      const KeySpan& span = run.spans[k];
      std::memcpy(keys_.data() + key_bytes_, run.bytes.data() + span.begin, span.size);
      key_spans_[key_count_ + k] = KeySpan{key_bytes_, span.size, span.print};
      key_bytes_ += span.size;
      frame.key_bits |= key_bit(span.print, span.size);
    }
    key_count_ += count;
    // A large object's next key is looked up in its depth's table, as though it had grown to
    // this size key by key.
    if (count >= kKeyScanLimit) {
      if (key_tables_.size() <= depth) key_tables_.resize(depth + 1);
      fill_key_table(frame, key_tables_[depth], std::bit_ceil(std::max<std::size_t>(64, 4 * count)));
    }
  });
}

void StrictJsonStream::remember_key_run(const Frame& frame) {
  // Without the memory for it the place has no run, and its next object keeps its keys itself.
  // Only one object of a depth is open at a time, so no object is repeating the run it replaces,
  // and the place's runs may change places: the least recently used one takes the keys and
  // becomes the first.
  const std::size_t first = frame.run - frame.run % kRunWays;
  if (!platform::try_allocating([&] {
        if (key_runs_.size() <= first) key_runs_.resize((first / kRunsPerDepth + 1) * kRunsPerDepth);
        const auto ways = key_runs_.begin() + static_cast<std::ptrdiff_t>(first);
        std::rotate(ways, ways + (kRunWays - 1), ways + kRunWays);
        KeyRun& run = key_runs_[first];
        run.spans.assign(key_spans_.begin() + static_cast<std::ptrdiff_t>(frame.first_key),
                         key_spans_.begin() + static_cast<std::ptrdiff_t>(key_count_));
        // The object's keys are back to back in keys_ from its first.
        run.bytes.resize(key_bytes_ - frame.key_bytes + 2 * run.spans.size());
        char* const bytes = run.bytes.data();
        std::size_t at = 0;
        for (KeySpan& span : run.spans) {
          const std::string_view key = key_text(span.begin, span.size);
          span.begin = at;
          std::memcpy(bytes + at, key.data(), key.size());
          at += key.size();
          bytes[at++] = '"';
          bytes[at++] = ':';
          span.quick = span.size <= limits_.max_string_bytes && !json_writer_detail::text_needs_escape(key);
        }
      }) &&
      first < key_runs_.size()) {
    key_runs_[first].spans.clear();
  }
}

void StrictJsonStream::promote_key_run(std::size_t run) {
  const auto first = key_runs_.begin() + static_cast<std::ptrdiff_t>(run - run % kRunWays);
  std::rotate(first, key_runs_.begin() + static_cast<std::ptrdiff_t>(run), key_runs_.begin() + static_cast<std::ptrdiff_t>(run + 1));
}

bool StrictJsonStream::switch_key_run(Frame& frame, std::string_view key) {
  const std::size_t count = frame.replayed;
  const KeyRun& now = key_runs_[frame.run];
  const std::size_t first = frame.run - frame.run % kRunWays;
  for (std::size_t way = first; way < first + kRunWays; ++way) {
    const KeyRun& other = key_runs_[way];
    if (way == frame.run || other.spans.size() <= count) continue;
    const KeySpan& next = other.spans[count];
    if (next.size != key.size() || std::memcmp(other.bytes.data() + next.begin, key.data(), key.size()) != 0) continue;
    // The keys replayed so far are the other run's first ones: each of the same size, and all
    // their bytes alike.
    bool same = true;
    for (std::size_t k = 0; k < count && same; ++k) same = now.spans[k].size == other.spans[k].size;
    if (!same || (count > 0 && std::memcmp(now.bytes.data(), other.bytes.data(), next.begin) != 0)) continue;
    frame.run = way;
    frame.replayed = count + 1;
    frame.replay_next = other.spans.data() + count + 1;
    frame.replay_end = other.spans.data() + other.spans.size();
    frame.replay_bytes = other.bytes.data();
    return true;
  }
  return false;
}

[[gnu::always_inline]] inline bool StrictJsonStream::add_key(std::string_view key) {
  Frame& frame = *top_;
  if (frame.replaying) {
    const KeyRun& run = key_runs_[frame.run];
    if (frame.replayed < run.spans.size()) {
      const KeySpan& span = run.spans[frame.replayed];
      if (span.size == key.size() && same_key_bytes(run.bytes.data() + span.begin, key.data(), key.size())) {
        ++frame.replayed;
        ++frame.replay_next;
        return true;
      }
    }
    if (switch_key_run(frame, key)) return true;
    if (!stop_replaying(frame)) {
      refused_ = true;
      return true;
    }
  }
  const std::uint64_t print = key_print(key);
  if (key_count_ - frame.first_key >= kKeyScanLimit) return add_key_to_table(frame, key, print);
  const std::uint64_t bit = key_bit(print, key.size());
  if ((frame.key_bits & bit) != 0) {
    for (std::size_t k = frame.first_key; k < key_count_; ++k) {
      const KeySpan& span = key_spans_[k];
      if (span.print == print && span.size == key.size() &&
          std::memcmp(keys_.data() + span.begin, key.data(), key.size()) == 0) {
        return false;
      }
    }
  }
  if ((key_count_ == key_spans_.size() || keys_.size() - key_bytes_ < key.size()) &&
      !make_room_for_key(key.size())) {
    refused_ = true;
    return true;
  }
  frame.key_bits |= bit;
  push_key(key, print);
  return true;
}

void StrictJsonStream::begin_token(Mode mode) {
  token_begin_ = at_;
  token_cut_ = false;
  mode_ = mode;
}

std::string_view StrictJsonStream::token_through(std::size_t end) {
  const std::string_view part = piece_.substr(token_begin_, end - token_begin_);
  if (!token_cut_) return part;
  if (!platform::try_reserve(token_, token_.size() + part.size())) {
    refused_ = true;
    return {};
  }
  token_.append(part);
  return token_;
}

// A token with a backslash or a control byte: decoded, or its fault found. Without escapes the
// token is its own text and is only checked.
bool StrictJsonStream::decode_string(std::string_view token, std::string_view& text) {
  const bool escaped = token.find('\\') != std::string_view::npos;
  std::string* target = nullptr;
  if (escaped) {
    scratch_.clear();
    target = &scratch_;
  }
  std::expected<std::size_t, JsonStringFaultAt> decoded;
  if (!platform::try_allocating([&] { decoded = decode_json_string(token, 1, target, false); })) {
    refused_ = true;
    return false;
  }
  if (!decoded) {
    std::size_t line = 1;
    std::size_t column = 0;
    for (char c : token.substr(0, decoded.error().offset + 1)) {
      if (c == '\n') {
        ++line;
        column = 0;
      } else {
        ++column;
      }
    }
    fail_here("invalid_json", fmt::format("{} at line {} column {}", json_string_fault_message(decoded.error().fault),
                                          line, column));
    return false;
  }
  if (escaped) text = scratch_;
  return true;
}

void StrictJsonStream::string_done_gathered(std::size_t end) {
  const std::string_view token = token_cut_ ? token_through(end) : piece_.substr(token_begin_, end - token_begin_);
  token_cut_ = false;
  if (refused_) return;
  std::string_view text = token.substr(1, token.size() - 2);
  if (!string_plain_ && !decode_string(token, text)) return;
  text_done(text);
}

[[gnu::always_inline]] inline void StrictJsonStream::text_done(std::string_view text) {
  if (text.size() > limits_.max_string_bytes) return fail_here("string_limit", "decoded string limit exceeded");
  if (text.size() > string_room_) return fail_here("total_string_limit", "total string limit exceeded");
  string_room_ -= text.size();
  if (!string_is_key_) return value_done();
  if (!add_key(text)) return fail_here("duplicate_key", "duplicate object key");
  if (refused_) return;
  if (member_room_ == 0) return fail_here("member_limit", "object member limit exceeded");
  --member_room_;
  mode_ = Mode::ObjectColon;
}

void StrictJsonStream::number_done(std::size_t end) {
  // Most numbers stand whole in their piece.
  const std::string_view token =
      token_cut_ ? token_through(end) : std::string_view(piece_.data() + token_begin_, end - token_begin_);
  token_cut_ = false;
  if (refused_) return;
  // Most numbers of a drawing are of these two forms, which need no reading to be judged.
  if (is_plain_number(token)) return value_done();
  JsonTextReader::Options options;
  options.check_utf8 = false;
  options.refuse_out_of_range_numbers = false;
  JsonTextReader reader(token, options);
  JsonNumber number;
  if (!reader.read_number(number)) {
    return fail_here("invalid_json",
                     reader.fault() == JsonSyntaxFault::LeadingZero ? "leading zero in number" : "invalid number");
  }
  if (reader.last_number_was_integer()) {
    // Integers must fit 64 signed bits; -0 reads as a double and is zero.
    const bool fits = number.kind() == JsonNumber::Kind::Signed ||
                      (number.kind() == JsonNumber::Kind::Unsigned &&
                       number.unsigned_value() <= static_cast<std::uint64_t>(INT64_MAX)) ||
                      (number.kind() == JsonNumber::Kind::Float && number.float_value() == 0);
    if (!fits) return fail_here("integer_range", "integer is outside signed 64-bit");
  }
  // The reader may stop inside the run ("1-2"): the bytes it left follow the number. None of
  // them can begin a token, so the first is a fault of the mode the number leaves.
  const std::size_t taken = reader.offset();
  value_done();
  if (taken < token.size()) step(static_cast<unsigned char>(token[taken]));
}

void StrictJsonStream::step(int byte) {
  switch (mode_) {
    case Mode::Stopped: return;
    // A string, a number or a "-" reaches here only at the end of the text.
    case Mode::String: return fail_here("invalid_json", "unterminated string");
    case Mode::Number:
    case Mode::MinusWord: return;
    case Mode::Word:
      if (byte == -1 || static_cast<char>(byte) != word_[word_matched_]) {
        return fail_here("invalid_json", word_mismatch_);
      }
      if (++word_matched_ < word_.size()) return;
      if (word_non_finite_) return fail("invalid_json", "", "non-finite numbers are invalid JSON");
      return value_done();
    default: break;
  }
  if (is_space(byte)) return;
  switch (mode_) {
    case Mode::Value: {
      const auto word = [&](std::string_view whole, bool non_finite, std::string_view mismatch) {
        word_ = whole;
        word_matched_ = 1;
        word_non_finite_ = non_finite;
        word_mismatch_ = mismatch;
        mode_ = Mode::Word;
      };
      switch (byte) {
        case '"': return begin_string(false);
        case '[': return open_container(false);
        case '{': return open_container(true);
        case 'n': return word("null", false, "invalid literal");
        case 't': return word("true", false, "invalid literal");
        case 'f': return word("false", false, "invalid literal");
        case 'N': return word("NaN", true, "unexpected token");
        case 'I': return word("Infinity", true, "unexpected token");
        case '-': return begin_token(Mode::MinusWord);
        default:
          if (is_digit(byte)) return begin_token(Mode::Number);
          return fail_here("invalid_json", "unexpected token");
      }
      return;
    }
    case Mode::ArrayFirst:
      if (byte == ']') break;
      begin_element();
      return step(byte);
    case Mode::ArrayAfter:
      if (byte == ']') break;
      if (byte != ',') return fail_here("invalid_json", "unexpected token");
      return next_element();
    case Mode::ObjectFirst:
      if (byte == '}') break;
      mode_ = Mode::ObjectKey;
      return step(byte);
    case Mode::ObjectKey:
      if (byte != '"') return fail_here("invalid_json", "unexpected token");
      return begin_string(true);
    case Mode::ObjectColon:
      if (byte != ':') return fail_here("invalid_json", "unexpected token");
      return key_colon();
    case Mode::ObjectAfter:
      if (byte == '}') break;
      if (byte != ',') return fail_here("invalid_json", "unexpected token");
      mode_ = Mode::ObjectKey;
      return;
    case Mode::Done:
      if (byte == -1) return;
      return fail("invalid_json", "", "trailing data");
    default: return;
  }
  close_container();
}

[[gnu::always_inline]] inline void StrictJsonStream::close_container() {
  const Frame& frame = *top_;
  if (frame.is_object) {
    if (!frame.replaying && key_count_ > frame.first_key) {
      remember_key_run(frame);
    } else if (frame.replaying && frame.run % kRunWays != 0) {
      promote_key_run(frame.run);
    }
    key_bytes_ = frame.key_bytes;
    key_count_ = frame.first_key;
  }
  top_ = --depth_ == 0 ? nullptr : top_ - 1;
  value_done();
}

}  // namespace norvex::core
