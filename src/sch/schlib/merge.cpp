/*
 * Copies symbols from source libraries into one target, with a merge state that carries the taken
 * names, references and storage entries from source to source. For each source, the Additional
 * streams are checked for agreement first, then the fonts are mapped into the target's table, and
 * then each symbol is cloned, repaired, renumbered and, where its reference is taken, renamed. A
 * clone joins the target once the steps that can fail are done, and its streams follow. The
 * sources of one target must share one state, and their order decides who keeps a contested name.
 */
#include "sch/schlib/merge.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"
#include "platform/files.hpp"
#include "sch/components/component_record.hpp"
#include "sch/pins/pin_text_data.hpp"
#include "sch/typed_record/record_collection.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/typed_record/record_fonts.hpp"
#include "sch/schlib/model.hpp"
#include "sch/schlib/schlib_errors.hpp"
#include "sch/schlib/stream_copy.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::schlib {
namespace {

constexpr std::string_view kSchLibExtension = "SchLib";

// The text after the last dot of the name is "SchLib" in any ASCII case; a name whose only
// dot is its first character has no extension.
bool has_schlib_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  return core::ascii_equal_ignore_case(name.substr(dot + 1), kSchLibExtension);
}

bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         core::ascii_equal_ignore_case(text.substr(text.size() - suffix.size()), suffix);
}

// The first candidate whose folded form no earlier symbol took: the library reference, the
// name, then "{name}_1", "{name}_2" and so on. Each refused candidate is a taken reference, so
// the search ends within as many steps as references were given out.
std::pair<std::string, std::string> free_library_reference(const SchLibSymbol& symbol,
                                                           const std::unordered_set<std::string>& used) {
  for (const std::string* candidate : {&symbol.library_reference, &symbol.storage_name}) {
    std::string folded = core::simple_case_fold_system(*candidate);
    if (!used.contains(folded)) return {*candidate, std::move(folded)};
  }
  for (std::uint64_t n = 1;; ++n) {
    std::string candidate = fmt::format("{}_{}", symbol.storage_name, n);
    std::string folded = core::simple_case_fold_system(candidate);
    if (!used.contains(folded)) return {std::move(candidate), std::move(folded)};
  }
}

// A symbol with ImplParams records but no ImplementationList or Implementation record, where no
// record is owned by an ImplParams record, loses those records and gets one ImplementationList
// owned by the root instead. Every other symbol is left as it is.
SchResult<void> replace_stray_implementation_parameters(SchLibSymbol& symbol) {
  const auto& records = symbol.records.records();
  std::vector<bool> is_parameter(records.size(), false);
  bool any_parameter = false;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const SchRecordKind kind = records[i].kind();
    if (kind == SchRecordKind::ImplementationList || kind == SchRecordKind::Implementation) return {};
    // Index 0 is the root and is never marked, so it cannot be removed below.
    if (kind == SchRecordKind::ImplParams && i > 0) is_parameter[i] = any_parameter = true;
  }
  // Owners are looked up by record position, so a list of another length could not be matched to
  // the records.
  if (!any_parameter || symbol.owner_indices.size() != records.size()) return {};
  for (std::size_t i = 1; i < records.size(); ++i) {
    const std::uint64_t owner = symbol.owner_indices[i];
    // An owned parameter record ends the attempt before anything has been changed.
    if (owner < records.size() && is_parameter[owner]) return {};
  }

  // Maps old positions to those after the removal. For Component, Rectangle, ImplParams,
  // Rectangle, ImplParams it holds 0, 1, 0, 2, 0 and `next` ends at 3. The 0 of a removed record
  // is no real position, but no record after the root is owned by one.
  std::vector<std::uint64_t> new_index(records.size(), 0);
  std::uint64_t next = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (!is_parameter[i]) new_index[i] = next++;
  }
  std::vector<std::uint64_t> owners;
  if (auto room = reserve_items(owners, next + 1, "replace_stray_implementation_parameters/owners"); !room) {
    return platform::forward_error(room);
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (is_parameter[i]) continue;
    const std::uint64_t owner = symbol.owner_indices[i];
    // An owner beyond the last record falls back to the root.
    owners.push_back(owner < records.size() ? new_index[owner] : 0);
  }
  // Removal runs from the back, because taking a record out shifts the ones after it and the
  // positions in `is_parameter` are those before any removal.
  for (std::size_t i = records.size(); i-- > 0;) {
    if (!is_parameter[i]) continue;
    if (auto taken = symbol.records.take_record(i); !taken) return platform::forward_error(taken);
  }

  RawFields fields;
  fields.set("RECORD", "44");
  auto list = parse_schematic_record(std::move(fields));
  if (!list) return platform::forward_error(list);
  if (auto attached = symbol.records.attach(std::move(*list)); !attached) return attached;
  owners.push_back(0);
  // The records take their owners from the list before it is moved into the symbol, which keeps
  // both in agreement.
  if (auto assigned = symbol.records.assign_owner_indices(owners); !assigned) return assigned;
  symbol.owner_indices = std::move(owners);
  symbol.records.set_changed(true);
  return {};
}

// Puts an edited copy of the record at `index` in its place, once it is proven to be the same
// managed record.
SchResult<void> replace_edited_record(RecordCollection& records, std::size_t index, SchRecord edited) {
  const RecordCommon& before = records.records()[index].common();
  if (auto same = RecordCollection::check_attached_edit(edited, records.records()[index].record_number(),
                                                        before.unique_id, before.collection_token);
      !same) {
    return same;
  }
  return records.replace_record(index, std::move(edited));
}

// Gives every font-bearing record, and every pin text with its own font, the target FontID of
// its stored font. A record whose IDs all stay is left untouched, so it keeps its stored bytes.
SchResult<void> renumber_record_fonts(RecordCollection& records, const FontTable& source_fonts,
                                      const FontIdMap& font_map) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    const SchRecord& record = records.records()[i];
    std::optional<std::int64_t> new_font;
    if (const auto stored = record_font_id(record)) {
      // With a map that sends the source's font 1 to the target's font 2, a stored 1 becomes 2; an
      // ID that resolves to itself leaves `new_font` empty.
      auto resolved = resolve_merged_font_id(*stored, source_fonts, font_map);
      if (!resolved) return platform::forward_error(resolved);
      if (*resolved != *stored) new_font = *resolved;
    }
    std::optional<std::int64_t> new_name_font;
    std::optional<std::int64_t> new_designator_font;
    if (const Pin* pin = record.get_if<SchRecordVariant::Pin>()) {
      // Name and designator fonts are independent, and an unset one is skipped rather than given a
      // font.
      for (auto [stored, changed] : {std::pair{&pin->extras().name_placement.font_id, &new_name_font},
                                     std::pair{&pin->extras().designator_placement.font_id, &new_designator_font}}) {
        if (!stored->has_value()) continue;
        auto resolved = resolve_merged_font_id(**stored, source_fonts, font_map);
        if (!resolved) return platform::forward_error(resolved);
        if (*resolved != **stored) *changed = *resolved;
      }
    }
    if (!new_font && !new_name_font && !new_designator_font) continue;

    // By now every font of the record has resolved, so a failure above leaves the record as it
    // was. The edits go to a copy, which takes the record's place through a checked swap.
    SchRecord edited = record.clone();
    if (new_font) {
      if (auto set = set_record_font_id(edited, *new_font); !set) return set;
    }
    if (Pin* pin = edited.get_if<SchRecordVariant::Pin>()) {
      if (new_name_font) pin->edit_extras().name_placement.font_id = *new_name_font;
      if (new_designator_font) pin->edit_extras().designator_placement.font_id = *new_designator_font;
    }
    if (auto replaced = replace_edited_record(records, i, std::move(edited)); !replaced) return replaced;
  }
  return {};
}

// The target FontID a PinTextData font setting stores for a source ID: the source's font
// translation list, then the font map, then the target's own renumbering.
SchResult<std::int16_t> merged_pin_text_font(std::int64_t stored_id, const FontTable& source_fonts,
                                             const FontIdMap& font_map, const FontTable& target_fonts) {
  // An ID outside 1 to kMaxTranslatedFontCount is read as font 1, which also keeps the index below
  // from going under zero.
  std::int64_t id = stored_id >= 1 && stored_id <= static_cast<std::int64_t>(kMaxTranslatedFontCount) ? stored_id : 1;
  // The list is indexed from ID 1, so ID 3 reads entry 2; an ID past its end passes through
  // unchanged.
  if (static_cast<std::size_t>(id) <= source_fonts.translation.size()) {
    id = source_fonts.translation[static_cast<std::size_t>(id - 1)];
  }
  auto resolved = resolve_merged_font_id(id, source_fonts, font_map);
  if (!resolved) return platform::forward_error(resolved);
  const std::int64_t target_id = remap_font_id(target_fonts, *resolved);
  // Checked before the cast, which would otherwise turn 40000 into a negative number. The row
  // field holds 16 signed bits, so 32767 is the largest ID accepted.
  if (target_id < INT16_MIN || target_id > INT16_MAX) {
    return std::unexpected(merge_input_error("pin font ID exceeds its file width"));
  }
  return static_cast<std::int16_t>(target_id);
}

// Rewrites the font settings of the symbol's PinTextData rows for the target. When a row
// changed, the stream bytes kept from the read are replaced by the encoding of the rows, so
// that the stored IDs of the source are never written into the target.
SchResult<void> renumber_pin_text_rows(PinSideStreams& side_streams, const FontTable& source_fonts,
                                       const FontIdMap& font_map, const FontTable& target_fonts) {
  if (!side_streams.text_data) return {};
  PinTextDataState& state = *side_streams.text_data;
  // All IDs are resolved before the first row is edited, so a font that cannot be carried over
  // leaves the rows unchanged. Keying by the source's ID also means that a font shared by many
  // pins is resolved once.
  std::map<std::int64_t, std::int16_t> new_ids;
  for (const PinTextDataRow& row : state.rows) {
    for (const PinTextSide* side : {&row.entry.name, &row.entry.designator}) {
      if (!side->font_id || new_ids.contains(*side->font_id)) continue;
      auto id = merged_pin_text_font(*side->font_id, source_fonts, font_map, target_fonts);
      if (!id) return platform::forward_error(id);
      new_ids.emplace(*side->font_id, *id);
    }
  }
  bool any_changed = false;
  for (PinTextDataRow& row : state.rows) {
    bool changed = false;
    for (PinTextSide* side : {&row.entry.name, &row.entry.designator}) {
      if (!side->font_id) continue;
      // The first pass entered every ID met here, so `at` finds it. Each side is rewritten once
      // from its source ID, so a swap of 1 and 2 does not map twice.
      const std::int16_t id = new_ids.at(*side->font_id);
      if (id != *side->font_id) {
        side->font_id = id;
        changed = true;
      }
    }
    // Run for unchanged rows as well, purely as a check: the encoding is dropped, and a row that
    // cannot be encoded stops the merge.
    if (auto encoded = encode_pin_text_data(row.entry); !encoded) return platform::forward_error(encoded);
    if (changed) {
      row.stored_bytes.reset();
      any_changed = true;
    }
  }
  // With no ID changed, `state.bytes` stays byte for byte what the source had.
  if (!any_changed) return {};
  std::vector<AuxiliaryRow> rows;
  if (auto room = reserve_items(rows, state.rows.size(), "renumber_pin_text_rows/rows"); !room) {
    return platform::forward_error(room);
  }
  for (const PinTextDataRow& row : state.rows) {
    auto encoded = next_pin_text_data_aux_row(row);
    if (!encoded) return platform::forward_error(encoded);
    rows.push_back(std::move(*encoded));
  }
  auto bytes = encode_auxiliary_stream("PinTextData", rows);
  if (!bytes) return platform::forward_error(bytes);
  state.bytes = std::move(*bytes);
  return {};
}

// The root Component carries the new library reference in LibReference and DesignItemId.
SchResult<void> update_root_reference(SchLibSymbol& symbol, std::string_view reference) {
  if (symbol.records.size() == 0) {
    return std::unexpected(
        invalid_value_error("edit schematic collection", "index", "record index 0 is outside the collection"));
  }
  SchRecord root = symbol.records.records()[0].clone();
  ComponentRecord* component = root.get_if<SchRecordVariant::Component>();
  if (component == nullptr) return std::unexpected(merge_input_error("symbol root is not a component"));
  // The root gets the reference without its outer white space, while `library_reference` of the
  // symbol keeps it.
  const std::string trimmed(core::trim_unicode_white_space(reference));
  component->library_field(ComponentLibraryField::LibReference).value = trimmed;
  component->library_field(ComponentLibraryField::DesignItemId).value = trimmed;
  return replace_edited_record(symbol.records, 0, std::move(root));
}

}  // namespace

AdditionalStreamState additional_stream_state(const SchLibrary& library) {
  bool unannounced = false;
  // The scan goes on after the first symbol stream, since a LibAdditional found later outranks it.
  for (const auto& [path, bytes] : library.streams.entries()) {
    if (core::ascii_equal_ignore_case(path, "LibAdditional")) return AdditionalStreamState::Announced;
    if (!unannounced && ends_with_ignoring_ascii_case(path, "/Additional")) unannounced = true;
  }
  return unannounced ? AdditionalStreamState::Unannounced : AdditionalStreamState::Absent;
}

std::expected<std::vector<std::filesystem::path>, SchError> list_schlib_merge_directory(
    const std::filesystem::path& folder) {
  const auto status = platform::status_following_links(folder);
  if (!status || !status->is_directory) {
    return std::unexpected(merge_input_error(fmt::format("path is not a directory: {}", folder.string())));
  }
  auto names = platform::list_directory(folder);
  if (!names) return std::unexpected(schlib_io_error("read SchLib merge directory", folder.string(), names.error()));
  std::vector<std::string> kept;
  for (std::string& name : *names) {
    if (has_schlib_extension(name)) kept.push_back(std::move(name));
  }
  if (kept.empty()) return std::unexpected(merge_input_error("input file list is empty"));
  // Within one folder, path order is the byte order of the file names.
  std::sort(kept.begin(), kept.end());
  std::vector<std::filesystem::path> paths;
  if (auto room = reserve_items(paths, kept.size(), "list_schlib_merge_directory/paths"); !room) {
    return platform::forward_error(room);
  }
  for (const std::string& name : kept) {
    std::filesystem::path path = folder / name;
    // A link whose target is gone is listed by the folder but fails here, and it stops the whole
    // listing instead of being left out.
    if (!platform::status_following_links(path)) {
      return std::unexpected(merge_input_error(fmt::format("source file is missing: {}", path.string())));
    }
    paths.push_back(std::move(path));
  }
  return paths;
}

SchResult<std::int64_t> resolve_merged_font_id(std::int64_t stored_id, const FontTable& source_fonts,
                                               const FontIdMap& font_map) {
  const auto found = font_map.find(remap_font_id(source_fonts, stored_id));
  if (found == font_map.end()) {
    return std::unexpected(merge_input_error(fmt::format("cannot resolve source font descriptor for ID {}", stored_id)));
  }
  return found->second;
}


SchResult<void> merge_schlib_into(SchLibrary& target, const SchLibrary& source, SchLibMergeState& state) {
  // Compared before the target is touched, so a refused source changes nothing. A library with no
  // Additional streams goes with either kind.
  const AdditionalStreamState target_additional = additional_stream_state(target);
  const AdditionalStreamState source_additional = additional_stream_state(source);
  if ((target_additional == AdditionalStreamState::Announced &&
       source_additional == AdditionalStreamState::Unannounced) ||
      (target_additional == AdditionalStreamState::Unannounced &&
       source_additional == AdditionalStreamState::Announced)) {
    return std::unexpected(merge_input_error("cannot merge announced and unannounced SchLib Additional streams"));
  }

  // The first source's table is taken whole, in its own order and with its duplicates, so its
  // fonts keep their positions. Later sources are matched against it and append what is new.
  if (!state.fonts_initialised) {
    target.fonts = clone_font_table(source.fonts);
    state.fonts_initialised = true;
  }
  auto font_map = remap_font_ids(target.fonts, source.fonts.fonts);
  if (!font_map) return platform::forward_error(font_map);

  // The first root stream stays: once the target has one, those of later sources are not copied.
  if (target_additional != AdditionalStreamState::Announced) {
    copy_lib_additional_stream(target.streams, find_lib_additional_stream(source.streams));
  }

  const StorageHeads source_storages(source.storages);
  for (const SchLibSymbol& symbol : source.symbols) {
    std::string folded_name = core::simple_case_fold_system(symbol.storage_name);
    // The first symbol of a name wins, across sources and within one. X and x count as the same
    // name, and the later one is dropped with its streams.
    if (state.merged_names.contains(folded_name)) continue;
    state.merged_names.insert(std::move(folded_name));

    auto [reference, folded_reference] = free_library_reference(symbol, state.used_references);
    state.used_references.insert(std::move(folded_reference));

    SchLibSymbol copy = clone_schlib_symbol(symbol);
    if (auto assigned = copy.records.assign_owner_indices(copy.owner_indices); !assigned) return assigned;
    if (auto replaced = replace_stray_implementation_parameters(copy); !replaced) return replaced;
    if (auto renumbered = renumber_record_fonts(copy.records, source.fonts, *font_map); !renumbered) {
      return renumbered;
    }
    // Uses the target's table as well as the map, because the rows store IDs after the target's
    // renumbering, unlike the record fonts above.
    if (auto renumbered = renumber_pin_text_rows(copy.pin_side_streams, source.fonts, *font_map, target.fonts);
        !renumbered) {
      return renumbered;
    }

    // The root is rewritten for a changed reference alone, so a symbol that keeps its reference
    // may have a root of another kind.
    if (reference != copy.library_reference) {
      copy.library_reference = reference;
      if (auto updated = update_root_reference(copy, reference); !updated) return updated;
    }

    // The streams are stored under `storage_name`, so in the target this is also the name as read.
    copy.storage_name_as_read = copy.storage_name;
    target.symbols.push_back(std::move(copy));
    // Names come from `symbol`, because the clone has been moved and its name as read overwritten.
    // The streams are looked up by the name read and stored under the current one.
    copy_symbol_streams(target.streams, target.storages, state.target_storage_names, source.streams, source_storages,
                        symbol.storage_name_as_read, symbol.storage_name);
  }
  return {};
}

}  // namespace norvex::sch::schlib
