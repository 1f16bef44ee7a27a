/*
 * Reads, writes and creates the markers that suppress electrical rule violations at a point.
 * Parsing turns the symbol name into an index and normalises both suppression lists, so later
 * edits are judged against normalised text. Writing starts from the fields of
 * write_graphical_fields and adjusts single keys, mostly when the record is new or the value
 * changed. SuppressAll governs the two lists: while it is on, the writer does not store edits to
 * either of them.
 */
#include "sch/primitives/no_erc_record.hpp"

#include <array>
#include <unordered_set>

#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"
#include "sch/fields/marker_codes.hpp"
#include "sch/fields/text_functions.hpp"
#include "sch/primitives/erc_violation_names.hpp"

#include "sch/fields/raw_fields.hpp"
#include "platform/forward_error.hpp"
#include "sch/primitives/described_fields.hpp"

namespace norvex::sch {

namespace {


// The position of a name is its NoErcSymbol value. The reader, the writer and no_erc_symbol_name
// all index by it, so a reordering here must be matched in the enum.
constexpr std::array<std::string_view, 5> kSymbolNames = {"Thin Cross", "Thick Cross", "Small Cross", "Checkbox",
                                                          "Triangle"};
constexpr std::array<std::string_view, 10> kNoErcKeys = {"Location.X",  "Location.Y",
                                                         "Color",       "Orientation",
                                                         "Symbol",      "IsActive",
                                                         "SuppressAll", "ErrorKindSetToSuppress",
                                                         "ConnectionPairsToSuppress", "UniqueID"};

// The comma depends on the text so far, not on the item's position: "a" and "b" give "a,b", no
// items give an empty string, and an empty first item leaves no leading comma.
std::string join(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) {
    if (!joined.empty()) joined.push_back(',');
    joined += item;
  }
  return joined;
}

}  // namespace

// The index is not range-checked, so the argument must be one of the five enumerators.
std::string_view no_erc_symbol_name(NoErcSymbol symbol) { return kSymbolNames[static_cast<std::size_t>(symbol)]; }

// Collects the stored names in a lower-case set, then walks the name table, so duplicates, unknown
// names and the stored order disappear and the table's spelling wins. If the table lists A before
// B, "b,,A,b" becomes "A,B". Blanks next to a comma are not trimmed and stay part of the name.
std::string normalize_error_kinds(std::string_view stored) {
  std::unordered_set<std::string> wanted;
  std::size_t start = 0;
  // Using <= lets an empty input or a trailing comma run one last pass with an empty piece, which
  // is skipped; start then becomes size + 1 and the loop ends.
  while (start <= stored.size()) {
    std::size_t end = stored.find(',', start);
    if (end == std::string_view::npos) end = stored.size();
    if (end > start) wanted.insert(core::full_lowercase_system(stored.substr(start, end - start)));
    start = end + 1;
  }
  std::string joined;
  for (std::string_view name : erc_violation_names()) {
    if (!wanted.contains(core::full_lowercase_system(name))) continue;
    if (!joined.empty()) joined.push_back(',');
    joined += name;
  }
  return joined;
}

std::string parse_connection_pairs(std::string_view stored) { return join(marker_pairs_in_text(stored)); }

// The text is built on the first call and kept until the program ends, so callers may hold on to
// the reference.
const std::string& all_connection_pairs() {
  static const std::string text = join(marker_pairs());
  return text;
}

// Empty text removes the key. An existing key is updated under its normal spelling, whatever
// upper_case_keys says. A missing key is added only for a new record or when force is set, so that
// a read record does not gain keys unasked.
void set_or_remove_text(bool from_record, bool upper_case_keys, RawFields& out, std::string_view key,
                        std::string_view upper_key, std::string_view text, bool force) {
  if (text.empty()) {
    out.remove(key);
  } else if (out.get(key)) {
    out.set(key, text);
  } else if (!from_record || force) {
    out.set(upper_case_keys ? upper_key : key, text);
  }
}

SchResult<NoErcRecord> parse_no_erc_record(RawFields fields) {
  auto record = read_graphical_kind<NoErcRecord>(trim_field_values(std::move(fields)), true);
  if (!record) return record;
  NoErcRecord& r = *record;
  const RawFields& working = r.graphical.stored_fields();
  // A record with neither key counts as upper-case too; the flag then picks the spelling of keys
  // the writer adds.
  r.graphical.upper_case_keys = !working.contains("Orientation") && !working.contains("SuppressAll");
  fill_outline_colors(r.graphical);

  // A missing key reads as 0. The range is checked before narrowing to a byte, so a value such as
  // 256 is reported as an error.
  const std::int64_t orientation = read_integer_or_zero(working, "Orientation");
  if (orientation < 0 || orientation > 3) {
    return std::unexpected(invalid_geometry_value("Orientation", "expected an orientation from 0 through 3"));
  }
  r.orientation = tracked_narrow<std::uint8_t>(orientation, working.contains("Orientation"));

  // Names must match exactly, including letter case: "checkbox" is not found and, like a missing
  // key, leaves Thin Cross.
  NoErcSymbol symbol = NoErcSymbol::kThinCross;
  if (const auto name = working.get("Symbol")) {
    for (std::size_t i = 0; i < kSymbolNames.size(); ++i) {
      if (*name == kSymbolNames[i]) symbol = static_cast<NoErcSymbol>(i);
    }
  }
  r.symbol = tracked_integer(static_cast<std::int64_t>(symbol), working.contains("Symbol"));
  r.is_active = read_bool_field(working, "IsActive", true);
  r.suppress_all = read_bool_field(working, "SuppressAll", true);

  const auto kinds = working.get("ErrorKindSetToSuppress");
  // A missing list gets the default kinds in memory, while present stays false to record that the
  // key was not stored.
  r.error_kinds = TrackedText::from_text(kinds ? normalize_error_kinds(*kinds) : default_suppressed_error_kinds());
  r.error_kinds.present = kinds.has_value();
  const auto pairs = working.get("ConnectionPairsToSuppress");
  std::string pair_text;
  if (pairs) {
    pair_text = parse_connection_pairs(*pairs);
  } else if (r.suppress_all.value) {
    // Without a stored list, the pairs follow SuppressAll: all of them when it is on, none when it
    // is off.
    pair_text = all_connection_pairs();
  }
  r.connection_pairs = TrackedText::from_text(std::move(pair_text));
  r.connection_pairs.present = pairs.has_value();
  return record;
}

SchResult<RawFields> write_no_erc_record(const NoErcRecord& r) {
  const GraphicalCommon& g = r.graphical;
  const bool authored = !g.from_record;
  auto out = write_graphical_fields(g, 22);
  if (!out) return out;

  if (authored || changed(r.orientation)) {
    // Orientation 0 is expressed by leaving the key out, which the reader turns back into 0.
    if (r.orientation.value != 0) {
      set_integer_field(g.from_record, g.upper_case_keys, *out, "Orientation", "ORIENTATION", r.orientation.value,
                        changed(r.orientation));
    } else {
      out->remove("Orientation");
    }
  }
  if (authored || changed(r.symbol)) {
    // The symbol is a plain integer that a caller may have set to anything, so it is checked
    // before it indexes the name array.
    if (r.symbol.value < 0 || r.symbol.value >= static_cast<std::int64_t>(kSymbolNames.size())) {
      return std::unexpected(invalid_geometry_value("Symbol", "unsupported enum value"));
    }
    set_styled_field(g.upper_case_keys, *out, "Symbol", "SYMBOL", kSymbolNames[static_cast<std::size_t>(r.symbol.value)]);
  }
  if (authored || changed(r.is_active)) {
    set_styled_field(g.upper_case_keys, *out, "IsActive", "ISACTIVE", r.is_active.value ? "T" : "F");
  }

  const bool suppress = r.suppress_all.value;
  const bool suppress_as_read = r.suppress_all.value_as_read;
  struct ListKey {
    std::string_view key;
    std::string_view upper;
    const TrackedText* text;
  };
  const ListKey lists[2] = {{"ErrorKindSetToSuppress", "ERRORKINDSETTOSUPPRESS", &r.error_kinds},
                            {"ConnectionPairsToSuppress", "CONNECTIONPAIRSTOSUPPRESS", &r.connection_pairs}};
  // With SuppressAll unchanged and off, just the edited lists are written; unchanged and on, the
  // lists are left alone.
  if (!authored && suppress == suppress_as_read) {
    if (!suppress) {
      for (const ListKey& list : lists) {
        if (changed(*list.text)) {
          set_or_remove_text(g.from_record, g.upper_case_keys, *out, list.key, list.upper, list.text->value, true);
        }
      }
    }
  } else if (suppress) {
    set_styled_field(g.upper_case_keys, *out, "SuppressAll", "SUPPRESSALL", "T");
    // Turning SuppressAll on makes the lists redundant, so both keys go. A marker from
    // new_no_erc_record also ends here, although it holds both lists in memory.
    for (const ListKey& list : lists) out->remove(list.key);
  } else {
    set_styled_field(g.upper_case_keys, *out, "SuppressAll", "SUPPRESSALL", "F");
    for (const ListKey& list : lists) {
      const bool differs = changed(*list.text);
      // Turning SuppressAll off forces both lists out even if unedited. A record read with
      // SuppressAll on and no list keys holds the default kinds and all pairs only in memory, and
      // they would otherwise be missing from the output.
      if (differs || suppress_as_read || authored) {
        set_or_remove_text(g.from_record, g.upper_case_keys, *out, list.key, list.upper, list.text->value,
                           differs || suppress_as_read);
      }
    }
  }
  if (authored) out->remove("AreaColor");
  return order_record_fields(g.from_record, std::move(*out), kNoErcKeys);
}

NoErcRecord new_no_erc_record(std::uint64_t& state) {
  NoErcRecord r;
  r.graphical = new_record_common(state);
  r.graphical.color.value = 255u;
  r.graphical.area_color.value = kSilverAreaColor;
  r.orientation = tracked_narrow<std::uint8_t>(1);
  r.symbol = tracked_integer(static_cast<std::int64_t>(NoErcSymbol::kThinCross));
  r.is_active = tracked_bool(true);
  r.suppress_all = tracked_bool(true);
  r.error_kinds = TrackedText::from_text(default_suppressed_error_kinds());
  r.connection_pairs = TrackedText::from_text(all_connection_pairs());
  return r;
}

}  // namespace norvex::sch
