#pragma once

// The one JSON writer. A value goes to a sink piece by piece, so that a caller can measure
// the output before building it, or stop at a byte limit, with the very code that writes it.
// A sink offers `bool write(std::string_view piece)`; false stops the writing. Only the few
// sources that write JSON include this header.

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/json_key.hpp"
#include "platform/memory.hpp"

namespace norvex::core {

enum class JsonLayout {
  Compact,  // no white space between tokens
  Pretty,   // one member or item per line, two spaces per level, ": " after each key
};

// Whether a sink declares `static constexpr bool kJoinsPieces = true`: only the bytes it is
// given count, not how they are cut into pieces, so the writers may hand it fewer, longer ones.
// A sink that counts or limits pieces leaves it out and gets them one by one.
template <class Sink>
constexpr bool sink_joins_pieces() {
  if constexpr (requires { Sink::kJoinsPieces; }) {
    return Sink::kJoinsPieces;
  } else {
    return false;
  }
}

// Whether a sink declares `static constexpr bool kJoinsPiecesWithinRoom = true` and offers
// `bool has_room(std::size_t n) const` and `write_joined`: it counts pieces as they are cut (a
// limit refuses the piece that passes it), but pieces that all fit in the room it has left are
// counted alike cut or joined, so the writers hand it pieces joined where it says they fit, and
// one by one elsewhere.
template <class Sink>
constexpr bool sink_joins_pieces_within_room() {
  return requires { requires Sink::kJoinsPiecesWithinRoom; };
}

// Whether the writers may hand the sink pieces joined, and whether they may here, the joined
// pieces `bytes` long.
template <class Sink>
constexpr bool sink_may_join_pieces() {
  return sink_joins_pieces<Sink>() || sink_joins_pieces_within_room<Sink>();
}
template <class Sink>
[[gnu::always_inline]] inline bool sink_joins_here(const Sink& sink, std::size_t bytes) {
  if constexpr (sink_joins_pieces<Sink>()) {
    return true;
  } else if constexpr (sink_joins_pieces_within_room<Sink>()) {
    return sink.has_room(bytes);
  } else {
    return false;
  }
}

// Whether a sink declares `static constexpr bool kInlinesMembers = true`: a member of compact
// text with a plain name is written inline where it is written, its name's length known there,
// and only the other members through a call. Every member then costs its unit more to compile,
// so a sink asks for it only where the writers of its documents' rows are generated apart.
template <class Sink>
constexpr bool sink_inlines_members() {
  return requires { requires Sink::kInlinesMembers; };
}

// The inside of a string literal: the standard escapes, other control characters as \u00xx.
// Runs of characters that need no escape go to the sink as one piece.
namespace json_writer_detail {

// The bytes a string literal cannot hold as they are.
inline constexpr auto kNeedsEscape = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = true;
  table['"'] = true;
  table['\\'] = true;
  return table;
}();

}  // namespace json_writer_detail

// Pieces one after another: as one call where the sink takes them so (a sink that joins pieces
// may offer `bool write_joined(std::string_view...)`), else one at a time.
template <class Sink, class... Pieces>
[[gnu::always_inline]] inline bool write_joined(Sink& sink, const Pieces&... pieces) {
  if constexpr (requires { sink.write_joined(std::string_view(pieces)...); }) {
    return sink.write_joined(std::string_view(pieces)...);
  } else {
    return (sink.write(std::string_view(pieces)) && ...);
  }
}

namespace json_writer_detail {

// The body of a text that needs at least one escape.
template <class Sink>
bool write_escaped_string_body(Sink& sink, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!json_writer_detail::kNeedsEscape[c]) continue;
    if (i > run_start && !sink.write(text.substr(run_start, i - run_start))) return false;
    run_start = i + 1;
    char escape[6] = {'\\', 0, 0, 0, 0, 0};
    std::size_t length = 2;
    switch (c) {
      case '"': escape[1] = '"'; break;
      case '\\': escape[1] = '\\'; break;
      case '\b': escape[1] = 'b'; break;
      case '\t': escape[1] = 't'; break;
      case '\n': escape[1] = 'n'; break;
      case '\f': escape[1] = 'f'; break;
      case '\r': escape[1] = 'r'; break;
      default:
        escape[1] = 'u';
        escape[2] = '0';
        escape[3] = '0';
        escape[4] = kHex[c >> 4];
        escape[5] = kHex[c & 0xF];
        length = 6;
    }
    if (!sink.write(std::string_view(escape, length))) return false;
  }
  return run_start >= text.size() || sink.write(text.substr(run_start));
}

}  // namespace json_writer_detail

template <class Sink>
bool write_json_string_body(Sink& sink, std::string_view text) {
  // Most texts need no escape and go to the sink whole.
  if (!json_writer_detail::text_needs_escape(text)) return text.empty() || sink.write(text);
  return json_writer_detail::write_escaped_string_body(sink, text);
}

// A string literal of a text that needs no escape, which the caller knows or has tested: a sink
// that joins pieces takes the text and its quotation marks at once.
template <class Sink>
[[gnu::always_inline]] inline bool write_plain_json_string(Sink& sink, std::string_view text) {
  if constexpr (sink_may_join_pieces<Sink>()) {
    if (sink_joins_here(sink, text.size() + 2)) return write_joined(sink, "\"", text, "\"");
  }
  return sink.write("\"") && (text.empty() || sink.write(text)) && sink.write("\"");
}

// A string literal: the text between quotation marks, escaped as above.
template <class Sink>
bool write_json_string(Sink& sink, std::string_view text) {
  if (!json_writer_detail::text_needs_escape(text)) return write_plain_json_string(sink, text);
  return sink.write("\"") && json_writer_detail::write_escaped_string_body(sink, text) && sink.write("\"");
}

namespace json_writer_detail {

template <class Sink>
bool write_indentation(Sink& sink, std::size_t level) {
  for (std::size_t i = 0; i < level; ++i) {
    if (!sink.write("  ")) return false;
  }
  return true;
}

// For sinks that join pieces: ",\n" and the indentation of a level, then the opening quotation
// mark of a member's name, as one piece per level up to kJoinedLevels; the comma is left out by
// starting one character later, the quotation mark by stopping one earlier.
inline constexpr std::size_t kJoinedLevels = 32;
inline constexpr auto kJoinedBreaks = [] {
  std::array<std::array<char, 2 * kJoinedLevels + 3>, kJoinedLevels + 1> breaks{};
  for (std::size_t level = 0; level <= kJoinedLevels; ++level) {
    auto& piece = breaks[level];
    piece[0] = ',';
    piece[1] = '\n';
    for (std::size_t i = 0; i < 2 * level; ++i) piece[2 + i] = ' ';
    piece[2 + 2 * level] = '"';
  }
  return breaks;
}();
inline std::string_view joined_break(std::size_t level) {
  return std::string_view(kJoinedBreaks[level].data(), 2 * level + 3);
}

}  // namespace json_writer_detail

// The pieces below are chosen as string views, not as literals: a choice between two literals is
// a pointer whose length would be counted at run time.

// One array or object whose items the caller writes one at a time, in the very pieces that
// write_json_value uses, so that a document can be streamed without first being built as a
// value. Items written after next_item or next_member go `inner_level()` levels in.
template <class Sink>
class JsonContainerWriter {
 public:
  enum class Kind { Array, Object };

  JsonContainerWriter(Sink& sink, Kind kind, JsonLayout layout, std::size_t level)
      : sink_(sink), kind_(kind), layout_(layout), level_(level) {}

  std::size_t inner_level() const { return level_ + 1; }
  Sink& sink() { return sink_; }

  // For an open container whose first items were written elsewhere: the next is not the first.
  void continue_after_items() { empty_ = false; }

  [[gnu::always_inline]] bool open() {
    return sink_.write(kind_ == Kind::Array ? std::string_view("[") : std::string_view("{"));
  }

  // Opens a container whose item count is known: one known to be empty is written whole ("[]"
  // or "{}") at once, and close() then writes nothing. A sink that has its members written
  // inline has it written inline too: nearly every row it is given opens one.
  [[gnu::always_inline]] bool open(bool known_empty) {
    if constexpr (sink_inlines_members<Sink>()) {
      return known_empty ? open_empty() : open();
    } else {
      return open_known(known_empty);
    }
  }

  // The separator and indentation before the next item of an array. A sink that has its members
  // written inline has a compact array's comma written inline too.
  [[gnu::always_inline]] bool next_item() {
    if constexpr (sink_inlines_members<Sink>()) {
      if (layout_ == JsonLayout::Compact) {
        const bool first = empty_;
        empty_ = false;
        return first || sink_.write(",");
      }
    }
    return write_item_break();
  }

  // The separator, indentation and name before the next member's value of an object.
  [[gnu::always_inline]] bool next_member(JsonKey key) {
    if constexpr (sink_inlines_members<Sink>()) {
      if (layout_ == JsonLayout::Compact && key.plain()) return write_compact_plain_name(key);
    }
    return write_member_name(key);
  }

  // The next member, whose value is the string. Compact text takes a plain name and a string
  // without escapes, with their separator, colon and quotation marks, in one call to a sink
  // that joins pieces; the pieces are those next_member and write_json_string would write.
  [[gnu::always_inline]] bool next_string_member(JsonKey key, std::string_view text) {
    if constexpr (sink_inlines_members<Sink>()) {
      if (layout_ == JsonLayout::Compact && key.plain() && write_compact_plain_string_member(key, text)) return true;
    }
    return write_string_member(key, text);
  }

  // The next member, whose value is JSON text the caller made whole (a number as it was stored):
  // a sink that joins pieces takes a plain name with its separator, colon and that text in one
  // call; any other sink the pieces next_member and the value give.
  [[gnu::always_inline]] bool next_member_with_value(JsonKey key, std::string_view value) {
    if constexpr (sink_may_join_pieces<Sink>()) {
      if (key.plain() && joins_names() && sink_joins_here(sink_, joined_member_bytes(key) + value.size())) {
        return write_joined_member(key, value);
      }
    }
    return next_member(key) && sink_.write(value);
  }

  // Empty arrays and objects close on the same line: [] and {}. A sink that has its members
  // written inline has a compact container's bracket written inline too.
  [[gnu::always_inline]] bool close() {
    if constexpr (sink_inlines_members<Sink>()) {
      if (closed_) return true;
      if (layout_ == JsonLayout::Compact) return sink_.write(bracket());
    }
    return write_close();
  }

 private:
  bool open_known(bool known_empty) { return known_empty ? open_empty() : open(); }

  bool open_empty() {
    closed_ = true;
    return sink_.write(kind_ == Kind::Array ? std::string_view("[]") : std::string_view("{}"));
  }

  std::string_view bracket() const { return kind_ == Kind::Array ? std::string_view("]") : std::string_view("}"); }

  bool write_item_break() {
    const bool first = empty_;
    empty_ = false;
    if (layout_ == JsonLayout::Compact) return first || sink_.write(",");
    if constexpr (sink_may_join_pieces<Sink>()) {
      if (level_ + 1 <= json_writer_detail::kJoinedLevels) {
        const std::string_view piece = json_writer_detail::joined_break(level_ + 1);
        const std::string_view joined = piece.substr(first ? 1 : 0, piece.size() - (first ? 2 : 1));
        if (sink_joins_here(sink_, joined.size())) return sink_.write(joined);
      }
    }
    return sink_.write(first ? std::string_view("\n") : std::string_view(",\n")) && json_writer_detail::write_indentation(sink_, level_ + 1);
  }

  bool write_close() {
    if (closed_) return true;
    if (empty_ || layout_ == JsonLayout::Compact) return sink_.write(bracket());
    return sink_.write("\n") && json_writer_detail::write_indentation(sink_, level_) && sink_.write(bracket());
  }

  std::string_view compact_member_start() const { return empty_ ? std::string_view("\"") : std::string_view(",\""); }

  [[gnu::always_inline]] bool write_compact_plain_name(JsonKey key) {
    const std::string_view before = compact_member_start();
    empty_ = false;
    return write_joined(sink_, before, key.text(), std::string_view("\":"));
  }

  // A sink that offers write_joined_if_plain tests the text as it copies it, and takes nothing
  // when the text needs an escape or the sink has no room for it inline.
  [[gnu::always_inline]] bool write_compact_plain_string_member(JsonKey key, std::string_view text) {
    if constexpr (requires { sink_.write_joined_if_plain(text, text); }) {
      if (!sink_.write_joined_if_plain(text, compact_member_start(), key.text(), std::string_view("\":\""))) return false;
      empty_ = false;
      return true;
    } else {
      return false;
    }
  }

  // Whether a sink that joins pieces takes a member's separator and name as one piece: always in
  // compact text, and up to kJoinedLevels in pretty text.
  bool joins_names() const {
    return layout_ == JsonLayout::Compact || level_ + 1 <= json_writer_detail::kJoinedLevels;
  }

  // The length of a plain name with the separator before it and the colon after it, as
  // write_joined_member() and write_compact_plain_name() join them.
  std::size_t joined_member_bytes(JsonKey key) const {
    if (layout_ == JsonLayout::Compact) return (empty_ ? 1 : 2) + key.text().size() + 2;
    return json_writer_detail::joined_break(level_ + 1).size() - (empty_ ? 1 : 0) + key.text().size() + 3;
  }

  // The separator, the quotation marks around the name, its colon and what follows them, for a
  // sink that joins pieces, a plain name and names that joins_names() joins: one call.
  template <class... Rest>
  [[gnu::always_inline]] bool write_joined_member(JsonKey key, Rest... rest) {
    const bool first = empty_;
    empty_ = false;
    const bool compact = layout_ == JsonLayout::Compact;
    const std::string_view before = compact ? std::string_view(",\"").substr(first ? 1 : 0)
                                            : json_writer_detail::joined_break(level_ + 1).substr(first ? 1 : 0);
    const std::string_view after = compact ? std::string_view("\":") : std::string_view("\": ");
    return write_joined(sink_, before, key.text(), after, rest...);
  }

  bool write_member_name(JsonKey key) {
    const std::string_view name = key.text();
    if constexpr (sink_joins_pieces_within_room<Sink>()) {
      if (key.plain() && joins_names() && sink_joins_here(sink_, joined_member_bytes(key))) {
        return layout_ == JsonLayout::Compact ? write_compact_plain_name(key) : write_joined_member(key);
      }
    }
    if constexpr (sink_joins_pieces<Sink>()) {
      // The separator, the name and what follows it, as one call for a name without escapes.
      const bool compact = layout_ == JsonLayout::Compact;
      if (compact && key.plain()) return write_compact_plain_name(key);
      if (joins_names()) {
        if (key.plain()) return write_joined_member(key);
        const bool first = empty_;
        empty_ = false;
        const std::string_view before =
            compact ? std::string_view(",\"").substr(first ? 1 : 0)
                    : json_writer_detail::joined_break(level_ + 1).substr(first ? 1 : 0);
        const std::string_view after = compact ? std::string_view("\":") : std::string_view("\": ");
        return sink_.write(before) && json_writer_detail::write_escaped_string_body(sink_, name) && sink_.write(after);
      }
    }
    return next_item() && write_json_string(sink_, name) && sink_.write(layout_ == JsonLayout::Pretty ? std::string_view(": ") : std::string_view(":"));
  }

  bool write_string_member(JsonKey key, std::string_view text) {
    if constexpr (sink_joins_pieces<Sink>()) {
      if (!sink_inlines_members<Sink>() && layout_ == JsonLayout::Compact && key.plain() &&
          write_compact_plain_string_member(key, text)) {
        return true;
      }
      if (key.plain() && joins_names() && !json_writer_detail::text_needs_escape(text)) {
        return write_joined_member(key, std::string_view("\""), text, std::string_view("\""));
      }
    }
    if constexpr (sink_joins_pieces_within_room<Sink>()) {
      if (key.plain() && joins_names() && sink_joins_here(sink_, joined_member_bytes(key) + text.size() + 2) &&
          !json_writer_detail::text_needs_escape(text)) {
        return write_joined_member(key, std::string_view("\""), text, std::string_view("\""));
      }
    }
    return next_member(key) && write_json_string(sink_, text);
  }

  Sink& sink_;
  Kind kind_;
  JsonLayout layout_;
  std::size_t level_;
  bool empty_ = true;
  bool closed_ = false;
};

// The value `level` levels in; empty arrays and objects are [] and {}; no final newline.
template <class Sink>
bool write_json_value(Sink& sink, const JsonValue& value, JsonLayout layout, std::size_t level = 0) {
  using Container = JsonContainerWriter<Sink>;
  if (value.is_null()) return sink.write("null");
  if (value.is_bool()) return sink.write(value.as_bool() ? std::string_view("true") : std::string_view("false"));
  if (value.is_number()) return sink.write(json_number_text(value.as_number()).view());
  if (value.is_string()) return write_json_string(sink, value.as_string());
  if (value.is_array()) {
    Container array(sink, Container::Kind::Array, layout, level);
    if (!array.open()) return false;
    for (const auto& item : value.as_array()) {
      if (!array.next_item() || !write_json_value(sink, item, layout, array.inner_level())) return false;
    }
    return array.close();
  }
  Container object(sink, Container::Kind::Object, layout, level);
  if (!object.open()) return false;
  for (const auto& [name, item] : value.as_object()) {
    if (!object.next_member(name) || !write_json_value(sink, item, layout, object.inner_level())) return false;
  }
  return object.close();
}

// Copies a piece of any length; most pieces a writer hands over are a few bytes long, and these
// are copied here rather than by a call, as two copies of a fixed size that overlap where the
// piece is shorter than both.
[[gnu::always_inline]] inline void copy_piece(char* to, const char* from, std::size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// Copies a piece of at most 16 bytes as one block of 16, and a longer one as copy_piece() does:
// for a piece whose source holds 16 bytes from its start, written where the bytes past its end
// are written over or never read.
[[gnu::always_inline]] inline void copy_piece_in_block(char* to, const char* from, std::size_t n) {
  if (n <= 16) [[likely]] {
    std::memcpy(to, from, 16);
  } else {
    copy_piece(to, from, n);
  }
}

namespace json_writer_detail {

// Copies the text to `to` and tells whether no byte of it needs an escape: the bytes are tested
// as they are copied rather than read twice. A text shorter than sixteen bytes is copied as
// copy_piece() copies it, and the bytes read are the ones tested.
[[gnu::always_inline]] inline bool copy_text_if_plain(char* to, std::string_view text) {
  const char* from = text.data();
  const std::size_t n = text.size();
  if (n >= 16) {
#if defined(__SSE2__)
    const auto copy16 = [&](std::size_t at) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + at), bytes);
      return escape_mask16(bytes);
    };
    unsigned special = 0;
    std::size_t i = 0;
    for (; n - i >= 16; i += 16) special |= copy16(i);
    if (i < n) special |= copy16(n - 16);
    return special == 0;
#else
    std::memcpy(to, from, n);
    return !text_needs_escape(text);
#endif
  }
  // The text's bytes as two words, those of a text under eight bytes read twice, and under four
  // among spaces, which need no escape.
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
  if (n >= 8) {
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::memcpy(&low, from, 4);
    std::memcpy(&high, from + n - 4, 4);
    std::memcpy(to, &low, 4);
    std::memcpy(to + n - 4, &high, 4);
    head = low | (std::uint64_t{high} << 32);
    tail = head;
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
    const auto byte = [](char c) { return std::uint64_t{static_cast<unsigned char>(c)}; };
    head = 0x2020202020000000ULL | byte(from[0]) | (byte(from[n / 2]) << 8) | (byte(from[n - 1]) << 16);
    tail = head;
  } else {
    return true;
  }
#if defined(__SSE2__)
  return escape_mask16(_mm_set_epi64x(static_cast<long long>(tail), static_cast<long long>(head))) == 0;
#else
  return !word_needs_escape(head) && !word_needs_escape(tail);
#endif
}

}  // namespace json_writer_detail

// The sink that appends every piece to a string.
class JsonStringSink {
 public:
  static constexpr bool kJoinsPieces = true;

  explicit JsonStringSink(std::string& out) : out_(out) {}
  bool write(std::string_view piece) {
    out_.append(piece);
    return true;
  }

 private:
  std::string& out_;
};

// The sink that writes a long document's many short pieces straight into room kept at the end
// of a string, a window of it at a time: each piece then costs a copy into its place rather than
// a call into the string, and no copy more. The string holds the window beyond what is written
// while it is open; flush(), which the owner calls before it reads the string, and the sink's end
// cut the string back to what was written.
class JsonBufferedStringSink {
 public:
  static constexpr bool kJoinsPieces = true;

  explicit JsonBufferedStringSink(std::string& out) : out_(out) {}
  JsonBufferedStringSink(const JsonBufferedStringSink&) = delete;
  JsonBufferedStringSink& operator=(const JsonBufferedStringSink&) = delete;
  ~JsonBufferedStringSink() { close_window(); }

  [[gnu::always_inline]] bool write(std::string_view piece) {
    if (piece.size() > static_cast<std::size_t>(end_ - at_)) [[unlikely]] {
      write_past_window(piece);
      return true;
    }
    copy_piece(at_, piece.data(), piece.size());
    at_ += piece.size();
    return true;
  }
  template <std::same_as<std::string_view>... Pieces>
  [[gnu::always_inline]] bool write_joined(Pieces... pieces) {
    return write_joined_by<copy_piece>(pieces...);
  }
  // The same for pieces whose sources each hold 16 bytes from the piece's start, which the
  // caller makes sure of: a piece of up to 16 bytes is copied as one block of 16, the bytes past
  // its end landing where the next piece goes or in the window's slack.
  template <std::same_as<std::string_view>... Pieces>
  [[gnu::always_inline]] bool write_joined_in_blocks(Pieces... pieces) {
    return write_joined_by<copy_piece_in_block>(pieces...);
  }
  void flush() { close_window(); }
  // The bytes written so far, flushed or not.
  std::size_t size() const {
    return at_ != nullptr ? static_cast<std::size_t>(at_ - out_.data()) : out_.size();
  }

 private:
  static constexpr std::size_t kWindowBytes = 4096;
  // Past the window, for the block copied past the end of the last piece that fits.
  static constexpr std::size_t kSlackBytes = 16;
  // Room reserved in the string is made ready a stretch at a time, just ahead of the writing.
  // Reservations are made generously, from estimates, and a page made ready is as costly as one
  // written: a short stretch keeps what is made ready and never written to a fraction of a page
  // run, where a stretch of a MiB made a dump of a sheet of a few hundred KiB back twice the
  // pages it wrote.
  static constexpr std::size_t kPreparedStretch = std::size_t{64} << 10;
  // The pages the system maps are this size or a multiple of it.
  static constexpr std::size_t kSmallestPageBytes = 4096;

  // A string reserved far ahead (a long document) has its reserved room backed by huge pages
  // where the system can, and its next stretch of that room backed in one call rather than a
  // page fault at a time; short strings never ask. `written` is where the writing is.
  void prepare_room_ahead(std::size_t written) {
    if (out_.data() != prepared_data_) {
      prepared_data_ = out_.data();
      prepared_ = written;
      platform::prefer_huge_pages(out_.data() + written, out_.capacity() - written);
    }
    if (written + kPreparedStretch / 2 < prepared_) return;
    // A stretch ends where a page begins, so that the next begins where it ends: a page that an
    // end cut through was made ready by neither, and faulted once written.
    std::size_t end = std::min(out_.capacity(), written + kPreparedStretch);
    end -= (reinterpret_cast<std::uintptr_t>(out_.data()) + end) % kSmallestPageBytes;
    const std::size_t from = std::max(prepared_, written);
    if (end < from + kPreparedStretch / 4) return;
    platform::prepare_pages_for_writing(out_.data() + from, end - from);
    prepared_ = end;
  }

  // The string cut back to what is written; the window is closed.
  void close_window() {
    if (at_ == nullptr) return;
    out_.resize(static_cast<std::size_t>(at_ - out_.data()));
    at_ = nullptr;
    end_ = nullptr;
  }

  // A window of `window` bytes after what is written, within the string's reserved room with its
  // slack: the string is lengthened over it, its bytes left as they are until pieces are written
  // there.
  void open_window(std::size_t window) {
    const std::size_t written = out_.size();
    out_.resize_and_overwrite(written + window + kSlackBytes, [](char*, std::size_t n) { return n; });
    at_ = out_.data() + written;
    end_ = at_ + window;
    prepare_room_ahead(written);
  }

  // The pieces joined in the window by `copy`, or written one by one past it where they do not
  // fit, or where no window is open; copied through a pointer of its own, which the bytes copied
  // cannot be taken to change.
  template <auto copy, std::same_as<std::string_view>... Pieces>
  [[gnu::always_inline]] bool write_joined_by(Pieces... pieces) {
    if ((std::size_t{1} + ... + pieces.size()) > static_cast<std::size_t>(end_ - at_)) [[unlikely]] {
      return (write(pieces) && ...);
    }
    char* at = at_;
    ((copy(at, pieces.data(), pieces.size()), at += pieces.size()), ...);
    at_ = at;
    return true;
  }

  // A piece the window cannot hold goes into the next window, which holds it; past the string's
  // reserved room it is appended instead, and the string grows as an append makes it grow, so
  // that the window alone never makes it grow.
  [[gnu::noinline]] void write_past_window(std::string_view piece) {
    close_window();
    const std::size_t room = out_.capacity() - out_.size();
    if (room < piece.size() + kSlackBytes) {
      out_.append(piece);
      return;
    }
    open_window(std::max(piece.size(), std::min(kWindowBytes, room - kSlackBytes)));
    std::memcpy(at_, piece.data(), piece.size());
    at_ += piece.size();
  }

  std::string& out_;
  char* at_ = nullptr;   // where the next piece goes, in the open window
  char* end_ = nullptr;  // the window's end, before its slack
  const char* prepared_data_ = nullptr;
  std::size_t prepared_ = 0;  // the room from out_.data() up to here is ready
};

}  // namespace norvex::core
