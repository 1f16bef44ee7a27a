/*
 * Turns an edited library back into the streams and storages of a compound file, starting from
 * copies of those it holds. Renamed storages are moved first, then those without a symbol are
 * dropped, then each symbol's Data is put in place, and last SectionKeys and Storage are made anew
 * if a change calls for it. The steps alter one shared `RebuiltStreams` and rely on that order. An
 * error in a step ends the rebuild, and the library itself stays as it was.
 */
#include "sch/schlib/rebuild.hpp"

#include <unordered_map>
#include <unordered_set>

#include "core/case_mapping.hpp"
#include "core/unicode_text.hpp"
#include "sch/record/record_codec.hpp"
#include "sch/schlib/model.hpp"
#include "sch/schlib/reader.hpp"
#include "sch/schlib/schlib_errors.hpp"
#include "sch/schlib/symbol_pin_streams.hpp"
#include "sch/storage/storage_rows.hpp"
#include "sch/fields/text_functions.hpp"
#include "platform/forward_error.hpp"

namespace norvex::sch::schlib {
namespace {

// The header's own spelling comes first, as this is the form compared with `symbol_names_as_read`.
// The result refers into the symbol and must not outlive it.
const std::string& written_reference(const SchLibSymbol& symbol) {
  return symbol.header_reference ? *symbol.header_reference : symbol.library_reference;
}

// Splits a path at its first "/": the head is the storage a stream lives in.
std::pair<std::string_view, std::string_view> head_and_rest(std::string_view path) {
  // Both parts are views into the caller's text. "X/Data" gives "X" and "Data"; a path without a
  // slash is all head, with an empty rest.
  const std::size_t slash = path.find('/');
  if (slash == std::string_view::npos) return {path, {}};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

// Takes all old paths out before putting any new one in. This lets two symbols swap the names A
// and B: A/Data and B/Data are both gone when their bytes come back under the other name, where a
// single pass would collide.
std::expected<void, SchError> apply_renames(const SchLibrary& library, RebuiltStreams& out) {
  std::unordered_map<std::string, std::string> renames;
  for (const SchLibSymbol& symbol : library.symbols) {
    // The comparison heeds case, so a change of case alone is a rename too. The lookup key is
    // lower-cased on both sides, so a path is matched however it is spelled.
    if (symbol.storage_name != symbol.storage_name_as_read) {
      renames[core::full_lowercase_system(symbol.storage_name_as_read)] = symbol.storage_name;
    }
  }
  if (renames.empty()) return {};
  const auto renamed = [&](std::string_view path) -> std::optional<std::string> {
    auto [head, rest] = head_and_rest(path);
    auto it = renames.find(core::full_lowercase_system(head));
    if (it == renames.end()) return std::nullopt;
    if (rest.empty()) return it->second;
    return it->second + "/" + std::string(rest);
  };
  std::vector<std::pair<std::string, std::string>> moves;
  // Moves are listed first because `replace` changes the entries this loop walks.
  for (const auto& [path, bytes] : out.streams.entries()) {
    if (auto target = renamed(path)) moves.emplace_back(path, std::move(*target));
  }
  std::vector<std::string> moved_bytes;
  if (auto room = reserve_items(moved_bytes, moves.size(), "apply_renames/moved_bytes"); !room) {
    return platform::forward_error(room);
  }
  for (const auto& [old_path, new_path] : moves) {
    const auto& entries = out.streams.entries();
    auto it = entries.find(old_path);
    if (it == entries.end()) {
      return std::unexpected(schlib_edit_error("name", "source symbol stream disappeared during rename"));
    }
    // The copy must come before the removal, which ends the entry that `it` points to.
    moved_bytes.push_back(it->second);
    out.streams.replace(old_path, std::nullopt);
  }
  // Bytes k belong to move k, as the loop above pushes one item per move or returns. A target
  // still present is another stream's path and is refused, not overwritten.
  for (std::size_t k = 0; k < moves.size(); ++k) {
    if (out.streams.entries().contains(moves[k].second)) {
      return std::unexpected(schlib_edit_error("name", "renamed symbol streams collide with an existing path"));
    }
    out.streams.replace(moves[k].second, std::move(moved_bytes[k]));
  }
  for (std::string& storage : out.storages) {
    if (auto target = renamed(storage)) storage = std::move(*target);
  }
  return {};
}

// Must run after the renames: a renamed symbol's old name is not in `current`, so streams still
// under it would be dropped.
void drop_removed_storages(const SchLibrary& library, RebuiltStreams& out) {
  std::unordered_set<std::string> current;
  for (const SchLibSymbol& symbol : library.symbols) current.insert(core::full_lowercase_system(symbol.storage_name));
  for (const std::string& name : library.storage_names_as_read) {
    const std::string lower = core::full_lowercase_system(name);
    if (current.contains(lower)) continue;
    // The slash keeps the removal of A from reaching AB/Data.
    const std::string prefix = lower + "/";
    std::vector<std::string> doomed;
    for (const auto& [path, bytes] : out.streams.entries()) {
      if (core::full_lowercase_system(path).starts_with(prefix)) doomed.push_back(path);
    }
    for (const std::string& path : doomed) out.streams.replace(path, std::nullopt);
    std::erase_if(out.storages, [&](const std::string& storage) {
      const std::string lowered = core::full_lowercase_system(storage);
      return lowered == lower || lowered.starts_with(prefix);
    });
  }
}

// The Data stream of a changed symbol. A symbol whose records end with a pin gets an
// ImplementationList record after it in the written stream, as stored libraries have.
std::expected<std::string, SchError> encode_symbol_data(const SchLibSymbol& symbol) {
  const auto& records = symbol.records.records();
  if (!records.empty() && records.back().kind() == SchRecordKind::Pin) {
    // The extra record goes into a copy, so the library keeps its own records and a second rebuild
    // does not add a second list.
    RecordCollection copy = symbol.records;
    auto list = author_record(SchRecordKind::ImplementationList);
    if (!list) return platform::forward_error(list);
    list->common_mut().owner_index = 0;
    if (auto added = copy.add_record(std::move(*list)); !added) return platform::forward_error(added);
    return serialize_record_stream(copy.records(), copy.binary_pins());
  }
  return serialize_record_stream(records, symbol.records.binary_pins());
}

// Lists just the symbols whose storage name differs from their reference. With R1 stored in S1 and
// R2 in R2, the record holds KeyCount=1, LibRef0=R1 and SectionKey0=S1.
std::expected<void, SchError> rebuild_section_keys(const SchLibrary& library, RebuiltStreams& out) {
  RawFields fields;
  std::uint64_t listed = 0;
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const SchLibSymbol& symbol : library.symbols) {
    // A header reference has to map to the storage name by itself, so it needs no pair.
    if (symbol.header_reference) {
      if (auto checked = check_header_reference_storage(symbol.storage_name, *symbol.header_reference); !checked) {
        return checked;
      }
      continue;
    }
    if (symbol.storage_name != symbol.library_reference) pairs.emplace_back(symbol.library_reference, symbol.storage_name);
  }
  // Removed before the test for pairs, so a library that needs none does not keep the old stream.
  out.streams.replace("SectionKeys", std::nullopt);
  if (pairs.empty()) return {};
  fields.set("KeyCount", std::to_string(pairs.size()));
  for (const auto& [reference, storage] : pairs) {
    fields.set("LibRef" + std::to_string(listed), reference);
    fields.set("SectionKey" + std::to_string(listed), storage);
    ++listed;
  }
  auto bytes = encode_raw_record_stream(std::vector<RawRecord>{std::move(fields)});
  if (!bytes) return platform::forward_error(bytes);
  out.streams.replace("SectionKeys", std::move(*bytes));
  return {};
}

std::expected<void, SchError> rebuild_storage(const SchLibrary& library, RebuiltStreams& out) {
  std::vector<ImageReference> references;
  for (const SchLibSymbol& symbol : library.symbols) {
    for (const SchRecord& record : symbol.records.records()) {
      auto facts = image_record_facts(record);
      if (!facts) continue;
      ImageReference reference{facts->orientation, std::move(facts->file_name), nullptr, facts->embedded};
      const auto& token = record.common().collection_token;
      for (const AttachedImage& attached : symbol.images) {
        // Without the test of `token`, a record with no token would match an attached image that
        // has none either. A record without a match keeps a null payload.
        if (token && attached.record.common().collection_token == token) {
          reference.payload = attached.image->payload;
          break;
        }
      }
      references.push_back(std::move(reference));
    }
  }
  std::vector<AuxiliaryRow> rows;
  std::unordered_set<std::string> names;
  // Rows that no image used are carried over, ahead of the image rows.
  for (const AuxiliaryRow& row : library.storage_rows) {
    std::string lower = core::full_lowercase_system(row.name);
    if (library.used_storage_row_names.contains(lower)) continue;
    names.insert(std::move(lower));
    rows.push_back(row);
  }
  auto image_rows = build_image_storage(references, library.storage_rows);
  if (!image_rows) return platform::forward_error(image_rows);
  for (AuxiliaryRow& row : *image_rows) {
    // `names` holds the kept rows and the image rows added so far, lower-cased, so a clash with
    // either is refused.
    if (!names.insert(core::full_lowercase_system(row.name)).second) {
      return std::unexpected(
          schlib_edit_error("image_payload", "rebuilt image Storage collides with a preserved auxiliary entry"));
    }
    rows.push_back(std::move(row));
  }
  // The sizes are compared first because this form of `std::equal` reads as many rows from the
  // second range as the first has. Order counts: a picture row read before an unused one now comes
  // after it, and the stream is written again.
  const bool unchanged =
      rows.size() == library.storage_rows.size() &&
      std::equal(rows.begin(), rows.end(), library.storage_rows.begin(), [](const AuxiliaryRow& a, const AuxiliaryRow& b) {
        return a.name == b.name && a.data == b.data;
      });
  // Without a Storage stream one is written even if there are no rows.
  if (unchanged && out.streams.entries().contains("Storage")) return {};
  auto bytes = encode_auxiliary_stream("Icon storage", rows);
  if (!bytes) return platform::forward_error(bytes);
  out.streams.replace("Storage", std::move(*bytes));
  return {};
}

}  // namespace

// The match is exact, case included. Renaming a symbol's storage while keeping a header reference
// that maps to the old name therefore fails.
std::expected<void, SchError> check_header_reference_storage(std::string_view storage_name,
                                                             std::string_view header_reference) {
  if (sanitize_storage_name(header_reference) == storage_name) return {};
  return std::unexpected(invalid_value_error("edit SchLib symbol", "LibReference",
                                             "extraction header reference does not map to the current storage name"));
}

std::expected<RebuiltStreams, SchError> rebuild_library_streams(const SchLibrary& library) {
  if (auto checked = check_library_symbols(library.symbols); !checked) return platform::forward_error(checked);
  // A differing count settles the matter, and it also keeps the index into `symbol_names_as_read`
  // below within range. Pairs are compared by position, so reordering symbols counts as a change.
  bool pairs_changed = library.symbols.size() != library.symbol_names_as_read.size();
  for (std::size_t i = 0; i < library.symbols.size(); ++i) {
    const SchLibSymbol& symbol = library.symbols[i];
    if (symbol.header_reference) {
      if (auto checked = check_header_reference_storage(symbol.storage_name, *symbol.header_reference); !checked) {
        return platform::forward_error(checked);
      }
    }
    if (!pairs_changed) {
      const auto& [storage, reference] = library.symbol_names_as_read[i];
      pairs_changed = storage != symbol.storage_name || reference != written_reference(symbol);
    }
  }

  RebuiltStreams out{library.streams, library.storages};
  if (auto renamed = apply_renames(library, out); !renamed) return platform::forward_error(renamed);
  drop_removed_storages(library, out);

  std::unordered_set<std::string> storage_set;
  for (const std::string& storage : out.storages) storage_set.insert(core::full_lowercase_system(storage));
  bool any_changed = false;
  for (const SchLibSymbol& symbol : library.symbols) {
    // A symbol whose storage is not listed yet, in any case, gets one here.
    if (storage_set.insert(core::full_lowercase_system(symbol.storage_name)).second) out.storages.push_back(symbol.storage_name);
    std::string data;
    if (symbol.records.changed()) {
      any_changed = true;
      auto encoded = encode_symbol_data(symbol);
      if (!encoded) return platform::forward_error(encoded);
      data = std::move(*encoded);
    } else {
      // Unchanged records are not encoded again; the symbol keeps the bytes it was read with.
      data = symbol.data_as_read;
    }
    out.streams.replace(symbol.storage_name + "/Data", std::move(data));
    // Pin side streams are written again just for changed records; otherwise those already in
    // `out`, moved by any rename, stand.
    if (symbol.records.changed()) {
      auto side_streams = write_symbol_pin_streams(library.fonts, out.streams, symbol.storage_name,
                                                   symbol.records.records(), symbol.pin_side_streams);
      if (!side_streams) return platform::forward_error(side_streams);
    }
  }
  if (!pairs_changed && !any_changed) return out;
  if (pairs_changed) {
    if (auto keys = rebuild_section_keys(library, out); !keys) return platform::forward_error(keys);
  }
  // Needed after a change of pairs too, since a removed symbol takes its images with it.
  if (auto storage = rebuild_storage(library, out); !storage) return platform::forward_error(storage);
  return out;
}

}  // namespace norvex::sch::schlib
