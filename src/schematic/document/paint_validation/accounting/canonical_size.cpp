/*
 * Counts how many bytes and UTF-16 units the compact JSON form of paint values takes, without
 * building that text. The functions share a CanonicalSizeCounter, which holds both totals, the
 * nesting depth and the path to the value being counted. Objects are opened with
 * begin_json_object, given their members in a fixed order, and closed with end_json_object, while
 * a CanonicalObjectState tracks commas and keys still waiting for a value. A failure turns the
 * current path into a JSON pointer. The counter is left where it stood at that moment, with path
 * and depth not unwound, so a count cannot be carried on after a failure.
 */
#include "schematic/document/paint_validation/accounting/canonical_size.hpp"

#include <array>
#include <cmath>

#include "core/byte_words.hpp"
#include "core/json_key.hpp"
#include "core/json_number.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic::paint_validation {

namespace {

// The first integer refused for an unsigned number: 9007199254740991 passes and 9007199254740992
// fails, because from here on a double no longer tells all neighbouring integers apart.
constexpr std::uint64_t kTwoPow53 = 9007199254740992ULL;

// What each byte of a text adds to its string literal: the bytes it is written as (two for the
// short escapes, six for the other control bytes, else itself), and the UTF-16 units of the
// character it starts (none for a continuation byte, two for a four-byte sequence).
constexpr auto kWrittenBytes = [] {
  std::array<std::uint8_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) table[byte] = byte < 0x20 ? 6 : 1;
  // The quotation mark, the backslash, and the control bytes written \b, \t, \n, \f and \r.
  for (const int byte : {0x22, 0x5C, 0x08, 0x09, 0x0A, 0x0C, 0x0D}) table[byte] = 2;
  return table;
}();
constexpr auto kUtf16Units = [] {
  std::array<std::uint8_t, 256> table{};
  // Units belong to the text itself, not to its escaped form: a newline is written in two bytes
  // but is one unit. The bytes C3 A9 give 1 + 0, and a four-byte sequence gives 2 + 0 + 0 + 0.
  // Nothing here checks that the UTF-8 is well formed.
  for (int byte = 0; byte < 256; ++byte) table[byte] = (byte & 0xC0) == 0x80 ? 0 : byte >= 0xF0 ? 2 : 1;
  return table;
}();

// Whether a text's string literal is its bytes within quotation marks, one UTF-16 unit a byte:
// ASCII with no quotation mark, backslash or control byte.
constexpr bool is_plain_text(std::string_view text) {
  // An empty text is plain, and so is one holding 0x7F, which is written unescaped.
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\') return false;
  }
  return true;
}
// Usable at compile time, so that a table entry with a quotation mark, a backslash, a control byte
// or a non-ASCII character stops the build instead of giving a wrong count in
// account_wire_name_field.
template <std::size_t N>
constexpr bool all_plain(const std::string_view (&names)[N]) {
  for (const std::string_view name : names) {
    if (!is_plain_text(name)) return false;
  }
  return true;
}
// Looks at the values of the table and not at its member names, since the values are what gets
// counted by length alone.
constexpr bool coordinate_space_plain() {
  for (const paint_ir::CoordinateSpaceMember& m : paint_ir::kCoordinateSpace) {
    if (!is_plain_text(m.value)) return false;
  }
  return true;
}
// Every name a wire name field is given.
static_assert(all_plain(paint_ir::kPaintGroupKindNames) && all_plain(paint_ir::kPaintPassNames) &&
              all_plain(paint_ir::kPaintSourceRoleNames) && all_plain(paint_ir::kPaintRecordKindNames) &&
              all_plain(paint_ir::kPaintSourceKindNames) && all_plain(paint_ir::kPaintProfileNames) &&
              all_plain(paint_ir::kLineJoinNames) && all_plain(paint_ir::kLineCapNames) &&
              all_plain(paint_ir::kDashStyleNames) && all_plain(paint_ir::kPaintFillRuleNames) &&
              all_plain(paint_ir::kCommandKindNames) && is_plain_text(paint_ir::kDashUnitsName) &&
              coordinate_space_plain());

// Matches exactly /resources/<index>/data_base64. The length is tested first, which keeps the
// segment reads in range and leaves out a member of the same name nested deeper, for instance
// within extensions. The string's own segment must already be on the path when this is asked.
bool is_data_base64_path(const CanonicalSizeCounter& c) {
  return c.path_size() == 3 && !c.segment(0).is_index && c.segment(0).name == "resources" && c.segment(1).is_index &&
         !c.segment(2).is_index && c.segment(2).name == "data_base64";
}

// Takes the path as it stands at the call, so it has to be called before the segment of the
// failing value is popped.
std::unexpected<PaintValidationError> fail(const CanonicalSizeCounter& c, PaintValidationClass error_class,
                                           std::string_view code, std::string_view reason) {
  return std::unexpected(accounting_failure(c, error_class, code, reason));
}

}  // namespace

// A count may start in the middle of a document: the given segments make failures name the full
// place, and the start depth makes the nesting limit include the containers already open around
// the value. The two are independent, so the caller must give a depth that fits the path.
CanonicalSizeCounter::CanonicalSizeCounter(std::initializer_list<PathSegment> path, std::uint64_t start_depth)
    : depth(start_depth) {
  for (const PathSegment& segment : path) push(segment);
}

// Gives callers the class and code shared by the limit failures, leaving them to name just the
// reason.
std::unexpected<PaintValidationError> CanonicalSizeCounter::limit_failure(std::string_view reason) const {
  return fail(*this, PaintValidationClass::Limit, kCodeCollectionLimit, reason);
}

// Escapes one segment for a JSON pointer and puts the slash before it, so that segments can simply
// be joined. The name a/b~c becomes /a~1b~0c. Working in a single pass matters: replacing in two
// passes in the wrong order would escape the tilde of an escape again.
std::string json_pointer_segment(std::string_view segment) {
  std::string out = "/";
  for (const char ch : segment) {
    if (ch == '~') {
      out += "~0";
    } else if (ch == '/') {
      out += "~1";
    } else {
      out += ch;
    }
  }
  return out;
}

// Builds the pointer by joining the segments from the outermost inwards; with no segments it stays
// empty, which in a JSON pointer means the whole document. The text is made here, so later changes
// to the counter's path do not alter the error.
PaintValidationError accounting_failure(const CanonicalSizeCounter& c, PaintValidationClass error_class,
                                        std::string_view code, std::string_view reason) {
  PaintValidationError error{std::nullopt, {}, code, reason, error_class};
  for (std::size_t i = 0; i < c.path_size(); ++i) {
    const PathSegment& s = c.segment(i);
    error.path += s.is_index ? json_pointer_segment(core::json_integer_text(s.index).view())
                             : json_pointer_segment(s.name);
  }
  // The command index is filled in for anything at or below one command: the path commands, 3,
  // paint gives /commands/3/paint and index 3. A failure on the commands array itself leaves it
  // null.
  if (c.path_size() >= 2 && !c.segment(0).is_index && c.segment(0).name == "commands" && c.segment(1).is_index) {
    error.command_index = c.segment(1).index;
  }
  return error;
}

// Gathers both counts in locals and hands them to the counter in two steps, bytes first, so that a
// failure over bytes is reported ahead of one over units. The starting two bytes are the quotation
// marks. For a text of the letter a, a newline and the bytes C3 A9 the literal takes 2 + 1 + 2 + 2
// = 7 bytes, and the text has 3 units.
PaintValidationResult<> account_json_string(CanonicalSizeCounter& c, std::string_view text, bool is_key) {
  // Byte by byte: escapes are all below 0x80, and every other byte is written as it is.
  std::uint64_t bytes = 2;
  std::uint64_t units = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes of plain ASCII, none escaped, are sixteen bytes and sixteen units; a stretch
  // holding any other byte is taken byte by byte.
  for (; text.size() - i >= 16; i += 16) {
    // The load needs no alignment, as a text may start at any address.
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    // The movemask takes the top bit of each byte and so finds the non-ASCII ones, while the other
    // mask finds those needing an escape. Leaving the loop here keeps i at the start of the block,
    // none of which has been counted yet.
    if ((core::json_writer_detail::escape_mask16(block) | static_cast<unsigned>(_mm_movemask_epi8(block))) != 0) break;
    bytes += 16;
    units += 16;
  }
#endif
  // The rest (under sixteen bytes when every block was plain) is counted at once when a look at
  // it a word at a time finds it plain ASCII too, else byte by byte.
  const std::string_view rest = text.substr(i);
  // The byte test must agree with the word test: a byte is plain when it adds exactly one byte and
  // one unit. If the block loop stopped early the rest can be long, and one byte that is not plain
  // sends all of it through the table loop.
  const bool plain_rest = !core::any_text_byte(
      rest,
      [](std::uint64_t w) { return (w & core::kEveryByteHigh) != 0 || core::json_writer_detail::word_needs_escape(w); },
      [](unsigned char byte) { return kWrittenBytes[byte] != 1 || kUtf16Units[byte] != 1; });
  if (plain_rest) {
    bytes += rest.size();
    units += rest.size();
    // Moves past the end so that the loop below does not count the same bytes again.
    i = text.size();
  }
  for (; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    bytes += kWrittenBytes[byte];
    units += kUtf16Units[byte];
  }
  if (auto r = c.add_bytes(bytes); !r) return r;
  // Keys and the base64 data of a resource count towards the byte total alone; other strings add
  // their units as well.
  if (is_key || is_data_base64_path(c)) return {};
  return c.add_units(units);
}

// Counts the opening and the closing bracket together, so an empty container comes to two bytes
// and closing one adds no more. The depth is tested before it is raised, which allows exactly
// kJsonNestingLimit open levels. Each successful call needs a matching leave_json_nesting.
PaintValidationResult<> enter_json_nesting(CanonicalSizeCounter& c) {
  if (c.depth >= kJsonNestingLimit) {
    return fail(c, PaintValidationClass::Limit, kCodeCollectionLimit, "JSON nesting limit");
  }
  ++c.depth;
  return c.add_bytes(2);
}

PaintValidationResult<> account_json_number(CanonicalSizeCounter& c, double value) {
  // JSON has no form for NaN or the infinities, so they are refused before a text size is asked
  // for.
  if (!std::isfinite(value)) return fail(c, PaintValidationClass::Geometry, kCodeValidation, "nonfinite scalar");
  return c.add_bytes(core::ecmascript_double_text_size(value));
}

// Refuses integers beyond the safe range on either side of zero. The minus sign is part of the
// text: -120 takes four bytes.
PaintValidationResult<> account_json_integer(CanonicalSizeCounter& c, std::int64_t value) {
  if (value > kMaxSafeInteger || value < -kMaxSafeInteger) {
    return fail(c, PaintValidationClass::Document, kCodeValidation, "unsafe JSON integer");
  }
  return c.add_bytes(core::json_integer_text(value).view().size());
}

PaintValidationResult<> account_json_bool(CanonicalSizeCounter& c, bool value) { return c.add_bytes(value ? 4 : 5); }
PaintValidationResult<> account_json_null(CanonicalSizeCounter& c) { return c.add_bytes(4); }

// Walks a JSON tree with its own stack in place of recursion, so the depth of the input does not
// use up the call stack. For {"a":[1,2]} it adds 2 for the braces, 3 for the key, 1 for the colon,
// 2 for the brackets, 1 for the comma and 1 for each digit, 11 in all. On success the path and
// depth are back where they were.
PaintValidationResult<> account_json_value(CanonicalSizeCounter& c, const core::JsonValue& root) {
  // Must not be given an array or object: what is not null, a boolean or a string is read as a
  // number.
  const auto scalar = [&](const core::JsonValue& v) -> PaintValidationResult<> {
    if (v.is_null()) return account_json_null(c);
    if (v.is_bool()) return account_json_bool(c, v.as_bool());
    if (v.is_string()) return account_json_string(c, v.as_string(), false);
    const core::JsonNumber& n = v.as_number();
    switch (n.kind()) {
      case core::JsonNumber::Kind::Unsigned:
        // Compared while still unsigned, because a value above the signed range would change its
        // meaning if it were first passed to account_json_integer.
        if (n.unsigned_value() >= kTwoPow53) {
          return fail(c, PaintValidationClass::Document, kCodeValidation, "unsafe JSON integer");
        }
        return c.add_bytes(core::json_integer_text(n.unsigned_value()).view().size());
      case core::JsonNumber::Kind::Signed: return account_json_integer(c, n.signed_value());
      case core::JsonNumber::Kind::Float: return account_json_number(c, n.float_value());
    }
    return {};
  };
  const auto is_container = [](const core::JsonValue& v) { return v.is_array() || v.is_object(); };
  if (!is_container(root)) return scalar(root);

  // One frame per open container; entering a 65th level fails before a frame is taken.
  struct Frame {
    // Points into the tree being counted, which must stay alive and unchanged until the walk ends.
    const core::JsonValue* value;
    // The index of the next child to count; once it equals the container's size the frame is
    // finished.
    std::size_t next;
  };
  // The array cannot overflow, since a frame is taken only after enter_json_nesting has accepted
  // the level. A counter that starts at a greater depth has room for fewer frames.
  std::array<Frame, kJsonNestingLimit + 1> stack;
  std::size_t top = 0;
  const auto open = [&](const core::JsonValue& v) -> PaintValidationResult<> {
    if (auto r = enter_json_nesting(c); !r) return r;
    stack[top++] = Frame{&v, 0};
    return {};
  };
  if (auto r = open(root); !r) return r;
  while (top > 0) {
    Frame& frame = stack[top - 1];
    const core::JsonValue& v = *frame.value;
    const std::size_t size = v.is_array() ? v.as_array().size() : v.as_object().size();
    // An empty container arrives here at once, having added nothing but its two brackets.
    if (frame.next == size) {
      leave_json_nesting(c);
      --top;
      // The root has no parent in this walk. Its segment, if there is one, was pushed by the
      // caller, and popping it here would leave the caller's path one short.
      if (top > 0) c.pop();  // the segment its parent pushed for it
      continue;
    }
    // The comma goes before each child but the first, so n children take n - 1.
    if (frame.next > 0) {
      if (auto r = c.add_bytes(1); !r) return r;
    }
    const core::JsonValue* child = nullptr;
    if (v.is_array()) {
      c.push(PathSegment::element(frame.next));
      child = &v.as_array()[frame.next];
    } else {
      const auto& [key, value] = v.as_object()[frame.next];
      // The key and its colon are counted before the key is pushed, so a limit reached there is
      // reported at the object and not at the member.
      if (auto r = account_json_string(c, key, true); !r) return r;
      if (auto r = c.add_bytes(1); !r) return r;
      c.push(PathSegment::member(key));
      child = &value;
    }
    // Advanced before the child is opened, so that the parent goes on with the following child
    // when that frame is dropped.
    ++frame.next;
    // A container's segment stays on the path while its own children are counted and goes when its
    // frame ends; a scalar's is dropped straight away.
    if (is_container(*child)) {
      if (auto r = open(*child); !r) return r;
    } else {
      if (auto r = scalar(*child); !r) return r;
      c.pop();
    }
  }
  return {};
}

// Adds two brackets, a comma between neighbours and the text of each number. An empty list takes
// two bytes.
PaintValidationResult<> account_number_array(CanonicalSizeCounter& c, const paint_ir::NumberList& numbers) {
  if (auto r = enter_json_nesting(c); !r) return r;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) {
      if (auto r = c.add_bytes(1); !r) return r;
    }
    c.push(PathSegment::element(i));
    // Returning here leaves the element's segment pushed; the error already holds its own text of
    // the path, such as one ending in /2 for the third number.
    if (auto r = account_json_number(c, numbers[i]); !r) return r;
    c.pop();
  }
  leave_json_nesting(c);
  return {};
}

// Takes two levels of nesting, one for the outer list and one for each inner array in turn. An
// empty outer list needs just the one.
PaintValidationResult<> account_number_array_list(CanonicalSizeCounter& c, const paint_ir::PointList& arrays) {
  if (auto r = enter_json_nesting(c); !r) return r;
  for (std::size_t i = 0; i < arrays.size(); ++i) {
    if (i > 0) {
      if (auto r = c.add_bytes(1); !r) return r;
    }
    c.push(PathSegment::element(i));
    if (auto r = account_number_array(c, arrays[i]); !r) return r;
    c.pop();
  }
  leave_json_nesting(c);
  return {};
}

PaintValidationResult<> begin_json_object(CanonicalObjectState& s) { return enter_json_nesting(s.counter); }

// Refuses to close an object while a key still waits for its value, and otherwise gives back the
// level taken by begin_json_object.
PaintValidationResult<> end_json_object(CanonicalObjectState& s) {
  if (s.pending_key) {
    return fail(s.counter, PaintValidationClass::Document, kCodeValidation, "object key has no value");
  }
  leave_json_nesting(s.counter);
  return {};
}

// Counts a map whose keys are known only at run time, so each key goes through account_json_string
// and may need escapes, unlike the fixed wire names. Members are counted in the order the
// container yields them, and an empty map takes two bytes.
PaintValidationResult<> account_extensions(CanonicalSizeCounter& c, const paint_ir::PaintExtensions& extensions) {
  CanonicalObjectState map{c};
  if (auto r = begin_json_object(map); !r) return r;
  for (const auto& [key, value] : extensions) {
    if (map.member_count != 0) {
      if (auto r = c.add_bytes(1); !r) return r;
    }
    if (auto r = account_json_string(c, key, true); !r) return r;
    // Marks the key as waiting from the moment it is counted until its value begins. It is cleared
    // before the value is walked, and end_json_object would fail if it were still set.
    map.pending_key = key;
    if (auto r = c.add_bytes(1); !r) return r;
    if (!map.pending_key) return fail(c, PaintValidationClass::Document, kCodeValidation, "object value has no key");
    c.push(PathSegment::member(*map.pending_key));
    map.pending_key.reset();
    if (auto r = account_json_value(c, value); !r) return r;
    c.pop();
    // Raised after the value, so the first member sees zero and takes no comma.
    ++map.member_count;
  }
  return end_json_object(map);
}

PaintValidationResult<> account_number_field(CanonicalObjectState& s, std::string_view name, double value) {
  return account_member(s, name, [&](CanonicalSizeCounter& c) { return account_json_number(c, value); });
}
// A missing value is counted as null, four bytes, and the member itself stays: the optional fields
// here are not left out of the object. The integer, string and array forms below keep the same
// rule.
PaintValidationResult<> account_optional_number_field(CanonicalObjectState& s, std::string_view name,
                                                      const std::optional<double>& value) {
  return account_member(s, name, [&](CanonicalSizeCounter& c) {
    return value ? account_json_number(c, *value) : account_json_null(c);
  });
}
PaintValidationResult<> account_integer_field(CanonicalObjectState& s, std::string_view name, std::int64_t value) {
  return account_member(s, name, [&](CanonicalSizeCounter& c) { return account_json_integer(c, value); });
}
PaintValidationResult<> account_optional_integer_field(CanonicalObjectState& s, std::string_view name,
                                                       const std::optional<std::int64_t>& value) {
  return account_member(s, name, [&](CanonicalSizeCounter& c) {
    return value ? account_json_integer(c, *value) : account_json_null(c);
  });
}
PaintValidationResult<> account_bool_field(CanonicalObjectState& s, std::string_view name, bool value) {
  return account_member(s, name, [&](CanonicalSizeCounter& c) { return account_json_bool(c, value); });
}
// Passes the text as a value and not as a key, so its UTF-16 units are counted too, save for the
// base64 data of a resource.
PaintValidationResult<> account_string_field(CanonicalObjectState& s, std::string_view name, std::string_view value) {
  return account_member(s, name, [&](CanonicalSizeCounter& c) { return account_json_string(c, value, false); });
}
PaintValidationResult<> account_optional_string_field(CanonicalObjectState& s, std::string_view name,
                                                      const std::optional<std::string>& value) {
  return account_member(s, name, [&](CanonicalSizeCounter& c) {
    return value ? account_json_string(c, *value, false) : account_json_null(c);
  });
}
// Holds the member name in one place for the two locator kinds that have an owner.
PaintValidationResult<> account_owner_source_key_field(CanonicalObjectState& s, const std::optional<std::string>& key) {
  return account_optional_string_field(s, "owner_source_key", key);
}
PaintValidationResult<> account_number_array_field(CanonicalObjectState& s, std::string_view name,
                                                   const paint_ir::NumberList& value) {
  return account_member(s, name, [&](CanonicalSizeCounter& c) { return account_number_array(c, value); });
}
PaintValidationResult<> account_optional_number_array_field(CanonicalObjectState& s, std::string_view name,
                                                            const std::optional<paint_ir::NumberList>& value) {
  return account_member(s, name, [&](CanonicalSizeCounter& c) {
    return value ? account_number_array(c, *value) : account_json_null(c);
  });
}
// The name must be plain, for its length serves as both counts: "miter" adds 7 bytes with its
// quotation marks, and 5 units. An empty name, which a value past its table yields, adds 2 bytes
// and no units.
PaintValidationResult<> account_wire_name_field(CanonicalObjectState& s, std::string_view name,
                                                std::string_view wire_name) {
  // A fixed name is plain (checked of every table above): its count needs no look at its bytes.
  // Its bytes are added, then its units, as for any string value.
  return account_member(s, name, [&](CanonicalSizeCounter& c) -> PaintValidationResult<> {
    if (auto r = c.add_bytes(wire_name.size() + 2); !r) return r;
    return c.add_units(wire_name.size());
  });
}
// Takes the member name because a stroke has three caps, at its start, its end and its dashes; the
// join and dash style occur once and fix theirs.
PaintValidationResult<> account_line_cap_field(CanonicalObjectState& s, std::string_view name, paint_ir::LineCap v) {
  return account_wire_name_field(s, name, paint_ir::line_cap_wire_name(v));
}
PaintValidationResult<> account_line_join_field(CanonicalObjectState& s, paint_ir::LineJoin v) {
  return account_wire_name_field(s, "line_join", paint_ir::line_join_wire_name(v));
}
PaintValidationResult<> account_dash_style_field(CanonicalObjectState& s, paint_ir::DashStyle v) {
  return account_wire_name_field(s, "dash_style", paint_ir::dash_style_wire_name(v));
}
PaintValidationResult<> account_dash_units_field(CanonicalObjectState& s) {
  return account_wire_name_field(s, "dash_units", paint_ir::kDashUnitsName);
}
PaintValidationResult<> account_role_field(CanonicalObjectState& s, paint_ir::PaintSourceRole v) {
  return account_wire_name_field(s, "role", paint_ir::group_role_wire_name(v));
}
PaintValidationResult<> account_record_kind_field(CanonicalObjectState& s, paint_ir::PaintRecordKind v) {
  return account_wire_name_field(s, "record_kind", paint_ir::record_kind_wire_name(v));
}
// This text and those of the next three functions are counted by length alone, so a replacement
// must also be ASCII without quotation marks, backslashes or control bytes.
PaintValidationResult<> account_affine_convention_field(CanonicalObjectState& s) {
  return account_wire_name_field(s, "affine_convention", "row_vector_3x2");
}
PaintValidationResult<> account_angle_unit_field(CanonicalObjectState& s) {
  return account_wire_name_field(s, "angle_unit", "degree");
}
PaintValidationResult<> account_positive_rotation_field(CanonicalObjectState& s) {
  return account_wire_name_field(s, "positive_rotation", "counterclockwise");
}
PaintValidationResult<> account_pixel_rectangle_order_field(CanonicalObjectState& s) {
  return account_wire_name_field(s, "pixel_rectangle_order", "left_top_right_bottom");
}

PaintValidationResult<> account_extensions_field(CanonicalObjectState& s, const paint_ir::PaintExtensions& extensions) {
  return account_member(s, "extensions", [&](CanonicalSizeCounter& c) { return account_extensions(c, extensions); });
}

namespace {

// The stroke object as a value.
PaintValidationResult<> account_stroke(CanonicalSizeCounter& c, const paint_ir::Stroke& st) {
  // The state belongs to this one object. Its comma and key tracking must not be shared with the
  // object that holds the stroke.
  CanonicalObjectState o{c};
  PaintValidationResult<> r = begin_json_object(o);
  // The members are counted in this order, which decides the place a failure is reported at when
  // more than one member would fail. Empty dash values still count as a pair of brackets, and a
  // missing minimum width as null.
  r = r | [&] { return account_string_field(o, "color", st.color); }
          | [&] { return account_number_field(o, "transformed_width_mil", st.transformed_width_mil); }
          | [&] { return account_number_field(o, "realized_width_mil", st.realized_width_mil); }
          | [&] { return account_number_field(o, "device_pixels_per_mil", st.device_pixels_per_mil); }
          | [&] {
            return account_optional_number_field(o, "minimum_device_width_px", st.minimum_device_width_px);
          }
          | [&] { return account_bool_field(o, "thickened", st.thickened); }
          | [&] { return account_bool_field(o, "antialias", st.antialias); }
          | [&] { return account_line_join_field(o, st.line_join); }
          | [&] { return account_number_field(o, "miter_limit", st.miter_limit); }
          | [&] { return account_line_cap_field(o, "start_cap", st.start_cap); }
          | [&] { return account_line_cap_field(o, "end_cap", st.end_cap); }
          | [&] { return account_line_cap_field(o, "dash_cap", st.dash_cap); }
          | [&] { return account_dash_style_field(o, st.dash_style); }
          | [&] { return account_number_array_field(o, "dash_values", st.dash_values); }
          | [&] { return account_number_field(o, "dash_offset", st.dash_offset); }
          | [&] { return account_dash_units_field(o); }
          | [&] { return account_extensions_field(o, st.extensions); }
          | [&] { return end_json_object(o); };
  return r;
}

}  // namespace

PaintValidationResult<> account_stroke_field(CanonicalObjectState& s, const paint_ir::Stroke& st) {
  return account_member(s, "stroke", [&](CanonicalSizeCounter& sc) {
    return account_repeated(sc, st, [&](CanonicalSizeCounter& c) { return account_stroke(c, st); });
  });
}

namespace {

// Adds the members alone; the braces come from account_brush_object. The kind goes first and tells
// the three forms apart.
PaintValidationResult<> account_brush_members(CanonicalObjectState& o, const paint_ir::Brush& brush) {
  return std::visit(
      [&](const auto& form) -> PaintValidationResult<> {
        // The tests below are made on the type brush_form returns, which need not be the
        // alternative the variant holds.
        const auto& b = paint_ir::brush_form(form);
        using B = std::decay_t<decltype(b)>;
        if constexpr (std::is_same_v<B, paint_ir::SolidBrush>) {
          return account_string_field(o, "kind", "solid")
              | [&] { return account_string_field(o, "color", b.color); }
              | [&] { return account_extensions_field(o, b.extensions); };
        } else if constexpr (std::is_same_v<B, paint_ir::LinearGradientBrush>) {
          return account_string_field(o, "kind", "linear_gradient")
              | [&] { return account_number_array_field(o, "start_mil", b.start_mil); }
              | [&] { return account_number_array_field(o, "end_mil", b.end_mil); }
              | [&] { return account_string_field(o, "start_color", b.start_color); }
              | [&] { return account_string_field(o, "end_color", b.end_color); }
              | [&] { return account_extensions_field(o, b.extensions); };
        } else {
          // Takes whatever is neither solid nor a linear gradient. A further brush form would land
          // here and, lacking these members, fail to compile, so it needs a branch of its own.
          return account_string_field(o, "kind", "pattern")
              | [&] { return account_string_field(o, "export_resource_id", b.export_resource_id); }
              | [&] { return account_string_field(o, "source_resource_id", b.source_resource_id); }
              | [&] { return account_number_array_field(o, "export_from_mil", b.export_from_mil); }
              | [&] { return account_number_array_field(o, "export_direction_mil", b.export_direction_mil); }
              | [&] { return account_number_array_field(o, "export_size_mil", b.export_size_mil); }
              | [&] { return account_number_array_field(o, "source_from_mil", b.source_from_mil); }
              | [&] { return account_number_array_field(o, "source_to_mil", b.source_to_mil); }
              | [&] { return account_number_array_field(o, "source_size_mil", b.source_size_mil); }
              | [&] { return account_number_field(o, "source_slope_degree", b.source_slope_degree); }
              | [&] { return account_number_field(o, "opacity", b.opacity); }
              | [&] { return account_extensions_field(o, b.extensions); };
        }
      },
      brush);
}

PaintValidationResult<> account_brush_object(CanonicalSizeCounter& c, const paint_ir::Brush& brush) {
  CanonicalObjectState o{c};
  return begin_json_object(o) | [&] { return account_brush_members(o, brush); } | [&] {
    return end_json_object(o);
  };
}

// The paint object: its byte total is compared with the limit before its first member.
template <class CountMembers>
PaintValidationResult<> account_paint_object(CanonicalObjectState& s, CountMembers&& members) {
  return account_member(s, "paint", [&](CanonicalSizeCounter& c) -> PaintValidationResult<> {
    CanonicalObjectState o{c};
    if (auto r = begin_json_object(o); !r) return r;
    // By now the total includes the paint's own two braces, and a total equal to the limit still
    // passes. Testing before the members are counted makes the failure name the paint and not
    // something inside it.
    if (c.byte_total > kCanonicalByteLimit) {
      return fail(c, PaintValidationClass::Limit, kCodeCollectionLimit, "canonical_byte_limit");
    }
    if (auto r = members(o); !r) return r;
    return end_json_object(o);
  });
}

}  // namespace

PaintValidationResult<> account_brush_field(CanonicalObjectState& s, const paint_ir::Brush& brush) {
  return account_member(s, "brush", [&](CanonicalSizeCounter& bc) {
    return account_repeated(bc, brush, [&](CanonicalSizeCounter& c) { return account_brush_object(c, brush); });
  });
}

// The get of the fill relies on the paint being one of two forms; with a third it would throw, so
// a new form needs its own test before this point.
PaintValidationResult<> account_paint_field(CanonicalObjectState& s, const paint_ir::Paint& paint) {
  return account_paint_object(s, [&](CanonicalObjectState& o) -> PaintValidationResult<> {
    if (const auto* stroke = std::get_if<paint_ir::StrokePaint>(&paint)) {
      return account_string_field(o, "kind", "stroke") | [&] { return account_stroke_field(o, stroke->stroke); };
    }
    return account_string_field(o, "kind", "fill") | [&] {
      return account_brush_field(o, std::get<paint_ir::FillPaint>(paint).brush);
    };
  });
}

// Differs from account_paint_field in its fill, which carries a fill rule after the brush. The two
// must otherwise stay in step, as both use the same kinds and the same stroke.
PaintValidationResult<> account_filled_paint_field(CanonicalObjectState& s, const paint_ir::FilledPaint& paint) {
  return account_paint_object(s, [&](CanonicalObjectState& o) -> PaintValidationResult<> {
    if (const auto* stroke = std::get_if<paint_ir::StrokePaint>(&paint)) {
      return account_string_field(o, "kind", "stroke") | [&] { return account_stroke_field(o, stroke->stroke); };
    }
    const auto& fill = std::get<paint_ir::PolygonFill>(paint);
    return account_string_field(o, "kind", "fill")
        | [&] { return account_brush_field(o, fill.brush); }
        | [&] { return account_wire_name_field(o, "fill_rule", paint_ir::fill_rule_wire_name(fill.fill_rule)); };
  });
}

namespace {

PaintValidationResult<> account_locator_members(CanonicalObjectState& o, const paint_ir::PaintSourceLocator& locator) {
  // The name is found by the position in the variant, so the table must keep the order of the
  // alternatives: a PlacementLocator has index 4 and gets "placement". Reordering one without the
  // other would still compile and count the wrong name.
  const std::string_view kind = paint_ir::kLocatorKindNames[locator.index()];
  if (auto r = account_string_field(o, "kind", kind); !r) return r;
  return std::visit(
      [&](const auto& l) -> PaintValidationResult<> {
        using L = std::decay_t<decltype(l)>;
        if constexpr (std::is_same_v<L, paint_ir::PersistedUidLocator>) {
          return account_owner_source_key_field(o, l.owner_source_key)
              | [&] { return account_record_kind_field(o, l.record_kind); }
              | [&] { return account_string_field(o, "unique_id", l.unique_id); };
        } else if constexpr (std::is_same_v<L, paint_ir::SourceOrdinalLocator>) {
          return account_owner_source_key_field(o, l.owner_source_key)
              | [&] { return account_record_kind_field(o, l.record_kind); }
              | [&] { return account_integer_field(o, "source_ordinal", l.source_ordinal); };
        } else if constexpr (std::is_same_v<L, paint_ir::TemplateOrdinalLocator>) {
          return account_record_kind_field(o, l.record_kind)
              | [&] { return account_string_field(o, "template_kind", l.template_kind); }
              | [&] { return account_integer_field(o, "ordinal", l.ordinal); };
        } else if constexpr (std::is_same_v<L, paint_ir::SyntheticLocator>) {
          // Counted under "namespace", while the field is spelled name_space because the plain
          // word is reserved in C++.
          return account_record_kind_field(o, l.record_kind)
              | [&] { return account_string_field(o, "namespace", l.name_space); }
              | [&] { return account_integer_field(o, "ordinal", l.ordinal); };
        } else if constexpr (std::is_same_v<L, paint_ir::PlacementLocator>) {
          return account_string_field(o, "base_source_key", l.base_source_key)
              | [&] { return account_string_field(o, "instance_id", l.instance_id); }
              | [&] { return account_record_kind_field(o, l.record_kind); }
              | [&] { return account_optional_string_field(o, "unique_id", l.unique_id); };
        } else {
          // Reached by ExtractionLocator, which has the members of a placement without the
          // instance.
          return account_string_field(o, "base_source_key", l.base_source_key)
              | [&] { return account_record_kind_field(o, l.record_kind); }
              | [&] { return account_optional_string_field(o, "unique_id", l.unique_id); };
        }
      },
      locator);
}

}  // namespace

PaintValidationResult<> account_source_field(CanonicalObjectState& s,
                                             const paint_ir::SharedPaintSource& source,
                                             SourceSizes* sizes) {
  return account_member(s, "source", [&](CanonicalSizeCounter& c) -> PaintValidationResult<> {
    // Tested first, so that a null source is counted as null and sizes is neither read nor filled
    // in.
    if (!source) return account_json_null(c);
    // A size known from before spares the walk if it can be added within the limits. Otherwise the
    // source is walked member by member, so that a failure carries the path of the member where it
    // happens. The refused addition must leave the totals untouched, or the source would count
    // twice.
    if (sizes != nullptr && sizes->known && add_measured_within_limits(c, *sizes->known)) return {};
    // Taken before the opening brace, so that the measured size covers the whole object, braces
    // included.
    const MeasuredSource before = counted_so_far(c);
    const paint_ir::PaintSource& src = *source;
    CanonicalObjectState o{c};
    auto walked = begin_json_object(o)
        | [&] { return account_string_field(o, "source_key", src.source_key); }
        | [&] {
          return account_member(o, "locator", [&](CanonicalSizeCounter& lc) {
            // The locator has its own state, since its first member takes no comma however many
            // members the source already has.
            CanonicalObjectState l{lc};
            return begin_json_object(l) | [&] { return account_locator_members(l, src.locator); } |
                   [&] { return end_json_object(l); };
          });
        }
        | [&] { return account_record_kind_field(o, src.record_kind); }
        | [&] { return account_optional_string_field(o, "unique_id", src.unique_id); }
        | [&] { return account_optional_integer_field(o, "part_id", src.part_id); }
        | [&] { return account_optional_integer_field(o, "display_mode", src.display_mode); }
        | [&] { return account_role_field(o, src.role); }
        | [&] { return account_extensions_field(o, src.extensions); }
        | [&] { return end_json_object(o); };
    // Stored after a complete walk alone; a partial size from a failed one would be too small for
    // later use. Callers that keep no sizes pass null.
    if (walked && sizes != nullptr) {
      sizes->measured = added_since(c, before);
    }
    return walked;
  });
}

// Measures a rectangle on a counter of its own and returns the totals instead of adding them to a
// running count. The path and depth say where the value stands, so failures and the nesting limit
// come out as they would there. Null takes 4 bytes; a rectangle takes 2 brackets, 3 commas and its
// four number texts. Neither adds UTF-16 units.
PaintValidationResult<MeasuredSize> measure_optional_rect(std::initializer_list<PathSegment> path, std::uint64_t depth,
                                                          const std::optional<Rect>& rect) {
  CanonicalSizeCounter c(path, depth);
  if (!rect) {
    // The failure is rewrapped because this function returns a size, while the counting steps
    // return no value.
    if (auto r = account_json_null(c); !r) return platform::forward_error(r);
  } else {
    if (auto r = enter_json_nesting(c); !r) return platform::forward_error(r);
    for (std::size_t i = 0; i < 4; ++i) {
      if (i > 0) {
        if (auto r = c.add_bytes(1); !r) return platform::forward_error(r);
      }
      c.push(PathSegment::element(i));
      if (auto r = account_json_number(c, (*rect)[i]); !r) return platform::forward_error(r);
      c.pop();
    }
    leave_json_nesting(c);
  }
  return MeasuredSize{c.byte_total, c.utf16_total};
}

}  // namespace norvex::schematic::paint_validation
