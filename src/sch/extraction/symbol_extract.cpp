/*
 * Rebuilds library symbols from the components placed in a schematic document. For each group of
 * placements with the same key, extract_schdoc_symbols derives the names, has
 * build_extracted_symbol append a symbol with its root Component and ImplementationList, and then
 * carries over the records owned by the representative placement. One LibraryIndex is shared by
 * all groups: record ids join it while a symbol is built, names only once the symbol is complete.
 * A group that fails is cut off the end of the library and reported, and the loop goes on.
 */
#include "sch/extraction/symbol_extract.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "core/artifact_name.hpp"
#include "core/unicode_text.hpp"
#include "platform/invariant.hpp"
#include "sch/components/component_record.hpp"
#include "sch/extraction/library_records.hpp"
#include "sch/extraction/symbol_transform.hpp"
#include "sch/typed_record/record_collection.hpp"
#include "sch/typed_record/record_dispatch.hpp"
#include "sch/schlib/rebuild.hpp"
#include "sch/schlib/writer.hpp"
#include "sch/fields/text_functions.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::extraction {
namespace {

constexpr std::string_view kDefaultAreaColor = "11599871";

// Mirroring outweighs any orientation below 10: an unmirrored placement at orientation 3 ranks 3,
// a mirrored one at 0 ranks 10, so the unmirrored one is preferred.
std::int64_t placement_rank(const ComponentRecord& component) {
  return 10 * (component.is_mirrored.value ? 1 : 0) + component.orientation.value;
}

std::string_view dynamic_field(const ComponentRecord& component, ComponentLibraryField field) {
  return component.library_field(field).value;
}

// A colour counts only if its key was stored and its value is not 0, so a stored AreaColor=0 still
// gives the default area colour.
bool colour_is_set(const RawFields& stored, std::string_view key, const TrackedColor& colour) {
  return stored.contains(key) && colour.value && *colour.value != 0;
}

// Counts the pins listed for one placement only; those of the group's other placements do not add
// to AllPinCount.
std::size_t owned_pin_count(const DocumentChildren& children, const schdoc::ObjectHandle& owner) {
  std::size_t count = 0;
  for (const ChildRecord& child : children.of(owner)) {
    if (child.record->variant() == SchRecordVariant::Pin) ++count;
  }
  return count;
}

// Keys written "UNHANDLED" and digits only are dropped when empty; other kept keys stay.
bool is_numbered_unhandled_key(std::string_view key) {
  constexpr std::string_view kPrefix = "UNHANDLED";
  // "UNHANDLED7" matches, while "UNHANDLED" alone and "UNHANDLEDX" do not. The length test also
  // ensures that at least one character is left for the digit loop.
  if (key.size() <= kPrefix.size() || key.substr(0, kPrefix.size()) != kPrefix) return false;
  for (char c : key.substr(kPrefix.size())) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The fields of the root Component of an extracted symbol, in their fixed order.
RawFields root_component_fields(const DocumentChildren& children, const SymbolGroup& group,
                                const SymbolMember& representative, std::string_view storage_name) {
  const ComponentRecord& rep = representative.component();
  const RawFields& stored = representative.record->common().kept_fields;
  // CurrentPartId comes from the group's first placement, whichever one is the representative; the
  // other placement values come from the representative.
  const ComponentRecord& first = group.members.front().component();
  RawFields fields;
  fields.set("RECORD", "1");
  fields.set("LibReference", group.key);
  // Raises small counts to the minimum: a placement with PartCount 0 or 1 gives 2, one with 5
  // keeps 5.
  fields.set("PartCount", std::to_string(std::max<std::int64_t>(rep.part_count.value, 2)));
  fields.set("DisplayModeCount", std::to_string(std::max<std::int64_t>(rep.display_mode_count.value, 1)));
  fields.set("IndexInSheet", "-1");
  fields.set("OwnerPartId", "-1");
  fields.set("CurrentPartId", std::to_string(first.current_part_id.value == 0 ? 1 : first.current_part_id.value));
  fields.set("UniqueID", core::base36_suffix());
  fields.set("AreaColor", colour_is_set(stored, "AreaColor", rep.graphical.area_color)
                              ? std::to_string(*rep.graphical.area_color.value)
                              : std::string(kDefaultAreaColor));
  fields.set("PartIDLocked", rep.part_id_locked.value ? "T" : "F");
  fields.set("NotUseDBTableName", "T");
  fields.set("DesignItemId", group.key);
  fields.set("ComponentKind", std::to_string(rep.extras().component_kind.value));
  if (const std::size_t pins = owned_pin_count(children, representative.handle); pins != 0) {
    fields.set("AllPinCount", std::to_string(pins));
  }
  if (!rep.description.value.empty()) fields.set("ComponentDescription", rep.description.value);
  if (const auto table = dynamic_field(rep, ComponentLibraryField::DatabaseTableName); !table.empty()) {
    fields.set("DatabaseTableName", table);
  }
  // A stored SourceLibraryName is kept even when it is empty. Without one, a library field that is
  // neither empty nor "*" is used, and failing that the name is derived, so that storage name A_1
  // gives A_1.SchLib.
  const std::string_view source_library = dynamic_field(rep, ComponentLibraryField::SourceLibraryName);
  if (stored.contains("SourceLibraryName") || (!source_library.empty() && source_library != "*")) {
    fields.set("SourceLibraryName", source_library);
  } else {
    fields.set("SourceLibraryName", fmt::format("{}.SchLib", storage_name));
  }
  // Presence is tested on the stored fields although the value comes from the component, so a path
  // the placement never stored does not turn up in the root.
  if (stored.contains("LibraryPath")) fields.set("LibraryPath", dynamic_field(rep, ComponentLibraryField::LibraryPath));
  if (stored.contains("TargetFileName")) {
    fields.set("TargetFileName", dynamic_field(rep, ComponentLibraryField::TargetFileName));
  }
  if (colour_is_set(stored, "Color", rep.graphical.color)) fields.set("Color", std::to_string(*rep.graphical.color.value));
  if (rep.overide_colors.value) fields.set("OverideColors", "T");
  if (rep.extras().display_mode.value != 0) fields.set("DisplayMode", std::to_string(rep.extras().display_mode.value));
  // These two fields are taken in the form the component writer gives them, and only when not
  // empty.
  const RawFields written = write_component_record(rep);
  for (std::string_view key : {"%UTF8%ComponentDescription", "ComponentKindVersion2"}) {
    if (const auto value = written.get(key); value && !value->empty()) fields.set(key, *value);
  }
  // The prefix is matched without regard to ASCII case, so UnhandledKeep is carried under its own
  // spelling. An empty UNHANDLED7 is dropped, an empty UNHANDLEDX stays.
  for (const auto& [key, value] : stored.fields()) {
    if (!core::ascii_upper(key).starts_with("UNHANDLED")) continue;
    if (value.empty() && is_numbered_unhandled_key(key)) continue;
    fields.set(key, value);
  }
  // A "%UTF8%" twin is copied only when its plain field equals the group key. Otherwise it would
  // stand beside a plain field that was just set to a different name.
  for (std::string_view key : {"LibReference", "DesignItemId"}) {
    const auto plain = stored.get(key);
    const auto twin = stored.get(fmt::format("%UTF8%{}", key));
    if (plain && *plain == group.key && twin && !twin->empty()) fields.set(fmt::format("%UTF8%{}", key), *twin);
  }
  return fields;
}

// The id is checked against the index but not entered there; build_extracted_symbol enters the ids
// of the records that end up in the symbol.
SchResult<SchRecord> authored_record(const LibraryIndex& ids, SchRecordKind kind) {
  auto record = author_record(kind);
  if (!record) return platform::forward_error(record);
  if (auto unique = ensure_unique_record_id(ids, *record); !unique) return platform::forward_error(unique);
  return std::move(*record);
}

// Creates the symbol with an authored Component and ImplementationList and appends it.
SchResult<std::size_t> append_fresh_symbol(schlib::SchLibrary& library, const LibraryIndex& ids,
                                           const SymbolGroup& group,
                                           const ComponentRecord& rep, std::string_view storage_name) {
  auto component = authored_record(ids, SchRecordKind::Component);
  if (!component) return platform::forward_error(component);
  ComponentRecord* fresh = component->get_if<SchRecordVariant::Component>();
  platform::check_invariant(fresh != nullptr,
                            "internal error: entered unreachable code: component factory returned another kind");
  // Only the Component's own fields get the trimmed key; library_reference below keeps the key
  // exactly as grouped.
  const std::string trimmed_key(core::trim_unicode_white_space(group.key));
  fresh->library_field(ComponentLibraryField::LibReference).value = trimmed_key;
  fresh->library_field(ComponentLibraryField::DesignItemId).value = trimmed_key;
  for (const auto field : {ComponentLibraryField::LibraryPath, ComponentLibraryField::SourceLibraryName,
                           ComponentLibraryField::TargetFileName}) {
    fresh->library_field(field).value = "*";
  }
  fresh->description.value = rep.description.value;
  fresh->part_count.value = 2;
  fresh->current_part_id.value = 1;
  fresh->display_mode_count.value = 1;

  auto list = authored_record(ids, SchRecordKind::ImplementationList);
  if (!list) return platform::forward_error(list);

  schlib::SchLibSymbol symbol;
  symbol.storage_name = std::string(storage_name);
  symbol.storage_name_as_read = symbol.storage_name;
  symbol.library_reference = group.key;
  symbol.description = rep.description.value;
  if (auto added = symbol.records.add_record(std::move(*component)); !added) return platform::forward_error(added);
  if (auto added = symbol.records.add_record(std::move(*list)); !added) return platform::forward_error(added);
  // The list was added last, so back() is that record. Its token lets build_extracted_symbol find
  // it again without relying on its position.
  symbol.factory_wrapper_token = symbol.records.records().back().common().collection_token;
  symbol.owner_indices.assign(symbol.records.size(), 0);
  library.symbols.push_back(std::move(symbol));
  library.header_in_sync = false;
  library.symbols_changed = true;
  // Later symbols are pushed behind this one, so the position stays right for as long as the
  // symbol is in the library.
  return library.symbols.size() - 1;
}

}  // namespace

// The group must have at least one member, since front() is read unchecked. The strict comparison
// keeps the earlier of two equal ranks.
const SymbolMember& choose_representative(const SymbolGroup& group) {
  const SymbolMember* best = &group.members.front();
  for (const SymbolMember& member : group.members) {
    if (placement_rank(member.component()) < placement_rank(best->component())) best = &member;
  }
  return *best;
}

// DesignItemId is tried first. A field whose value differs from the key, or whose twin is missing
// or empty, passes the choice on to LibReference and finally to the key itself.
std::string extracted_symbol_name(const SymbolGroup& group) {
  const RawFields& stored = choose_representative(group).record->common().kept_fields;
  for (std::string_view key : {"DesignItemId", "LibReference"}) {
    const auto plain = stored.get(key);
    if (!plain || *plain != group.key) continue;
    const auto twin = stored.get(fmt::format("%UTF8%{}", key));
    if (twin && !twin->empty()) return std::string(*twin);
  }
  return group.key;
}

SchResult<void> set_extraction_header_reference(schlib::SchLibSymbol& symbol, std::string_view reference) {
  if (auto checked = schlib::check_header_reference_storage(symbol.storage_name, reference); !checked) return checked;
  symbol.header_reference = std::string(reference);
  return {};
}

SchResult<std::size_t> build_extracted_symbol(schlib::SchLibrary& library, LibraryIndex& ids,
                                              const DocumentChildren& children,
                                              const SymbolGroup& group, std::string_view storage_name,
                                              std::string_view symbol_name) {
  const SymbolMember& representative = choose_representative(group);
  // Checked before anything is appended, so a name collision leaves the library as it was.
  if (auto names = ids.check_new_symbol_names(storage_name, group.key); !names) {
    return platform::forward_error(names);
  }
  auto position = append_fresh_symbol(library, ids, group, representative.component(), storage_name);
  if (!position) return position;
  // This reference points into the symbols vector and holds only while no symbol is added or
  // removed, which is the case for the rest of this function.
  schlib::SchLibSymbol& symbol = library.symbols[*position];

  // The root is parsed from the assembled fields and takes the place of the authored Component,
  // which served only to set the symbol up.
  auto root = parse_schematic_record(root_component_fields(children, group, representative, storage_name));
  if (!root) return platform::forward_error(root);
  root->clear_ownership();

  std::optional<SchRecord> wrapper;
  for (const SchRecord& record : symbol.records.records()) {
    if (symbol.factory_wrapper_token && record.common().collection_token == symbol.factory_wrapper_token) {
      // A clone is needed because the collection that holds this record is replaced below, while
      // the list must live on in the new one.
      wrapper = record.clone();
      break;
    }
  }
  if (!wrapper) {
    return std::unexpected(
        schdoc::schdoc_authoring_error("symbol", "fresh symbol has no known factory implementation wrapper"));
  }
  wrapper->clear_ownership();

  // The collection gives both records UniqueIDs distinct from each other and proves that the
  // pair encodes as a record stream.
  RecordCollection records(symbol.records.allow_shared_component_ids(), symbol.records.binary_pins());
  // The root goes in first: front() is read as the Component below, and owner index 0 refers to
  // it.
  if (auto added = records.add_record(std::move(*root)); !added) return platform::forward_error(added);
  if (auto added = records.add_record(std::move(*wrapper)); !added) return platform::forward_error(added);
  symbol.records = std::move(records);
  // The list is now a record of the new collection, so its token is read again and the owner
  // indices are reset to match.
  symbol.factory_wrapper_token = symbol.records.records().back().common().collection_token;
  symbol.owner_indices.assign(symbol.records.size(), 0);

  const ComponentRecord* built = symbol.records.records().front().get_if<SchRecordVariant::Component>();
  if (built == nullptr) {
    return std::unexpected(schdoc::schdoc_authoring_error("symbol", "extraction root is not a component"));
  }
  // Description and part count are taken from the parsed root rather than from the placement, so
  // the symbol agrees with its own record: a placement with PartCount 0 gives 2 in both.
  symbol.description = built->description.value;
  symbol.part_count = built->part_count.value;  // a signed short always fits
  if (auto named = set_extraction_header_reference(symbol, symbol_name); !named) return platform::forward_error(named);
  // The ids enter the index before the caller carries further records, so ids drawn for those
  // avoid the root and the list.
  ids.insert_symbol_ids(symbol);
  return position;
}

void write_error_line(std::string_view text) {
  // A short write and a failed flush both count as failure; flushing here brings a buffered write
  // error to light at once.
  if (std::fwrite(text.data(), 1, text.size(), stderr) != text.size() || std::fflush(stderr) != 0) {
    platform::invariant_failure(fmt::format("failed printing to {}: {}", "stderr", std::strerror(errno)));
  }
}

SchResult<schlib::SchLibrary> extract_schdoc_symbols(const schdoc::SchDocument& document) {
  auto library = schlib::default_schlib_header();
  if (!library) return library;
  // Carried records keep their FontIDs, so the library takes the document's font table.
  library->fonts = clone_font_table(document.fonts);
  library->font_count_as_read = document.fonts.fonts.size();

  // The index starts from the fresh library and grows with each group, so later groups are checked
  // against earlier ones.
  LibraryIndex ids(*library);
  const DocumentChildren children(document);
  for (const SymbolGroup& group : group_components_by_symbol(document)) {
    const std::string symbol_name = extracted_symbol_name(group);
    const std::string storage_name = sanitize_storage_name(symbol_name);
    // The size is remembered because building can fail after the symbol was appended, and then
    // there is no position to tell which symbol to remove.
    const std::size_t symbols_before = library->symbols.size();
    auto position = build_extracted_symbol(*library, ids, children, group, storage_name, symbol_name);
    SchResult<void> carried;
    // The choice depends only on the group, so this is the same placement the root was built from,
    // and root and carried records belong together.
    if (position) carried = carry_symbol_records(*library, ids, *position, document, children, choose_representative(group));
    // When building failed, carried still holds its default success value, so the error of
    // position has to be looked at first.
    const SchError* error = !position ? &position.error() : (!carried ? &carried.error() : nullptr);
    if (error == nullptr) {
      // Names are taken in only after carrying succeeded, so a group that failed does not block a
      // later one with the same name.
      ids.insert_symbol_names(library->symbols[*position]);
      library->header_in_sync = false;
      library->symbols_changed = true;
      continue;
    }
    // Only completely built symbols stay in the library.
    if (library->symbols.size() > symbols_before) library->symbols.resize(symbols_before);
    write_error_line(fmt::format("Cannot extract symbol {}: {}\n", group.key, error->structured()));
  }
  return library;
}

}  // namespace norvex::sch::extraction
