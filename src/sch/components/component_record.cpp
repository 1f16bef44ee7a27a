/*
 * Turns the stored fields of a component into a record and back, keeping beside each value the one
 * that was read. Parsing checks the ranges first, then fills the record, normalizes its library
 * names and hands the fields to the graphical part. Writing starts from the graphical part's
 * fields and lays the component's keys over them: a loaded record is rewritten mainly where a
 * value differs from the one read, while a new one is written out and put into a fixed key order.
 * Less common values live in extras, which a record gets only when one of them is needed.
 */
#include "sch/components/component_record.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "core/unicode_text.hpp"
#include "sch/kind_fields/indexed_keys.hpp"
#include "sch/kind_fields/kind_support.hpp"
#include "sch/fields/field_rewrite.hpp"
#include "sch/kind_fields/field_access.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

// The position of a key here is the number of its ComponentLibraryField. The slot table below is
// indexed by the same number, and the writer compares it with SourceLibraryName, so the
// enumeration and both tables must keep one order.
constexpr std::array<std::string_view, kComponentLibraryFieldCount> kLibraryFieldKeys = {
    "LibReference",    "LibraryPath",    "SourceLibraryName", "DatabaseTableName",
    "SheetPartFileName", "TargetFileName", "AliasList",         "DesignItemId",
    "VaultGUID",       "ItemGUID",       "RevisionGUID",      "SymbolVaultGUID",
    "SymbolItemGUID",  "SymbolRevisionGUID", "GenericComponentTemplateGUID", "KeyComponentUniqueId"};

// The order in which a record built in memory lists its keys.
constexpr std::array<std::string_view, 59> kComponentKeyOrder = {
    "RECORD", "LibReference", "ComponentDescription", "PartCount", "DisplayModeCount", "OwnerIndex",
    "IsNotAccesible", "OwnerIndexAdditionalList", "IndexInSheet", "IgnoreOnLoad", "WiringDiagramOriginUniqueId",
    "IsSchematicBlockObject", "UniqueIDInReuseBlock", "OwnerPartId", "OwnerPartDisplayMode", "SelectionMemory",
    "UnionIndex", "GraphicallyLocked", "Location.X", "Location.X_Frac", "Location.Y", "Location.Y_Frac",
    "DisplayMode", "IsMirrored", "Orientation", "CurrentPartId", "ShowHiddenFields", "ShowHiddenPins",
    "LibraryPath", "SourceLibraryName", "DatabaseTableName", "SheetPartFileName", "TargetFileName", "UniqueID",
    "AreaColor", "Color", "PinColor", "OverideColors", "DisplayFieldNames", "DesignatorLocked", "PartIDLocked",
    "PinsMoveable", "AliasList", "NotUseLibraryName", "NotUseDBTableName", "DesignItemId", "VaultGUID", "ItemGUID",
    "RevisionGUID", "SymbolVaultGUID", "SymbolItemGUID", "SymbolRevisionGUID", "GenericComponentTemplateGUID",
    "HasOnlyCurrentPartInfo", "AllPinCount", "KeyComponentUniqueId", "ComponentKind", "ComponentKindVersion2",
    "ComponentKindVersion3"};

// Followed by a number counted from zero: a record with two display modes uses
// CustomDisplayModeName0 and CustomDisplayModeName1.
constexpr std::string_view kDisplayModeNameStem = "CustomDisplayModeName";
constexpr std::string_view kDescriptionKey = "ComponentDescription";

constexpr std::string_view kSignedShort = "value must fit a signed short";
constexpr std::string_view kUnsignedByte = "value must fit an unsigned byte";

// A key without a stored integer counts as 0 and passes. A stored 32768 fails here, before the
// parser narrows it to 16 bits, where it could no longer be told from another value.
SchResult<std::int64_t> read_signed_short(const RawFields& fields, std::string_view key) {
  const std::int64_t value = stored_integer(fields, key).value_or(0);
  if (!fits_i16(value)) return std::unexpected(geometry_error(key, kSignedShort));
  return value;
}

// An unsigned byte: a negative value fails as well as one of 256 or more.
SchResult<std::int64_t> read_unsigned_byte(const RawFields& fields, std::string_view key, std::string_view reason) {
  const std::int64_t value = stored_integer(fields, key).value_or(0);
  if (value < 0 || value > 255) return std::unexpected(geometry_error(key, reason));
  return value;
}

// Sets the current and the as-read side alike, so that a value just parsed does not count as an
// edit.
TrackedInteger same_value(std::int64_t value, bool present) { return TrackedInteger{value, value, present}; }

// Trimming only takes characters off the ends, so an equal size means an equal text and nothing is
// done. The second condition covers a text that needs no trimming but whose two sides differ.
void trim_both(CompactTrackedText& text) {
  const std::string_view trimmed = core::trim_unicode_white_space(text.value);
  if (trimmed.size() != text.value.size() || changed(text)) text.value.reset(CompactText(trimmed));
}

// Folds three stored keys into one kind. Version3 counts only when it is 6, Version2 only from 5
// up, and otherwise ComponentKind decides. So 0, 5, 0 gives 5 and 0, 0, 6 gives 6, while 2, 4, 0
// gives 2 because a Version2 of 4 is passed over. write_component_kind is the reverse and must
// agree with it.
SchResult<std::int64_t> resolve_component_kind(const RawFields& fields) {
  const std::int64_t kind_v1 = stored_integer(fields, "ComponentKind").value_or(0);
  auto v2 = read_unsigned_byte(fields, "ComponentKindVersion2", kUnsignedByte);
  if (!v2) return platform::forward_error(v2);
  auto v3 = read_unsigned_byte(fields, "ComponentKindVersion3", kUnsignedByte);
  if (!v3) return platform::forward_error(v3);
  std::int64_t kind = kind_v1;
  if (*v3 == kComponentKindJumper) {
    kind = kComponentKindJumper;
  } else if (*v2 >= kComponentKindStandardNoBom) {
    kind = *v2;
  }
  // ComponentKind is not checked when it is read, so a negative one is caught here. A Version2 of
  // 7 also ends here and is reported under ComponentKind. When Version3 is 6, the other two no
  // longer matter, and even a ComponentKind of 99 is accepted.
  if (kind < 0 || kind > kComponentKindJumper) {
    return std::unexpected(geometry_error("ComponentKind", "expected a value from 0 through 6"));
  }
  return kind;
}

// Where each library reference field lives: its place among the main fields (below 4) or 4
// plus its place among the extras.
constexpr std::array<std::uint8_t, kComponentLibraryFieldCount> kComponentLibraryFieldSlots = {
    0, 4, 1, 5, 6, 2, 7, 3, 8, 9, 10, 11, 12, 13, 14, 15};
// Slots 0 to 3 belong to LibReference, SourceLibraryName, TargetFileName and DesignItemId.
// AliasList has slot 7, which is place 7 - 4 = 3 among the extras.
constexpr std::size_t kMainComponentLibraryFields = 4;

}  // namespace

// The parser drops extras for which this returns true, so a member added to ComponentExtras must
// be tested here too, or a record in which only that member is set would lose it. A list of
// display mode names that are all unset counts as default.
bool component_extras_are_default(const ComponentExtras& extras) {
  for (const CompactTrackedText& text : extras.library_fields) {
    if (!is_unset(text)) return false;
  }
  for (const DisplayModeName& name : extras.display_mode_names) {
    if (!is_unset(name.text)) return false;
  }
  return is_unset(extras.component_kind) && is_unset(extras.display_mode) && is_unset(extras.pin_color) &&
         !extras.plain_unique_id_as_read.has_value();
}

// Reading goes through a default when the record has no extras of its own, so looking at a value
// does not create them.
const ComponentExtras& ComponentRecord::extras() const { return extras_.value_or_default(); }

ComponentExtras& ComponentRecord::edit_extras() { return extras_.ensure(); }

// The plain text is held apart only when it differs from what the text reader made of the same
// key. The writer compares the current identifier with this result to decide whether UniqueID has
// to be written again.
std::string_view ComponentRecord::unique_id_as_read() const {
  const OptionalText& plain = extras().plain_unique_id_as_read;
  return plain ? *plain : graphical.unique_id_as_read.view();
}

void ComponentRecord::set_extras(ComponentExtras extras) {
  extras_.assign_unless(std::move(extras), component_extras_are_default);
}

const CompactTrackedText& ComponentRecord::library_field(ComponentLibraryField field) const {
  const std::size_t slot = kComponentLibraryFieldSlots[static_cast<std::size_t>(field)];
  if (slot < kMainComponentLibraryFields) return main_library_fields[slot];
  return extras().library_fields[slot - kMainComponentLibraryFields];
}

// On a record that is not const, asking for a field of slot 4 or above creates the extras, even if
// the caller only reads. Use std::as_const for a mere look, as the alias list does below.
CompactTrackedText& ComponentRecord::library_field(ComponentLibraryField field) {
  const std::size_t slot = kComponentLibraryFieldSlots[static_cast<std::size_t>(field)];
  if (slot < kMainComponentLibraryFields) return main_library_fields[slot];
  return edit_extras().library_fields[slot - kMainComponentLibraryFields];
}

// An index past the table throws std::out_of_range, unlike the unchecked lookups in library_field.
std::string_view component_library_field_key(std::size_t kind_index) { return kLibraryFieldKeys.at(kind_index); }

// A kind outside 0 through 6 gives an empty name, not an error.
std::string_view component_kind_name(std::int64_t kind) {
  static constexpr std::array<std::string_view, 7> kNames = {
      "STANDARD", "MECHANICAL", "GRAPHICAL", "NET_TIE_BOM", "NET_TIE_NO_BOM", "STANDARD_NO_BOM", "JUMPER"};
  if (kind < 0 || kind > kComponentKindJumper) return {};
  return kNames[static_cast<std::size_t>(kind)];
}

// Splits at commas, drops empty pieces, sorts, removes repeats and joins again: "B,,A,B" becomes
// "A,B", and a text of commas alone becomes empty. Pieces are compared as they stand, so " A" and
// "A", or "a" and "A", remain separate aliases.
std::string normalize_alias_list(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // start may equal the size, after a trailing comma or for an empty text. The search then finds
  // no comma, the piece is empty and the loop breaks.
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
    if (end > start) pieces.push_back(text.substr(start, end - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  std::sort(pieces.begin(), pieces.end());
  // std::unique removes only neighbours that are equal, so the sort has to come first.
  pieces.erase(std::unique(pieces.begin(), pieces.end()), pieces.end());
  std::string joined;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) joined += ',';
    joined += pieces[i];
  }
  return joined;
}

// Returns whether a source library name was split into library and table. The parser keeps the
// answer in library_name_split, by which the writer knows that two values came from one stored
// key.
bool normalize_component_library_fields(ComponentRecord& record) {
  trim_both(record.library_field(ComponentLibraryField::LibReference));
  trim_both(record.library_field(ComponentLibraryField::DesignItemId));

  // Read first, so that a record without an alias list is given no extras for one.
  const CompactTrackedText& stored_aliases = std::as_const(record).library_field(ComponentLibraryField::AliasList);
  std::string normal = normalize_alias_list(stored_aliases.value);
  if (stored_aliases.value != normal || stored_aliases.value_as_read() != normal) {
    record.library_field(ComponentLibraryField::AliasList).value.reset(CompactText(normal));
  }

  // SourceLibraryName is a main field, so this reference creates no extras and stays good when the
  // table name below does create them.
  CompactTrackedText& source = record.library_field(ComponentLibraryField::SourceLibraryName);
  const std::string upper = core::ascii_upper(source.value);
  // The search runs on an upper-case copy, while the offsets are applied to the original. For
  // "Parts.DbLib/Resistors" the match is at 5: the table is the text from 12, "Resistors", and the
  // library the first 11 characters, "Parts.DbLib". The first match decides, so later slashes stay
  // in the table name.
  const std::size_t at = upper.find(".DBLIB/");
  if (at == std::string::npos) return false;
  CompactTrackedText& table = record.library_field(ComponentLibraryField::DatabaseTableName);
  // The table must be cut out before the source is shortened, since both are taken from the same
  // text. A table name read from its own key is replaced.
  table.value.reset(CompactText(source.value.substr(at + 7)));
  source.value.reset(CompactText(source.value.substr(0, at + 6)));
  return true;
}

// Fails on the first number out of range, before any of the record is filled. The trimmed copy
// serves for reading, while the input is set aside untouched until the end, as it is what the
// record keeps for writing.
SchResult<ComponentRecord> parse_component_record(RawFields input) {
  RawFields fields = trimmed_fields(input);
  // The record is made in the result it is returned in, so that it is not moved there.
  SchResult<ComponentRecord> made(std::in_place);
  ComponentRecord& record = *made;

  auto part_count = read_signed_short(fields, "PartCount");
  if (!part_count) return platform::forward_error(part_count);
  auto mode_count = read_unsigned_byte(fields, "DisplayModeCount", "display mode count must fit an unsigned byte");
  if (!mode_count) return platform::forward_error(mode_count);
  std::int64_t orientation = 0;
  if (const auto stored = stored_integer(fields, "Orientation")) {
    if (*stored < 0 || *stored > 3) {
      return std::unexpected(geometry_error("Orientation", "expected an orientation from 0 through 3"));
    }
    orientation = *stored;
  }
  auto kind = resolve_component_kind(fields);
  if (!kind) return platform::forward_error(kind);
  auto display_mode = read_unsigned_byte(fields, "DisplayMode", kUnsignedByte);
  if (!display_mode) return platform::forward_error(display_mode);
  auto current_part = read_signed_short(fields, "CurrentPartId");
  if (!current_part) return platform::forward_error(current_part);
  auto all_pins = read_signed_short(fields, "AllPinCount");
  if (!all_pins) return platform::forward_error(all_pins);

  ComponentExtras extras;
  record.part_count = tracked_narrow<std::int16_t>(*part_count, fields.contains("PartCount"));
  record.display_mode_count = tracked_narrow<std::uint8_t>(*mode_count, fields.contains("DisplayModeCount"));
  record.orientation = tracked_narrow<std::uint8_t>(orientation, fields.contains("Orientation"));
  const bool kind_present = fields.contains("ComponentKind") || fields.contains("ComponentKindVersion2") ||
                            fields.contains("ComponentKindVersion3");
  // One value stands for three keys, so it counts as present when any of them is stored.
  extras.component_kind = same_value(*kind, kind_present);
  extras.display_mode = same_value(*display_mode, fields.contains("DisplayMode"));
  record.current_part_id = tracked_narrow<std::int16_t>(*current_part, fields.contains("CurrentPartId"));
  record.all_pin_count = tracked_narrow<std::int16_t>(*all_pins, fields.contains("AllPinCount"));

  // Names are kept only when the record stores one: the writer passes over unstored ones alike.
  const auto display_mode_name_key = [](std::array<char, 48>& buffer, std::int64_t n) {
    // The view returned points into the caller's buffer and is good only until the next call. The
    // stem has 21 characters and the count is at most 255, so a key takes 24 of the 48 characters
    // at most.
    const auto written = fmt::format_to_n(buffer.data(), buffer.size(), "{}{}", kDisplayModeNameStem, n);
    return std::string_view(buffer.data(), written.out);
  };
  std::array<char, 48> key_buffer{};
  bool any_display_mode_name = false;
  for (std::int64_t n = 0; n < *mode_count && !any_display_mode_name; ++n) {
    any_display_mode_name = !is_unset(read_text_field(fields, display_mode_name_key(key_buffer, n)));
  }
  if (any_display_mode_name) {
    if (auto room = reserve_items(extras.display_mode_names, static_cast<std::size_t>(*mode_count),
                                  "parse_component_record/display_mode_names");
        !room) {
      return platform::forward_error(room);
    }
    // Once one name is stored, an entry is made for each mode, unset ones included, so that place
    // and index agree. With a count of 3 and only CustomDisplayModeName1 stored, three entries are
    // kept, numbered 0, 1 and 2.
    for (std::int64_t n = 0; n < *mode_count; ++n) {
      extras.display_mode_names.push_back(
          DisplayModeName{static_cast<std::size_t>(n), read_text_field(fields, display_mode_name_key(key_buffer, n))});
    }
  }

  record.is_mirrored = read_bool_field(fields, "IsMirrored");
  record.show_hidden_fields = read_bool_field(fields, "ShowHiddenFields");
  record.show_hidden_pins = read_bool_field(fields, "ShowHiddenPins");
  record.display_field_names = read_bool_field(fields, "DisplayFieldNames");
  record.designator_locked = read_bool_field(fields, "DesignatorLocked");
  record.part_id_locked = read_bool_field(fields, "PartIDLocked");
  // An absent PartIDLocked follows DesignatorLocked, which must therefore be read first. Both
  // sides are set, so that the derived value is no edit, and present stays false.
  if (!record.part_id_locked.present) {
    record.part_id_locked.value = record.designator_locked.value;
    record.part_id_locked.value_as_read = record.designator_locked.value;
  }
  record.pins_moveable = read_bool_field(fields, "PinsMoveable");
  record.overide_colors = read_bool_field(fields, "OverideColors");
  record.has_only_current_part_info = read_bool_field(fields, "HasOnlyCurrentPartInfo");
  const TrackedBool not_use_library = read_bool_field(fields, "NotUseLibraryName");
  // The stored key says the opposite of the member, so value and as-read value are both negated,
  // while present still tells whether the key itself was stored. The writer negates them back.
  record.use_library_name = TrackedBool{!not_use_library.value, !not_use_library.value, not_use_library.present};
  const TrackedBool not_use_table = read_bool_field(fields, "NotUseDBTableName");
  record.use_db_table_name = TrackedBool{!not_use_table.value, !not_use_table.value, not_use_table.present};

  // The slots are used directly because the extras are still a local object here. library_field
  // would create extras on the record, which set_extras would then replace.
  for (std::size_t i = 0; i < kComponentLibraryFieldCount; ++i) {
    const std::size_t slot = kComponentLibraryFieldSlots[i];
    CompactTrackedText& field = slot < kMainComponentLibraryFields
                             ? record.main_library_fields[slot]
                             : extras.library_fields[slot - kMainComponentLibraryFields];
    field = read_text_field(fields, kLibraryFieldKeys[i]);
  }
  extras.pin_color = read_u32_field(fields, "PinColor");
  // The graphical part reads its identifier from the same fields.
  const std::string_view plain_unique_id = fields.get("UniqueID").value_or("");
  if (read_text_field(fields, "UniqueID").value_as_read != plain_unique_id) {
    extras.plain_unique_id_as_read = plain_unique_id;
  }
  // Most components keep their extras at their defaults, which a new record holds already.
  if (!component_extras_are_default(extras)) record.set_extras(std::move(extras));
  // An absent target file name reads as "*", with present left false.
  CompactTrackedText& target = record.library_field(ComponentLibraryField::TargetFileName);
  if (!target.present) target.value.reset(CompactText("*"));
  // Runs only after the extras are in the record, since it may change the alias list and the table
  // name there; set_extras afterwards would undo that.
  record.library_name_split = normalize_component_library_fields(record);

  record.description = read_text_field(fields, kDescriptionKey);

  // The trimmed fields are moved away here, so everything read from them, and each view into them
  // such as plain_unique_id, must be finished with above this line.
  if (auto read = read_graphical_fields(std::move(fields), true, record.graphical); !read) {
    return platform::forward_error(read);
  }
  // The graphical part keeps the fields as stored, not the trimmed copy.
  record.graphical.common.kept_fields = std::move(input);
  fill_absent_colors(record.graphical);
  return made;
}

namespace {

// For a loaded record only changed texts are written. For a new one, those up to SourceLibraryName
// are written whenever they hold text, later ones only when changed, and an empty text leaves no
// key.
void write_library_fields(const ComponentRecord& record, RawFields& out) {
  const bool loaded = record.graphical.from_record;
  const bool upper = record.graphical.upper_case_keys;
  const auto& source = record.library_field(ComponentLibraryField::SourceLibraryName);
  const auto& table = record.library_field(ComponentLibraryField::DatabaseTableName);
  // After a split the two names are written together or not at all. If "Parts.DbLib/Resistors" was
  // read and only the table becomes "Caps", both keys are rewritten. With the old source name left
  // in place, the next reading would split it again and put "Resistors" over "Caps".
  const bool pair_changed = changed(source) || changed(table);

  for (std::size_t i = 0; i < kComponentLibraryFieldCount; ++i) {
    const auto field = static_cast<ComponentLibraryField>(i);
    const CompactTrackedText& text = record.library_field(field);
    const std::string_view key = kLibraryFieldKeys[i];
    const bool pair_member =
        field == ComponentLibraryField::SourceLibraryName || field == ComponentLibraryField::DatabaseTableName;
    if (!loaded && (field == ComponentLibraryField::SheetPartFileName ||
                    field == ComponentLibraryField::TargetFileName)) {
      continue;  // written last, also when empty
    }
    if (field == ComponentLibraryField::AliasList && !changed(text)) continue;
    if (pair_member && record.library_name_split && !pair_changed) continue;

    bool rewrite = false;
    if (pair_member && record.library_name_split) {
      rewrite = true;
    } else if (loaded) {
      rewrite = changed(text);
    } else if (text.value.empty()) {
      rewrite = true;
    } else {
      rewrite = i <= static_cast<std::size_t>(ComponentLibraryField::SourceLibraryName) || changed(text);
    }
    if (!rewrite) continue;
    // The old key goes first, so that a text that was emptied disappears and is not stored as an
    // empty value.
    remove_text_key(out, key);
    if (!text.value.empty()) set_styled(out, upper, key, text.value.str());
  }
}

void write_description(const ComponentRecord& record, RawFields& out) {
  const CompactTrackedText& text = record.description;
  const FieldKey twin = twin_field_key(kDescriptionKey);
  // A description that has a twin is kept up to date in the twin alone, and the plain key is left
  // as the graphical part wrote it. One that was emptied goes on below, where the plain key is
  // removed if the text changed and the twin in any case.
  if (text.utf8_present && !text.value.empty()) {
    if (changed(text)) out.set(twin, text.value.view());
    return;
  }
  if (!(record.graphical.from_record && !changed(text))) {
    out.remove(kDescriptionKey);
    if (!text.value.empty()) set_styled(out, record.graphical.upper_case_keys, kDescriptionKey, text.value.str());
  }
  out.remove(twin);
}

// A new record always states the flag. In a loaded one it is touched only when it or
// DesignatorLocked was edited, because a change to either can alter what an absent key means.
void write_part_id_locked(const ComponentRecord& record, RawFields& out) {
  const bool upper = record.graphical.upper_case_keys;
  const TrackedFlag& locked = record.part_id_locked;
  const std::string text = locked.value ? "T" : "F";
  if (!record.graphical.from_record) {
    set_styled(out, upper, "PartIDLocked", text);
    return;
  }
  if (!changed(record.designator_locked) && !changed(locked)) return;
  out.remove("PartIDLocked");
  // The reader derives an absent PartIDLocked from DesignatorLocked.
  if (locked.value == record.designator_locked.value && !changed(locked)) return;
  // Reached, for example, when PartIDLocked was absent and DesignatorLocked goes from false to
  // true: the flag is still false, and without an explicit F the next reading would derive true.
  set_styled(out, upper, "PartIDLocked", text);
}

// An unedited kind leaves the three keys exactly as stored, however they were combined. An edited
// one is written in the single form that resolve_component_kind reads back to the same number.
void write_component_kind(const ComponentRecord& record, RawFields& out) {
  if (!changed(record.extras().component_kind)) return;
  const bool upper = record.graphical.upper_case_keys;
  out.remove("ComponentKindVersion2");
  out.remove("ComponentKindVersion3");
  const std::int64_t kind = record.extras().component_kind.value;
  if (kind == kComponentKindStandard) {
    // With none of the three keys stored the reader arrives at 0, so the standard kind needs no
    // key.
    out.remove("ComponentKind");
  } else if (kind < kComponentKindStandardNoBom) {
    set_styled(out, upper, "ComponentKind", std::to_string(kind));
  } else if (kind == kComponentKindStandardNoBom) {
    // Kinds 5 and 6 put 0 into ComponentKind and the real number into a later key: 5 into
    // Version2, 6 into Version3.
    set_styled(out, upper, "ComponentKind", "0");
    set_styled(out, upper, "ComponentKindVersion2", "5");
  } else {
    set_styled(out, upper, "ComponentKind", "0");
    set_styled(out, upper, "ComponentKindVersion2", "0");
    set_styled(out, upper, "ComponentKindVersion3", "6");
  }
}

// Names of display modes at or beyond the current count are dropped, twins included.
void remove_stale_display_mode_names(std::int64_t count, RawFields& out) {
  const auto limit = static_cast<std::uint64_t>(std::max<std::int64_t>(count, 0));
  std::vector<std::string> stale;
  for (const auto& [key, value] : out.fields()) {
    // The twin's prefix is taken off before matching, so a name and its twin are dropped together.
    // With a count of 2, index 2 is stale while 0 and 1 stay. A number that overflows is left
    // alone.
    const auto match = match_indexed_key(strip_utf8_prefix_ignore_case(key), kDisplayModeNameStem, false);
    if (match && !match->overflow && match->index >= limit) stale.emplace_back(key);
  }
  // Removal waits until the walk over the fields is done, and works on copies of the keys, so that
  // the list is not altered while it is being read.
  for (const std::string& key : stale) out.remove(key);
}

// The limit counts entries by their place in the list, while the key uses the index each entry
// carries. After the count is lowered from 3 to 1, only the first entry is looked at, and the
// stored keys of the others have been removed by the function above.
void write_display_mode_names(const ComponentRecord& record, RawFields& out) {
  const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(record.display_mode_count.value, 0));
  std::size_t written = 0;
  for (const DisplayModeName& name : record.extras().display_mode_names) {
    if (written++ >= limit) break;
    if (record.graphical.from_record && !changed(name.text)) continue;
    const std::string key = fmt::format("{}{}", kDisplayModeNameStem, name.index);
    remove_text_key(out, key);
    if (!name.text.value.empty()) set_styled(out, record.graphical.upper_case_keys, key, name.text.value.str());
  }
}

}  // namespace

// Lays the component's keys over the fields of the graphical part. If that part cannot be written,
// the fields kept from reading are the base, and the component's own keys are applied in the same
// way.
RawFields write_component_record(const ComponentRecord& record) {
  auto written = write_graphical_fields(record.graphical, 1);
  RawFields out = written ? std::move(*written) : record.graphical.common.kept_fields;
  const bool loaded = record.graphical.from_record;
  const bool upper = record.graphical.upper_case_keys;

  write_library_fields(record, out);
  write_description(record, out);
  struct IntegerField {
    std::string_view key;
    std::int64_t value;
    std::int64_t value_as_read;
  };
  const TrackedInteger& display_mode = record.extras().display_mode;
  for (const IntegerField& field :
       {IntegerField{"PartCount", record.part_count.value, record.part_count.value_as_read},
        IntegerField{"CurrentPartId", record.current_part_id.value, record.current_part_id.value_as_read},
        IntegerField{"DisplayMode", display_mode.value, display_mode.value_as_read},
        IntegerField{"DisplayModeCount", record.display_mode_count.value, record.display_mode_count.value_as_read},
        IntegerField{"Orientation", record.orientation.value, record.orientation.value_as_read}}) {
    rewrite_integer_field(loaded, upper, out, field.key, field.value, field.value_as_read);
  }
  for (const auto& [key, flag] :
       {std::pair<std::string_view, const TrackedFlag*>{"IsMirrored", &record.is_mirrored},
        {"ShowHiddenFields", &record.show_hidden_fields},
        {"ShowHiddenPins", &record.show_hidden_pins},
        {"DisplayFieldNames", &record.display_field_names},
        {"DesignatorLocked", &record.designator_locked},
        {"PinsMoveable", &record.pins_moveable},
        {"OverideColors", &record.overide_colors},
        {"HasOnlyCurrentPartInfo", &record.has_only_current_part_info}}) {
    rewrite_bool_field(loaded, upper, out, key, flag->value, flag->value_as_read);
  }
  write_part_id_locked(record, out);
  // Value and as-read value are both negated, so the comparison is made in the sense of the stored
  // key.
  rewrite_bool_field(loaded, upper, out, "NotUseLibraryName", !record.use_library_name.value,
                     !record.use_library_name.value_as_read);
  rewrite_bool_field(loaded, upper, out, "NotUseDBTableName", !record.use_db_table_name.value,
                     !record.use_db_table_name.value_as_read);
  const TrackedInteger& pin_color = record.extras().pin_color;
  rewrite_integer_field(loaded, upper, out, "PinColor", static_cast<std::int64_t>(pin_color.value),
                        static_cast<std::int64_t>(pin_color.value_as_read));
  write_component_kind(record, out);
  if (!loaded) {
    // These two were passed over in write_library_fields. A new record gets both keys even when
    // the text is empty.
    for (const auto field : {ComponentLibraryField::SheetPartFileName, ComponentLibraryField::TargetFileName}) {
      set_styled(out, upper, kLibraryFieldKeys[static_cast<std::size_t>(field)], record.library_field(field).value.str());
    }
  }
  rewrite_integer_field(loaded, upper, out, "AllPinCount", record.all_pin_count.value,
                        record.all_pin_count.value_as_read);
  remove_stale_display_mode_names(record.display_mode_count.value, out);
  write_display_mode_names(record, out);

  const std::string current_id = record.graphical.common.unique_id.value_or("");
  // The comparison is with the plain text as read, so a twin that differs from it is not taken for
  // an edit. A real change removes the old key first, and an identifier that was cleared is not
  // written again.
  if (!loaded || current_id != record.unique_id_as_read()) {
    remove_text_key(out, "UniqueID");
    if (!current_id.empty()) set_styled(out, upper, "UniqueID", current_id);
  } else if (!record.graphical.common.kept_fields.contains("UniqueID")) {
    // An identifier stored only as its "%UTF8%" twin stays so.
    out.remove("UniqueID");
  }
  // A loaded record keeps the order it has. For a new one the order is set last, so that it covers
  // the keys added by every step above.
  if (!loaded) out = reorder_fields(out, kComponentKeyOrder);
  return out;
}

// This and the three functions below return views, which must not be used after the record is gone
// or the field has been changed.
std::string_view component_lib_reference(const ComponentRecord& record) {
  return record.library_field(ComponentLibraryField::LibReference).value;
}
std::string_view component_design_item_id(const ComponentRecord& record) {
  return record.library_field(ComponentLibraryField::DesignItemId).value;
}
std::string_view component_source_library_name(const ComponentRecord& record) {
  return record.library_field(ComponentLibraryField::SourceLibraryName).value;
}
// This field lives among the extras. A record without any gives the default text, and none are
// created, because the record is const.
std::string_view component_template_guid(const ComponentRecord& record) {
  return record.library_field(ComponentLibraryField::GenericComponentTemplateGUID).value;
}

}  // namespace norvex::sch
