/*
 * Reads and writes implementation and map definer records, and reads the two list records that
 * hold just the common part. The parsers take values from a trimmed copy of the fields and hand
 * the untrimmed input to parse_common_keeping as well. The writers start from write_record_common
 * and then set or remove single keys, guided by the values as read and by copies of the lists made
 * while parsing. A record with from_record false is written with force, and a new implementation
 * is also reordered at the end.
 */
#include "sch/components/implementation_records.hpp"

#include <algorithm>
#include <fmt/format.h>

#include "core/checked_reserve.hpp"
#include "core/unicode_text.hpp"
#include "sch/kind_fields/counted_list.hpp"
#include "sch/kind_fields/indexed_keys.hpp"
#include "sch/kind_fields/kind_support.hpp"
#include "sch/kind_fields/field_access.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch {
namespace {

// Used for new implementations only. The last six keys also stand in kImplementationTrailingKeys,
// and order_new_implementation moves them behind the data-file keys, which are not listed here.
constexpr std::array<std::string_view, 21> kImplementationKeyOrder = {
    "RECORD", "OwnerIndex", "IsNotAccesible", "IndexInSheet", "OwnerPartId", "OwnerPartDisplayMode",
    "GraphicallyLocked", "Description", "UseComponentLibrary", "ModelName", "ModelType", "DatafileCount",
    "ModelVaultGUID", "ModelItemGUID", "ModelRevisionGUID", "IsCurrent", "DatalinksLocked",
    "DatabaseDatalinksLocked", "IntegratedModel", "DatabaseModel", "UniqueID"};
// Keys that a new implementation lists last, each with its twin.
constexpr std::array<std::string_view, 6> kImplementationTrailingKeys = {"IsCurrent",       "DatalinksLocked", "DatabaseDatalinksLocked",
                                                           "IntegratedModel", "DatabaseModel",   "UniqueID"};
// These three keys carry one flag, component_library: any of them can make it true on reading, and
// writing sets or removes them together.
constexpr std::array<std::string_view, 3> kComponentLibraryKeys = {"UseComponentLibrary", "DatalinksLocked",
                                                                   "DatabaseDatalinksLocked"};
constexpr std::string_view kModelLocationKey = "ModelLocation";
constexpr std::string_view kDatafileCountKey = "DatafileCount";

// Data-file numbers start at 0, so the first entry uses ModelDatafile0.
std::string datafile_key(std::string_view stem, std::size_t index) { return fmt::format("{}{}", stem, index); }

// The key with every "%UTF8%" removed, in ASCII lower case.
std::string folded_without_twin_prefixes(std::string_view key) {
  std::string lower;
  core::reserve_bounded(lower, key.size());
  // Only the bytes A to Z are changed, so the bytes of non-ASCII characters pass through whatever
  // the locale.
  for (char c : key) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  std::string result;
  std::size_t at = 0;
  while (true) {
    const std::size_t next = lower.find("%utf8%", at);
    // Appending comes before the end test so that the text after the last prefix is copied too.
    // "%UTF8%ModelDatafile0" gives an empty piece, then "modeldatafile0".
    result.append(lower, at, next == std::string::npos ? std::string::npos : next - at);
    if (next == std::string::npos) break;
    at = next + 6;
  }
  return result;
}

bool is_implementation_trailing_key(std::string_view key) {
  const std::string folded = folded_without_twin_prefixes(key);
  return std::any_of(kImplementationTrailingKeys.begin(), kImplementationTrailingKeys.end(),
                     [&](std::string_view k) { return folded == folded_without_twin_prefixes(k); });
}

// The prefix also covers the Entity and Kind keys. DatafileCount folds to "datafilecount", does
// not match and so stays among the canonical keys.
bool is_datafile_key(std::string_view key) { return folded_without_twin_prefixes(key).starts_with("modeldatafile"); }

// A new implementation: the canonical keys, then the data-file keys, then the six trailing keys.
RawFields order_new_implementation(const RawFields& fields) {
  const RawFields first = reorder_fields(fields, kImplementationKeyOrder);
  RawFields out;
  for (const auto& [key, value] : first.fields()) {
    if (!is_implementation_trailing_key(key) && !is_datafile_key(key)) out.set(key, value);
  }
  for (const auto& [key, value] : first.fields()) {
    if (is_datafile_key(key)) out.set(key, value);
  }
  // Walking the constant, not the stored fields, fixes the order of the tail, with the plain key
  // before its twin. stored_key supplies the spelling under which the value is kept.
  for (std::string_view key : kImplementationTrailingKeys) {
    for (const FieldKey& spelling : {FieldKey{key}, twin_field_key(key)}) {
      if (const auto stored = first.stored_key(spelling)) out.set(*stored, *first.get(spelling));
    }
  }
  return out;
}

// False is expressed by an absent key. The key is removed only if it was read as true, so a stored
// "F" that is still false stays as it is, and a new false flag writes nothing.
void write_flag_t(RawFields& out, std::string_view key, const TrackedBool& flag, bool force) {
  if (flag.value) {
    if (flag.present || force || changed(flag)) out.set(key, "T");
  } else if (flag.value_as_read) {
    out.remove(key);
  }
}

}  // namespace

SchResult<ImplementationList> parse_implementation_list(const RawFields& input) {
  const RawFields fields = trimmed_fields(input);
  auto common = parse_common_keeping(fields, input);
  if (!common) return platform::forward_error(common);
  common->clear_unique_id();
  return ImplementationList{std::move(*common)};
}

// UniqueID is dropped only for a common part that was not loaded, but an OwnerPartId of exactly
// "0" is dropped in both cases.
RawFields write_common_only_record(const RecordCommon& common, std::uint8_t record_number) {
  RawFields out = write_record_common(common, record_number);
  if (!common.loaded) remove_text_key(out, "UniqueID");
  if (out.get("OwnerPartId") == std::optional<std::string_view>("0")) out.remove("OwnerPartId");
  return out;
}

// Holds the three texts of an entry without their tracking state. Comparing two snapshots also
// reveals added, removed or reordered entries, which the value as read inside a single entry
// cannot show.
std::vector<ModelDatafileSnapshot> snapshot_model_datafiles(const std::vector<ModelDatafileEntry>& entries) {
  std::vector<ModelDatafileSnapshot> snapshot;
  core::reserve_bounded(snapshot, entries.size());
  for (const ModelDatafileEntry& entry : entries) {
    snapshot.push_back({entry.datafile.value.str(), entry.entity.value.str(), entry.kind.value.str()});
  }
  return snapshot;
}

// Lists the keys whose number no longer has an entry. With count 2, ModelDatafile1 stays, while
// ModelDatafile2 and %UTF8%ModelDatafileKind5 are returned; a number that overflows is returned
// for any count. Lower numbers can stay because write_implementation handles them entry by entry.
std::vector<std::string> stale_model_datafile_keys(const RawFields& fields, std::size_t count) {
  std::vector<std::string> stale;
  core::reserve_bounded(stale, 4);
  for (const auto& [key, value] : fields.fields()) {
    const std::string_view base = strip_utf8_prefix_ignore_case(key);
    for (std::string_view stem : {"ModelDatafileEntity", "ModelDatafileKind", "ModelDatafile"}) {
      const auto match = match_indexed_key(base, stem, true);
      if (!match) continue;
      if (match->overflow || match->index >= count) stale.emplace_back(key);
      break;
    }
  }
  return stale;
}

SchResult<Implementation> parse_implementation(const RawFields& input) {
  const RawFields fields = trimmed_fields(input);
  Implementation record;
  record.unique_id = read_text_field(fields, "UniqueID");
  auto common = parse_common_keeping(fields, input);
  if (!common) return platform::forward_error(common);
  record.common = std::move(*common);
  // The id is set again only if the field is present. write_implementation takes the current id
  // from common.unique_id and uses record.unique_id for the state as read, so an id has to be
  // changed through common.
  record.common.clear_unique_id();
  if (record.unique_id.present) record.common.set_unique_id(record.unique_id.value);

  record.model_name = read_text_field(fields, "ModelName");
  record.model_location = read_text_field(fields, kModelLocationKey);
  const std::int64_t count = stored_integer(fields, kDatafileCountKey).value_or(0);
  record.datafile_count_present = fields.contains(kDatafileCountKey);
  // A record with a model location does not use its data-file count, not even for the range
  // checks, and datafiles stays empty. write_implementation keeps such a record's stored data-file
  // keys as long as neither the location nor the list is edited.
  if (record.model_location.value.empty()) {
    if (count < 0) return std::unexpected(geometry_error(kDatafileCountKey, "expected a non-negative signed short"));
    if (count > kMaxDatafileCount) {
      return std::unexpected(geometry_error(kDatafileCountKey, "expected a signed-short count no greater than 32767"));
    }
    if (auto room = reserve_items(record.datafiles, static_cast<std::size_t>(count), "parse_implementation/datafiles");
        !room) {
      return platform::forward_error(room);
    }
    for (std::size_t n = 0; n < static_cast<std::size_t>(count); ++n) {
      ModelDatafileEntry entry;
      entry.entity = read_text_field(fields, datafile_key("ModelDatafileEntity", n));
      // An entry without an entity takes the model name. Only value is filled in; value_as_read
      // keeps what was read, so the two differ when the entry is written.
      if (entry.entity.value.empty()) entry.entity.value = record.model_name.value;
      entry.datafile = read_text_field(fields, datafile_key("ModelDatafile", n));
      entry.kind = read_text_field(fields, datafile_key("ModelDatafileKind", n));
      record.datafiles.push_back(std::move(entry));
    }
  }
  // Taken after the entity fallback, so a filled-in model name does not count as an edit of the
  // list.
  record.datafiles_as_read = snapshot_model_datafiles(record.datafiles);

  bool library = false;
  bool library_present = false;
  // One exact "T" is enough: UseComponentLibrary=F with DatalinksLocked=T reads as true. Presence
  // is tracked apart from the value, so a stored false differs from three absent keys.
  for (std::string_view key : kComponentLibraryKeys) {
    const auto text = fields.get(key);
    library_present = library_present || text.has_value();
    library = library || (text && *text == "T");
  }
  record.component_library = TrackedBool{library, library, library_present};

  record.description = read_text_field(fields, "Description");
  record.model_type = read_raw_text_field(fields, "ModelType");
  record.model_vault_guid = read_text_field(fields, "ModelVaultGUID");
  record.model_item_guid = read_text_field(fields, "ModelItemGUID");
  record.model_revision_guid = read_text_field(fields, "ModelRevisionGUID");
  record.is_current = read_bool_field(fields, "IsCurrent");
  record.integrated_model = read_bool_field(fields, "IntegratedModel");
  record.database_model = read_bool_field(fields, "DatabaseModel");

  // The list is parsed from a made-up record holding just its number, so nothing from input enters
  // it.
  RawFields list_fields;
  list_fields.set(std::string("RECORD"), std::string("46"));
  auto list = parse_map_definer_list(list_fields);
  if (!list) return platform::forward_error(list);
  record.map_definer_list = std::move(*list);
  record.from_record = true;
  return record;
}

SchResult<RawFields> write_implementation(const Implementation& record) {
  if (record.datafiles.size() > static_cast<std::size_t>(kMaxDatafileCount)) {
    return std::unexpected(geometry_error(kDatafileCountKey, "expected a signed-short count no greater than 32767"));
  }
  const bool force = !record.from_record;
  RawFields out = write_record_common(record.common, 45);
  write_utf8_twin(out, "Description", record.description.value, record.description.value_as_read, force);

  const TrackedBool& library = record.component_library;
  // Being present is enough to write. A record that stored only DatalinksLocked=T comes out with
  // all three keys set to "T", even unedited. A flag that was false and still is leaves the keys
  // alone.
  if (changed(library) || library.present || force) {
    if (library.value) {
      for (std::string_view key : kComponentLibraryKeys) out.set(key, "T");
    } else if (library.value_as_read) {
      for (std::string_view key : kComponentLibraryKeys) out.remove(key);
    }
  }
  write_utf8_twin(out, "ModelName", record.model_name.value, record.model_name.value_as_read, force);
  write_text_field(out, "ModelType", record.model_type, force);

  const bool datafiles_changed = snapshot_model_datafiles(record.datafiles) != record.datafiles_as_read;
  const bool location_changed = changed(record.model_location);
  // The model location is written like every other text, so that an edit keeps it.
  write_utf8_twin(out, kModelLocationKey, record.model_location.value, record.model_location.value_as_read, force);
  // True for a parsed record with a location and no relevant edit; its data-file keys and count
  // then stay as write_record_common returned them. Changing the location from "a" to "b" ends
  // this: as datafiles is empty, the numbered keys are removed and a stored count of 2 becomes
  // "0".
  const bool untouched_location =
      record.from_record && !record.model_location.value.empty() && !datafiles_changed && !location_changed;
  if (!untouched_location) {
    // Without an edit, numbered keys beyond the count are left in place.
    if (datafiles_changed || location_changed) {
      for (const std::string& key : stale_model_datafile_keys(out, record.datafiles.size())) out.remove(key);
    }
    // An empty list writes "0" if the list or location change emptied a stored count, or if the
    // key was there when read. A new record without data files gets no count.
    if (!record.datafiles.empty()) {
      out.set(kDatafileCountKey, std::to_string(record.datafiles.size()));
    } else if (datafiles_changed || record.datafile_count_present) {
      out.set(kDatafileCountKey, "0");
    } else if (force) {
      out.remove(kDatafileCountKey);
    }
    for (std::size_t n = 0; n < record.datafiles.size(); ++n) {
      const ModelDatafileEntry& entry = record.datafiles[n];
      for (const auto& [stem, text] : {std::pair<std::string_view, const TrackedText*>{"ModelDatafile", &entry.datafile},
                                       {"ModelDatafileEntity", &entry.entity},
                                       {"ModelDatafileKind", &entry.kind}}) {
        write_utf8_twin(out, datafile_key(stem, n), text->value, text->value_as_read, force);
      }
    }
  }
  write_utf8_twin(out, "ModelVaultGUID", record.model_vault_guid.value, record.model_vault_guid.value_as_read, force);
  write_utf8_twin(out, "ModelItemGUID", record.model_item_guid.value, record.model_item_guid.value_as_read, force);
  write_utf8_twin(out, "ModelRevisionGUID", record.model_revision_guid.value,
                  record.model_revision_guid.value_as_read, force);
  write_flag_t(out, "IsCurrent", record.is_current, force);
  write_flag_t(out, "IntegratedModel", record.integrated_model, force);
  write_flag_t(out, "DatabaseModel", record.database_model, force);

  const TrackedText stored_id = unique_id_as_stored(record.unique_id, record.common.kept_fields);
  // If the id was stored only under its twin, the plain key is taken out before write_utf8_twin
  // runs.
  if (stored_id.utf8_present && !stored_id.plain_present) out.remove("UniqueID");
  write_utf8_twin(out, "UniqueID", record.common.unique_id.value_or(""), record.unique_id.value_as_read, force);
  // This has to remain the last step, because the tail order holds only if no key is added
  // afterwards.
  if (force) out = order_new_implementation(out);
  return out;
}

SchResult<MapDefinerList> parse_map_definer_list(const RawFields& input) {
  auto list = parse_implementation_list(input);
  if (!list) return platform::forward_error(list);
  return MapDefinerList{std::move(list->common)};
}

SchResult<MapDefiner> parse_map_definer(const RawFields& input) {
  const RawFields fields = trimmed_fields(input);
  MapDefiner record;
  const std::int64_t count = stored_integer(fields, "DesImpCount").value_or(0);
  if (count < 0) return std::unexpected(geometry_error("DesImpCount", "expected a non-negative indexed count"));
  // Each name needs a field of its own, so the number of fields is an upper bound: a record of 5
  // fields with DesImpCount=9 is rejected before anything is read by number. The negative test
  // above has to come first, as the cast would make -1 huge.
  if (static_cast<std::uint64_t>(count) > fields.size()) {
    return std::unexpected(geometry_error("DesImpCount", kCountCannotBeAllocated));
  }
  record.implementation_names =
      read_numbered_items("DesImp", 0, static_cast<std::size_t>(count), field_lookup(fields));
  auto common = parse_common_keeping(fields, input);
  if (!common) return platform::forward_error(common);
  record.common = std::move(*common);
  record.common.clear_unique_id();
  record.interface_name = read_text_field(fields, "DesIntf");
  // write_map_definer compares against this copy to decide whether the numbered names need
  // rewriting.
  record.implementation_names_as_read = record.implementation_names;
  record.des_imp_count_present = count > 0 || fields.contains("DesImpCount");
  record.from_record = true;
  return record;
}

// The twin is removed before the early return, so even an unedited record loses it. A name that
// was present is then set again under the plain key, so its text survives. The early return covers
// a parsed record that had no name and was given none.
void write_des_intf(RawFields& fields, const MapDefiner& record) {
  const TrackedText& name = record.interface_name;
  fields.remove(twin_field_key("DesIntf"));
  if (record.from_record && !name.present && !changed(name)) return;
  if (!name.value.empty()) {
    fields.set("DesIntf", name.value);
  } else {
    fields.remove("DesIntf");
  }
}

// Numbers start at 0: with count 2, DesImp0 and DesImp1 stay and DesImp2 is returned.
std::vector<std::string> stale_des_imp_keys(const RawFields& fields, std::size_t count) {
  std::vector<std::string> stale;
  core::reserve_bounded(stale, 4);
  for (const auto& [key, value] : fields.fields()) {
    const auto match = match_indexed_key(key, "DesImp", true);
    if (match && (match->overflow || match->index >= count)) stale.emplace_back(key);
  }
  return stale;
}

RawFields write_map_definer(const MapDefiner& record) {
  RawFields out = write_common_only_record(record.common, 47);
  const bool force = !record.from_record;
  // Inside this function the local name hides the changed() helper that write_des_intf uses for
  // single fields.
  const bool changed = record.implementation_names != record.implementation_names_as_read;
  write_des_intf(out, record);
  const std::size_t length = record.implementation_names.size();
  if (changed) {
    for (const std::string& key : stale_des_imp_keys(out, length)) out.remove(key);
  }
  // The count comes from the list itself and is written even without an edit if the key was
  // present. Shrinking three names to one removes DesImp1 and DesImp2, sets the count to "1" and
  // rewrites DesImp0. Clearing the list removes the names and leaves a count of "0".
  if (length > 0 || changed || record.des_imp_count_present) out.set("DesImpCount", std::to_string(length));
  if ((force || changed) && length > 0) {
    for (std::size_t n = 0; n < length; ++n) out.set(fmt::format("DesImp{}", n), record.implementation_names[n]);
  }
  return out;
}

}  // namespace norvex::sch
