#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace norvex::core {

// Every reader of |KEY=VALUE| record text walks it with one walker. What differs between the
// readers of schematic records, board property text and their lookups (where the text ends,
// how it is cut into fields, what is trimmed, which fields are passed over, and which of two
// fields under one key counts) are the named options below; each reader is one combination.

// The (key, value) texts of one record in field order: the one list every reader builds.
using FieldList = std::vector<std::pair<std::string, std::string>>;

// What a walk trims of each field, key and value.
enum class PropertyTrim : std::uint8_t {
  Raw,             // nothing; a field with an empty key is yielded
  TrimKey,         // the key of ASCII white space; a field whose key is then empty is passed over
  TrimAscii,       // field, key and value of ASCII white space
  TrimAsciiNul,    // field, key and value of white space, then NULs, then white space again
  TrimLineBreaks,  // field, key and value of CR and LF
};

// ASCII white space as record text knows it: tab, LF, FF, CR and space (not VT).
bool is_property_space(char c);
std::string_view trim_ascii_space(std::string_view bytes);
// White space, then NUL bytes, then white space again, from both ends.
std::string_view trim_property_value(std::string_view bytes);
std::string_view trim_line_breaks(std::string_view bytes);
// The field, key and value trim of a mode (Raw and TrimKey return the bytes unchanged).
std::string_view trim_property_slice(std::string_view bytes, PropertyTrim mode);

// How a walk cuts the text into fields.
enum class FieldCut : std::uint8_t {
  // Every '|' ends a field (board property text).
  AtEveryBar,
  // A field's value runs to the next '|' after its first '=' (schematic records): a run of k
  // bars stands for k - 1 empty fields, a '|' before the first '=' belongs to the key, a field
  // without '=' takes the rest of the text, and a field that begins with '=' loses that '=' and
  // joins the one after it.
  AfterEachValue,
};

// Where the text ends.
enum class TextEnd : std::uint8_t {
  Whole,           // at its last byte; a NUL is a byte like any other
  FirstNul,        // before its first NUL
  OneTrailingNul,  // before a NUL that is its last byte, else at its last byte
};

// Which fields a walk yields.
enum class WalkedFields : std::uint8_t {
  // Every field, empty ones and those without '=' included. Cut at every bar, a bar that opens
  // the text opens the first field and a bar that closes it ends the last one.
  Every,
  // Only fields that hold a '=' and are not empty once trimmed.
  Keyed,
};

// One combination of the options: a reader's rule for walking record text.
struct PairWalk {
  FieldCut cut = FieldCut::AtEveryBar;
  TextEnd end = TextEnd::Whole;
  // A marker dropped where the text begins with it, byte for byte.
  std::string_view lead = {};
  WalkedFields fields = WalkedFields::Keyed;
  PropertyTrim trim = PropertyTrim::Raw;
};

// The schematic record payload (without header and NUL), cut into its spans.
inline constexpr PairWalk kRecordSpanWalk{FieldCut::AfterEachValue, TextEnd::Whole, {}, WalkedFields::Every,
                                          PropertyTrim::Raw};
// The board readers' splitter of a record payload: one leading '|' skipped, cut at the first
// NUL, split at every '|', a trailing empty field dropped.
inline constexpr PairWalk kBoardRecordWalk{FieldCut::AtEveryBar, TextEnd::FirstNul, {}, WalkedFields::Every,
                                           PropertyTrim::Raw};
// The pairs of property text as its byte-level iterator yields them, with the iterator's trim.
constexpr PairWalk property_pair_walk(PropertyTrim trim) {
  return PairWalk{FieldCut::AtEveryBar, TextEnd::Whole, {}, WalkedFields::Keyed, trim};
}

// One field of a walk: its text (after the field trim), its key and value (split at the first
// '=' and trimmed; a field without '=' is all key), whether it holds a '=', and whether it is
// known to be all ASCII (told by the schematic cut, which finds it on the way; false from the
// others).
struct RecordField {
  std::string_view text;
  std::string_view key;
  std::string_view value;
  bool has_equals = false;
  bool ascii = false;
};

namespace detail {

// Which of up to 64 bytes are '|', which are '=' and which have the high bit set, one bit per
// byte from the block's first byte.
struct ByteClasses {
  std::uint64_t bars = 0;
  std::uint64_t equals = 0;
  std::uint64_t high = 0;
};

// Walks a payload forwards a block of 64 bytes at a time, finding the next byte of a class with
// a bit search instead of a test per byte. Positions asked for never go back past the block in
// hand, so each block is classified once.
class PayloadScanner {
 public:
  PayloadScanner() = default;
  explicit PayloadScanner(std::string_view payload);

  // The first position from `from` on that holds a '|' (or does not, for `next_other_than_bar`);
  // the payload's size when there is none.
  std::size_t next_bar(std::size_t from) { return next(from, &ByteClasses::bars, false); }
  std::size_t next_equals(std::size_t from) { return next(from, &ByteClasses::equals, false); }
  std::size_t next_other_than_bar(std::size_t from) { return next(from, &ByteClasses::bars, true); }
  // The common field, found with a few bit operations: `at` is a '|' and the field after it runs
  // to the next '|' within the block in hand, holds an '=' after its first byte, and so needs
  // none of the rules for empty fields and fields without '='.
  bool plain_field_at(std::size_t at, std::size_t& size, std::size_t& equals, bool& ascii) const;
  // Whether [from, to) holds only ASCII, for `to` within the block in hand (or at its end).
  bool ascii_between(std::size_t from, std::size_t to) const;

 private:
  std::size_t next(std::size_t from, std::uint64_t ByteClasses::*cls, bool other);
  void next_block();

  const char* bytes_ = nullptr;
  std::size_t size_ = 0;
  std::size_t block_start_ = 0;
  ByteClasses classes_;
  // One past the last high byte of the blocks before the one in hand; 0 when there is none.
  std::size_t high_before_block_ = 0;
};

}  // namespace detail

// The walker: hands out the fields of a text one at a time, as its walk cuts, trims and passes
// them over. Keys and values are views of the text.
class RecordPairWalker {
 public:
  RecordPairWalker(std::string_view text, const PairWalk& walk);
  // The byte-level pair iterator of property text with the given trim.
  RecordPairWalker(std::string_view text, PropertyTrim trim) : RecordPairWalker(text, property_pair_walk(trim)) {}

  std::optional<RecordField> next();

 private:
  friend std::vector<std::string_view> split_record_fields(std::string_view payload);
  friend void split_record_fields(std::string_view payload, std::vector<RecordField>& fields);
  std::optional<RecordField> next_at_bar();
  std::optional<RecordField> next_after_value();

  PairWalk walk_;
  std::string_view text_;
  std::size_t at_ = 0;
  bool finished_ = false;
  // The schematic cut: empty fields still to hand out before going on at `at_`.
  std::size_t pending_empty_ = 0;
  detail::PayloadScanner scan_;
};

// The first pair of a walk whose key equals `key` without regard to ASCII case; the walker is
// consumed up to it.
std::optional<std::string_view> find_pair_value(RecordPairWalker& walker, std::string_view key);

// The texts of the fields of a schematic record payload (kRecordSpanWalk).
std::vector<std::string_view> split_record_fields(std::string_view payload);
// The same as fields, into `fields`, whose space is reused.
void split_record_fields(std::string_view payload, std::vector<RecordField>& fields);
// The board readers' splitter (kBoardRecordWalk).
std::vector<std::string_view> split_text_record_payload(std::string_view payload);
// Which bytes of a payload are '|', which are '=' and which have the high bit set, one bit per
// byte in words of 64 bytes from the payload's first; each array holds (size + 63) / 64 words.
// Returns whether any byte has the high bit set. A reader that wants the fields of a plain
// record without cutting them first walks these bits itself.
bool classify_payload_bytes(std::string_view payload, std::uint64_t* bars, std::uint64_t* equals, std::uint64_t* high);

// Which of two pairs under one key a list keeps.
enum class RepeatedKey : std::uint8_t {
  FirstWins,              // the later pair is dropped
  LastValueAtFirstPlace,  // the later value replaces the earlier one where it stands
};
// How keys are compared for repeats and lookups.
enum class KeyMatch : std::uint8_t {
  Exact,      // byte for byte
  AsciiCase,  // without regard to ASCII case
};
struct PairRules {
  RepeatedKey repeated = RepeatedKey::LastValueAtFirstPlace;
  KeyMatch match = KeyMatch::Exact;
};

// A field list with one pair per key and an index from key to position, built pair by pair
// under its rules.
struct RecordFields {
  RecordFields() = default;
  explicit RecordFields(PairRules pair_rules) : rules(pair_rules) {}

  FieldList fields;
  std::unordered_map<std::string, std::size_t> index;
  PairRules rules;

  std::optional<std::string_view> get(std::string_view key) const;
  // Adds a pair met in a record under the rules; false when the pair is dropped as a repeat.
  bool add(std::string key, std::string value);
  // Replaces the value of an existing key in place, or appends the field and indexes its key.
  void set(std::string key, std::string value);
  // The fields, taken out of the list.
  FieldList take() { return std::move(fields); }

 private:
  std::string index_key(std::string_view key) const;
};

}  // namespace norvex::core
