/*
 * Gives schematic records a locator that names them stably, and later checks the claims of paint
 * sources against those locators. Collection walks the FileHeader records and then the Additional
 * ones, finds each record's owner, and builds locators from owner to child, because a child's
 * locator contains its owner's key. Records that can't be named without doubt are left out, while
 * broken ownership or a passed limit fails the whole collection. RawSourceMap then holds the
 * result, indexed by locator at once and by key text when a lookup first needs it.
 * resolve_paint_source looks a claim up there and compares locator, kind and UniqueID before it
 * hands out the retained source.
 */
#include "prepared_graphics/raw_sources.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/checked_arithmetic.hpp"
#include "core/json.hpp"
#include "core/json_read/row_reader.hpp"
#include "core/shared_text.hpp"
#include "core/unicode_text.hpp"
#include "design/budgets.hpp"
#include "design/drawing.hpp"
#include "design/json_documents.hpp"
#include "platform/forward_error.hpp"
#include "platform/memory.hpp"
#include "sch/fields/raw_fields.hpp"
#include "sch/record/record_common.hpp"
#include "schematic/page_drawing.hpp"
#include "schematic/source/source_index/handle_positions.hpp"

namespace norvex::prepared_graphics {

namespace {

using sch::schdoc::ObjectHandle;
using sch::schdoc::SchDocument;
using sch::schdoc::Warehouse;

// Cannot clash with a real position, since positions index entries_. Top-level records all carry
// it, so they also form one group when UniqueIDs are counted.
constexpr std::uint64_t kNoOwner = std::numeric_limits<std::uint64_t>::max();
// What every located source costs the string budget besides its UniqueID: the fixed members of
// its locator and key.
constexpr std::uint64_t kLocatorCharge = 156;
// Records of this number get no locator, and through the owner check in resolve neither does
// anything they own.
constexpr std::uint8_t kObjectDefinitionRecord = 129;

// One record in walk order; its index in entries_ is the position used by states_, slots_ and
// keys_. The ordinal counts the records with the same effective owner, from 0, including those
// that end up without a locator.
struct Entry {
  const sch::SchRecord* record = nullptr;
  ObjectHandle handle;
  std::uint64_t owner = kNoOwner;  // walk position of the effective owner
  std::uint64_t source_ordinal = 0;
};

// A UniqueID has to be unique among records of one number under one owner, not in the whole
// document. The text is a view, so the record it came from must outlive the key.
struct UniqueIdKey {
  std::uint64_t owner = kNoOwner;
  std::uint8_t record_number = 0;
  std::string_view unique_id;
  bool operator==(const UniqueIdKey&) const = default;
};
struct UniqueIdKeyHash {
  std::size_t operator()(const UniqueIdKey& k) const {
    core::WordHasher hasher;
    hasher.add(k.owner);
    hasher.add(k.record_number);
    hasher.add(core::hash_bytes(k.unique_id));
    return hasher.finish();
  }
};

// An absent UniqueID and an empty one both come back as an empty view; resolve tells them apart by
// looking at the stored fields.
std::string_view parsed_unique_id(const sch::SchRecord& record) {
  const auto& id = record.common().unique_id;
  return id.has_value() ? id.view() : std::string_view();
}

// Fields held by the record itself win over those kept in its common part.
const sch::RawFields& stored_fields(const sch::SchRecord& record) {
  const sch::RawFields* held = record.held_fields();
  return held != nullptr ? *held : record.common().kept_fields;
}

// Looks at keys as well as values of all the fields, since one marker anywhere in the record turns
// trimming off for its UniqueID.
bool any_twin_marker(const sch::RawFields& fields) {
  for (const auto& field : fields.fields()) {
    if (sch::contains_twin_marker(field.key) || sch::contains_twin_marker(field.value)) return true;
  }
  return false;
}

// The stored UniqueID as the record parser normalises the fields before it reads them: the
// "%UTF8%" twin wins, pipes restored; without any twin marker the value is trimmed.
std::optional<std::string> stored_unique_id(const sch::RawFields& fields) {
  if (fields.get_twin("UniqueID")) {
    // The value is copied into a string before folded, a local, goes away.
    const auto folded = fields.with_twins_folded();
    const auto value = folded.get("UniqueID");
    return value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
  }
  const auto value = fields.get("UniqueID");
  if (!value) return std::nullopt;
  // The cheap test on the ends comes first, so the scan of all fields runs just for values that
  // trimming would change. For example, " AB " becomes "AB" in a record without markers and stays
  // " AB " in one with a marker.
  if (!sch::has_untrimmed_ends(*value) || any_twin_marker(fields)) return std::string(*value);
  return std::string(core::trim_unicode_white_space(*value));
}

// InProgress marks the records on the current owner chain, so meeting one again means a cycle.
enum class State : std::uint8_t { Unvisited, InProgress, Done };

// A locator's hash, from its texts as they are: far less than the digest of its canonical text.
template <class Form>
std::uint64_t form_hash(const Form& form) {
  core::WordHasher hasher;
  hasher.add(static_cast<std::uint64_t>(form.record_kind));
  // An absent owner adds 0. Hashes may collide, also between the two forms, because the tables
  // that use them compare the whole locator before they accept a match.
  hasher.add(form.owner_source_key ? core::hash_bytes(*form.owner_source_key) : 0);
  if constexpr (std::is_same_v<Form, design::PersistedUidLocator>) {
    hasher.add(core::hash_bytes(form.unique_id));
  } else {
    hasher.add(static_cast<std::uint64_t>(form.source_ordinal) + 1);
  }
  return hasher.finish();
}

// The tables of one collection.
class Collection {
 public:
  // Keeps references and a view, so document, path and limits must outlive the call to run. A
  // Collection serves for one run, which moves its slots and keys out.
  Collection(const SchDocument& document, std::string_view document_path, const design::ContractLimits& limits)
      : document_(document), document_path_(document_path), limits_(limits) {}

  // The located records in walk order, each with the key made for it so far (none: empty).
  SchematicGraphicsResult<std::vector<RawSourceMap::value_type>> run();

 private:
  SchematicGraphicsResult<void> resolve(std::uint64_t position, std::uint64_t depth);
  // The slot must be filled before this is called, as it is dereferenced unchecked. An empty
  // string stands for a key not made yet, so an owner with many children has its key built once.
  const std::string& key_of(std::uint64_t position) {
    if (keys_[position].empty()) keys_[position] = design::source_key_of_locator(*slots_[position]);
    return keys_[position];
  }
  // Adds to one running total for the whole collection. The sum saturates, so an overflow stays
  // above the limit and can't wrap back under it. A total equal to the limit still passes.
  SchematicGraphicsResult<void> charge(std::uint64_t bytes) {
    core::add_saturating(total_, bytes);
    if (total_ > limits_.max_total_string_bytes) {
      return std::unexpected(graphics_framing("string_limit", "/source", "raw source locator strings exceed limit"));
    }
    return {};
  }

  const SchDocument& document_;
  std::string_view document_path_;
  const design::ContractLimits& limits_;
  std::vector<Entry> entries_;
  // Counts every record with a parsed UniqueID, even those that later get no locator, so a twin
  // that can't be named still makes the ID ambiguous.
  std::unordered_map<UniqueIdKey, std::uint64_t, UniqueIdKeyHash> unique_id_counts_;
  std::vector<State> states_;
  std::vector<std::optional<design::OwnedSourceLocator>> slots_;
  // The key of each slot, made when a child's locator first names it as its owner.
  std::vector<std::string> keys_;
  std::uint64_t total_ = 0;
};

// records, handles and owners are parallel lists; cutting to the shortest keeps each index valid
// in all three.
std::size_t usable_length(const sch::schdoc::WarehouseRecords& list) {
  return std::min({list.records.size(), list.handles.size(), list.owners.size()});
}

// Works in passes that build on each other: list the records, find owners and ordinals, count
// UniqueIDs, resolve locators, then move them out. Owners come after the full listing because a
// record may be owned by one that is listed later.
SchematicGraphicsResult<std::vector<RawSourceMap::value_type>> Collection::run() {
  const auto& file_header = document_.in(Warehouse::FileHeader);
  const auto& additional = document_.in(Warehouse::Additional);
  const std::uint64_t count = usable_length(file_header) + usable_length(additional);
  // Checked before anything is reserved, so a document with too many records fails before its
  // tables are allocated.
  if (count > limits_.max_graphical_links) return std::unexpected(graphics_relationships_limit_error());

  if (auto reserved = design::reserve_items(entries_, count, "prepared_graphics", "raw_source_entries"); !reserved) {
    return std::unexpected(SchematicGraphicsError{SchematicGraphicsError::SourceEvidence{std::move(reserved.error())}});
  }
  // Handles that run on by one give their positions by arithmetic; others are found in a table.
  const auto running = schematic::source_index::RunningHandlePositions::of(
      file_header.handles, usable_length(file_header), additional.handles, usable_length(additional));
  std::unordered_map<ObjectHandle, std::uint64_t, SeededHandleHash> by_handle;
  if (!running) {
    if (auto reserved = design::reserve_items(by_handle, count, "prepared_graphics", "raw_source_handles"); !reserved) {
      return std::unexpected(SchematicGraphicsError{SchematicGraphicsError::SourceEvidence{std::move(reserved.error())}});
    }
  }
  std::vector<std::optional<ObjectHandle>> owners;
  if (auto reserved = design::reserve_items(owners, count, "prepared_graphics", "raw_source_owners"); !reserved) {
    return std::unexpected(SchematicGraphicsError{SchematicGraphicsError::SourceEvidence{std::move(reserved.error())}});
  }
  for (const auto* list : {&file_header, &additional}) {
    const std::size_t length = usable_length(*list);
    for (std::size_t i = 0; i < length; ++i) {
      // entries_.size() is the position the record is about to take, so this must run before the
      // push_back. If a handle occurs twice, the later record wins.
      if (!running) by_handle.insert_or_assign(list->handles[i], entries_.size());
      entries_.push_back(Entry{&list->records[i], list->handles[i]});
      owners.push_back(list->owners[i]);
    }
  }

  // A record owned by the first FileHeader record, the sheet, stands at the top level.
  const std::optional<ObjectHandle> sheet =
      usable_length(file_header) > 0 ? std::optional<ObjectHandle>(file_header.handles[0]) : std::nullopt;
  std::uint64_t top_level = 0;
  // Next free ordinal for the children of each position. Say the sheet and B have no owner, A
  // belongs to the sheet and C to A, in the order sheet, A, B, C: the sheet, A and B get 0, 1 and
  // 2 from top_level, and C gets 0 as the first child of A.
  std::vector<std::uint64_t> child_counts(entries_.size(), 0);
  for (std::uint64_t i = 0; i < entries_.size(); ++i) {
    const auto& owner = owners[i];
    if (!owner || (sheet && *owner == *sheet)) {
      entries_[i].source_ordinal = top_level++;
      continue;
    }
    std::optional<std::uint64_t> position;
    if (running) {
      position = running->find(*owner);
    } else if (const auto found = by_handle.find(*owner); found != by_handle.end()) {
      position = found->second;
    }
    // An owner handle that matches no listed record fails the whole collection; treating the
    // record as top level would shift the ordinals of the others there.
    if (!position) return std::unexpected(graphics_message_error("raw schematic source owner unavailable"));
    entries_[i].owner = *position;
    entries_[i].source_ordinal = child_counts[*position]++;
  }

  // Needs the owners set above and must be complete before the first resolve, which reads the
  // counts to decide whether an ID is unique.
  for (const Entry& entry : entries_) {
    const std::string_view id = parsed_unique_id(*entry.record);
    if (!id.empty()) ++unique_id_counts_[UniqueIdKey{entry.owner, entry.record->record_number(), id}];
  }

  // All three get their full size here and don't grow during resolve, so references into them stay
  // valid through its recursion.
  states_.assign(entries_.size(), State::Unvisited);
  slots_.assign(entries_.size(), std::nullopt);
  keys_.assign(entries_.size(), std::string());
  for (std::uint64_t i = 0; i < entries_.size(); ++i) {
    if (auto resolved = resolve(i, 0); !resolved) return platform::forward_error(resolved);
  }

  std::vector<RawSourceMap::value_type> sources;
  if (auto reserved = design::reserve_items(sources, entries_.size(), "prepared_graphics", "raw_source_keys"); !reserved) {
    return std::unexpected(SchematicGraphicsError{SchematicGraphicsError::SourceEvidence{std::move(reserved.error())}});
  }
  // Every source names the same document: its path is made once and each key shares it.
  const core::SharedText document_path(document_path_);
  for (std::uint64_t i = 0; i < entries_.size(); ++i) {
    // A record without a locator is dropped here without an error.
    if (!slots_[i]) continue;
    // The path is charged for every source although its text is shared. With a path of 20 bytes, a
    // source with a UniqueID of 8 bytes costs 8 + 156 + 20 = 184 in total, and one named by
    // ordinal 156 + 20 = 176.
    if (auto charged = charge(document_path_.size()); !charged) return platform::forward_error(charged);
    design::SchematicSourceKey source_key{document_path, std::move(*slots_[i])};
    if (auto valid = design::validate_schematic_source_key(source_key); !valid) {
      return std::unexpected(SchematicGraphicsError{SchematicGraphicsError::Contract{std::move(valid.error())}});
    }
    // The key is empty unless a child needed it; RawSourceMap::key_at makes it on demand.
    sources.emplace_back(std::move(keys_[i]), RawSchematicSource{std::move(source_key), entries_[i].handle});
  }
  return sources;
}

// Fills slots_[position], or leaves it empty when the record can't be named; both count as
// success. An error is returned for an owner cycle, a limit passed or an ordinal out of range, and
// run stops at the first one.
SchematicGraphicsResult<void> Collection::resolve(std::uint64_t position, std::uint64_t depth) {
  if (states_[position] == State::InProgress) return std::unexpected(graphics_message_error("raw source owner cycle"));
  if (states_[position] == State::Done) return {};
  // Tested after the Done check, so it bounds the recursion under way. With a limit of 2, a chain
  // of four records entered at its innermost child reaches depth 3 and fails; if the owners came
  // earlier in the walk, each child finds its owner Done at depth 1.
  if (depth > limits_.max_recursion_depth) {
    return std::unexpected(graphics_framing("depth_limit", "/source", "raw source owner nesting exceeds limit"));
  }
  states_[position] = State::InProgress;
  const Entry& entry = entries_[position];
  const auto done = [&]() -> SchematicGraphicsResult<void> {
    states_[position] = State::Done;
    return {};
  };

  std::optional<std::string> owner_key;
  if (entry.owner != kNoOwner) {
    // The owner goes first because its key becomes part of this locator. This also precedes the
    // check of the record's own kind, so a cycle is reported even among records that would get no
    // locator.
    if (auto owner = resolve(entry.owner, depth + 1); !owner) return owner;
    // A child of an unnamed owner stays unnamed too, since without the owner's key its locator
    // would look like that of a top-level record.
    if (!slots_[entry.owner]) return done();
    owner_key = key_of(entry.owner);
  }
  const sch::SchRecord& record = *entry.record;
  const std::uint8_t record_number = record.record_number();
  const auto kind = schematic::source_document::identity_record_kind(record_number);
  if (!kind || record_number == kObjectDefinitionRecord || !record.common().loaded) return done();

  const std::string_view parsed = parsed_unique_id(record);
  const sch::RawFields& fields = stored_fields(record);
  if (parsed.empty()) {
    // A UniqueID that is stored but parsed as empty is a contradiction, so the record gets no
    // locator. The ordinal form is for records that store no such field at all.
    if (fields.get("UniqueID") || fields.get_twin("UniqueID")) return done();
    if (entry.source_ordinal > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return std::unexpected(graphics_message_error("source ordinal exceeds Int64"));
    }
    if (auto charged = charge(kLocatorCharge); !charged) return charged;
    slots_[position] = design::SourceOrdinalLocator{std::move(owner_key), *kind,
                                                static_cast<std::int64_t>(entry.source_ordinal)};
    return done();
  }
  const auto stored = stored_unique_id(fields);
  // The parsed ID must equal what the raw fields give after the same normalising; if the two
  // differ, neither is trusted as a name.
  if (!stored || *stored != parsed) return done();
  if (parsed.size() > limits_.max_string_bytes) return std::unexpected(graphics_text_limit_error());
  const auto count = unique_id_counts_.find(UniqueIdKey{entry.owner, record_number, parsed});
  // When an ID is shared, all its holders go unnamed and none falls back to its ordinal. Two
  // records of one number with ID "ABCD" under one owner both drop out; under two different owners
  // both keep it.
  if (count == unique_id_counts_.end() || count->second != 1) return done();
  if (auto charged = charge(parsed.size()); !charged) return charged;
  if (auto charged = charge(kLocatorCharge); !charged) return charged;
  slots_[position] = design::PersistedUidLocator{std::move(owner_key), *kind, std::string(parsed)};
  return done();
}

// Whether the claimed locator, read back as the compiled products read a locator, gives the
// retained one: it is of one of the two persisted forms and equal to it, with texts of printable
// ASCII, a kind that has its name and an ordinal that a JSON number holds exactly, so that its
// text reads back as itself.
bool reads_back_as_retained(const schematic::paint_ir::PaintSourceLocator& claimed,
                            const design::OwnedSourceLocator& retained) {
  // Covers 0x20 to 0x7E. Bytes above 0x7F fail whether char is signed or not, and an empty text
  // passes, which the ordinal form relies on when it hands in no text.
  const auto printable = [](std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
  };
  const auto reads_back = [&](const std::optional<std::string>& owner, schematic::paint_ir::PaintRecordKind kind,
                              std::string_view text) {
    return (!owner || printable(*owner)) && printable(text) &&
           static_cast<std::size_t>(kind) < std::size(schematic::paint_ir::kPaintRecordKindNames);
  };
  if (const auto* uid = std::get_if<design::PersistedUidLocator>(&claimed)) {
    const auto* kept = std::get_if<design::PersistedUidLocator>(&retained);
    return kept != nullptr && *uid == *kept && reads_back(uid->owner_source_key, uid->record_kind, uid->unique_id);
  }
  if (const auto* ordinal = std::get_if<design::SourceOrdinalLocator>(&claimed)) {
    const auto* kept = std::get_if<design::SourceOrdinalLocator>(&retained);
    // 2^53 - 1 = 9007199254740991, the largest value up to which a double holds every integer
    // exactly.
    constexpr std::int64_t kExact = (std::int64_t{1} << 53) - 1;
    return kept != nullptr && *ordinal == *kept && ordinal->source_ordinal >= -kExact &&
           ordinal->source_ordinal <= kExact && reads_back(ordinal->owner_source_key, ordinal->record_kind, {});
  }
  // Any other form of claim ends here and goes through the full JSON reading in
  // resolve_paint_source.
  return false;
}

}  // namespace

// The outcome of index is not looked at here, unlike in collect_raw_schematic_sources, so repeated
// locators raise no error on this path.
RawSourceMap::RawSourceMap(std::initializer_list<value_type> sources) : entries_(sources) {
  for (std::size_t i = 0; i < entries_.size(); ++i) index(i);
}

// Enters one entry into the locator table. The result is empty if the table had no room, false if
// an equal locator was there already and true if it was entered. The entry must already be in
// entries_, since later comparisons read it by position.
std::optional<bool> RawSourceMap::index(std::size_t position) {
  return std::visit(
      [&](const auto& form) -> std::optional<bool> {
        using Form = std::decay_t<decltype(form)>;
        const auto entered = by_locator_.try_insert(form_hash(form), position, [&](std::size_t at) {
          const auto* other = std::get_if<Form>(&entries_[at].second.source_key.locator);
          return other != nullptr && *other == form;
        });
        if (!entered) return std::nullopt;
        return entered->second;
      },
      entries_[position].second.source_key.locator);
}

// Makes the key text at first use and keeps it in the entry. This writes through a const method,
// so const calls on one map from several threads need a lock outside.
const std::string& RawSourceMap::key_at(std::size_t position) const {
  std::string& key = entries_[position].first;
  if (key.empty()) key = design::source_key_of_locator(entries_[position].second.source_key.locator);
  return key;
}

// The type test in the predicate keeps a UniqueID locator from matching an ordinal one with the
// same hash.
template <class Form>
std::optional<std::size_t> RawSourceMap::position_of(const Form& form) const {
  return by_locator_.find(form_hash(form), [&](std::size_t at) {
    const auto* other = std::get_if<Form>(&entries_[at].second.source_key.locator);
    return other != nullptr && *other == form;
  });
}

// A locator of another form names no raw source.
std::optional<std::size_t> RawSourceMap::position_of_claim(const schematic::paint_ir::PaintSourceLocator& locator) const {
  if (const auto* uid = std::get_if<design::PersistedUidLocator>(&locator)) return position_of(*uid);
  if (const auto* ordinal = std::get_if<design::SourceOrdinalLocator>(&locator)) return position_of(*ordinal);
  return std::nullopt;
}

// Turns no position into end(). It doesn't make the entry's key, so callers that hand out the key
// must have called key_at before.
RawSourceMap::const_iterator RawSourceMap::at(std::optional<std::size_t> position) const {
  return position ? entries_.cbegin() + static_cast<std::ptrdiff_t>(*position) : end();
}

// An iterator shows the stored pair directly, so all missing keys are made before the first one is
// handed out.
RawSourceMap::const_iterator RawSourceMap::begin() const {
  for (std::size_t i = 0; i < entries_.size(); ++i) key_at(i);
  return entries_.cbegin();
}

// Tries the claimed locator first, which needs just one key made. If there is no claim, or its key
// differs from the one asked for, the search goes by key text over all entries, so a wrong claim
// doesn't hide a source that has the key.
RawSourceMap::const_iterator RawSourceMap::find(std::string_view key,
                                                const schematic::paint_ir::PaintSourceLocator* claimed) const {
  const std::optional<std::size_t> position = claimed != nullptr ? position_of_claim(*claimed) : std::nullopt;
  if (position && key_at(*position) == key) return at(position);
  // Two sources have one key only where they have one locator, which the collection refused.
  const auto is_key = [&](std::string_view text) {
    // Reads the stored key without making it, which works because entries reach by_key_ only after
    // key_at has run for them.
    return [this, text](std::size_t other) { return entries_[other].first == text; };
  };
  if (!all_keyed_) {
    // Set before the loop, whose condition reads it, and cleared again by the first insertion that
    // finds no room. The partly filled index is then released and the next such lookup tries to
    // build it anew.
    all_keyed_ = true;
    for (std::size_t i = 0; i < entries_.size() && all_keyed_; ++i) {
      const std::string& made = key_at(i);
      all_keyed_ = by_key_.try_insert(core::hash_bytes(made), i, is_key(made)).has_value();
    }
    // Without room for the index the keys are looked at one by one.
    if (!all_keyed_) {
      platform::release_room(by_key_);
      for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (key_at(i) == key) return at(i);
      }
      return end();
    }
  }
  return at(by_key_.find(core::hash_bytes(key), is_key(key)));
}

// The view points into the map's own entry and is valid as long as that entry is.
std::optional<std::string_view> RawSourceMap::key_of(const schematic::paint_ir::PaintSourceLocator& locator) const {
  const std::optional<std::size_t> position = position_of_claim(locator);
  if (!position) return std::nullopt;
  return key_at(*position);
}

// Doesn't make the key, so the entry's first member may still be empty; key_of gives the text.
RawSourceMap::const_iterator RawSourceMap::find_locator(const design::OwnedSourceLocator& locator) const {
  return at(std::visit([&](const auto& form) { return position_of(form); }, locator));
}

SchematicGraphicsResult<RawSourceMap> collect_raw_schematic_sources(const SchDocument& document,
                                                                    std::string_view document_path,
                                                                    const design::ContractLimits& limits) {
  auto sources = Collection(document, document_path, limits).run();
  if (!sources) return platform::forward_error(sources);
  RawSourceMap map;
  map.entries_ = std::move(*sources);
  // Runs after the entries are in place, because index reads them by position. The table holds
  // positions, not pointers, so moving the map out keeps it valid.
  for (std::size_t i = 0; i < map.entries_.size(); ++i) {
    const auto entered = map.index(i);
    if (!entered) {
      return std::unexpected(SchematicGraphicsError{SchematicGraphicsError::SourceEvidence{
          design::allocation_failed("prepared_graphics", "raw_source_keys", map.entries_.size())}});
    }
    // Equal locators would give equal keys, so a repeat fails the collection and lookups can count
    // on one source for each key.
    if (!*entered) return std::unexpected(graphics_message_error("raw schematic source locator is ambiguous"));
  }
  return map;
}

// Fails unless the claim agrees with the retained source in key, locator, kind and UniqueID. The
// pointer returned leads into the map, so it is valid only while the map and its entries stay in
// place.
SchematicGraphicsResult<const RawSchematicSource*> resolve_paint_source(const RawSourceMap& sources,
                                                                        const schematic::paint_ir::PaintSource& source) {
  const auto found = sources.find(source.source_key, &source.locator);
  if (found == sources.end()) {
    return std::unexpected(graphics_message_error("paint source locator is not retained raw source evidence"));
  }
  // The claimed locator is read back as the compiled products read a locator, so that only the
  // two persisted forms can name a retained record; one that reads back as the retained locator
  // is taken as it is. The text, a few dozen bytes of its own making, is read as a value in
  // memory: a read from text keeps a scratch tape sized for whole documents, which a page asking
  // this for each of its objects would make again every time.
  const design::OwnedSourceLocator& retained = found->second.source_key.locator;
  // Skipping the JSON step needs a claim certain to survive it unchanged. An ordinal of 2^53, for
  // instance, takes the long way even if it equals the retained one.
  if (!reads_back_as_retained(source.locator, retained)) {
    auto written = design::JsonByteVec::growable();
    if (!design::write_json(written, source.locator)) return std::unexpected(graphics_message_error(written.failure()));
    auto value = core::parse_json_strict(written.bytes());
    if (!value) return std::unexpected(graphics_message_error(value.error().message()));
    auto claimed = core::json_read::read_json<design::OwnedSourceLocator>(*value);
    // Read from a text of its own making, the failure's place says nothing: the message alone.
    if (!claimed) return std::unexpected(graphics_message_error(claimed.error().message));
    // find may have matched by key text alone, so the locator itself still has to be compared.
    if (*claimed != retained) {
      return std::unexpected(graphics_message_error("paint source locator disagrees with retained raw source"));
    }
  }
  // The group's own kind and UniqueID must tell the same story as its locator.
  const bool agrees = std::visit(
      [&](const auto& locator) {
        using L = std::decay_t<decltype(locator)>;
        if (locator.record_kind != source.record_kind) return false;
        if constexpr (std::is_same_v<L, design::PersistedUidLocator>) {
          return source.unique_id.has_value() && *source.unique_id == locator.unique_id;
        } else {
          // A source named by its ordinal must not claim a UniqueID, because the retained record
          // had none.
          return !source.unique_id.has_value();
        }
      },
      retained);
  if (!agrees) return std::unexpected(graphics_message_error("paint source link kind or UID contradicts its locator"));
  return &found->second;
}

// Remembers successes by the address of the paint source, so that object must stay where it is and
// unchanged while the proofs are in use. Failures aren't stored and are worked out again at each
// call.
SchematicGraphicsResult<const RawSchematicSource*> PaintSourceProofs::resolve(
    const schematic::paint_ir::PaintSource& source) {
  if (const auto found = proved_.find(&source); found != proved_.end()) return found->second;
  auto resolved = resolve_paint_source(sources_, source);
  if (resolved) proved_.emplace(&source, *resolved);
  return resolved;
}

// Uses the remembered proofs just when they belong to this map, since their pointers lead into the
// map they were proved against. With null or foreign proofs the full check runs and nothing is
// remembered.
SchematicGraphicsResult<const RawSchematicSource*> resolve_paint_source(const RawSourceMap& sources,
                                                                        const schematic::paint_ir::PaintSource& source,
                                                                        PaintSourceProofs* proofs) {
  if (proofs != nullptr && proofs->proves_against(sources)) return proofs->resolve(source);
  return resolve_paint_source(sources, source);
}

}  // namespace norvex::prepared_graphics
