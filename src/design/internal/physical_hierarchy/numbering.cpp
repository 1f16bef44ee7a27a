/*
 * Works out the sheet and document numbers of every occurrence and writes them into its room
 * details. number_physical_documents first gets one base number per logical document, either
 * counted along the hierarchy or copied from the document. For each path of a document it then
 * derives a channel suffix and looks for an annotated sheet number, and fill_numbers combines the
 * three. Paths and rooms are parallel lists: document_paths[d][k] and document_rooms[d][k] belong
 * to the same occurrence. A failure is returned at once, and rooms filled before it keep their new
 * values.
 */
#include "design/internal/physical_hierarchy/numbering.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/checked_arithmetic.hpp"
#include "core/seeded_hash.hpp"
#include "platform/fallible_alloc.hpp"
#include "design/internal/annotation/annotation_file.hpp"
#include "design/internal/budget.hpp"
#include "design/internal/naming/name_order.hpp"
#include "design/internal/physical_hierarchy/child_keys.hpp"
#include "design/internal/physical_hierarchy/documents_parts.hpp"
#include "design/internal/project/project_options.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::physical_hierarchy {
namespace {

using annotation::AnnotationSheetNumberRecord;
using naming::compare_ignore_case;
using logical_hierarchy::LogicalDocument;
using logical_hierarchy::LogicalHierarchy;

// Also names the count overflows of the other texts built here, such as the unique-ID path.
constexpr std::string_view kNumberResource = "physical_document_number";
constexpr std::string_view kAutomaticResource = "automatic_sheet_number";

DesignError misaligned() { return physical_invariant(std::string(kMisalignedNumberingReason)); }
// Reported when a finished text is not as long as the length that was computed and checked against
// the limit before it was built.
DesignError miscalculated(std::string_view what) {
  return physical_invariant(std::string(what) + " length was miscalculated");
}

// A stored number, with "*" read as absent.
std::optional<std::string_view> stored(const std::optional<std::string>& text) {
  // An empty text stays present, so callers that treat it as no number must test for it. The
  // result is a view into `text`, which has to outlive it.
  if (!text || *text == "*") return std::nullopt;
  return std::string_view(*text);
}

DesignResult<std::optional<std::string>> copy_base_number(const std::optional<std::string>& text,
                                                          std::uint64_t limit) {
  // A stored "*" ends here as an absent base number, whatever the limit.
  const auto value = stored(text);
  if (!value) return std::nullopt;
  auto copy = copy_text_within_limit(*value, kAutomaticResource, limit);
  if (!copy) return platform::forward_error(copy);
  return std::optional<std::string>(std::move(*copy));
}

// The order in which documents take automatic numbers: by their position in the project's
// document list (unlisted documents last), then by their position among the sources.
struct NumberingOrder {
  const std::vector<LogicalDocument>& documents;
  bool operator()(std::uint64_t a, std::uint64_t b) const {
    const auto key = [this](std::uint64_t d) {
      // The position decides first and the ordinal breaks ties. Documents with position and
      // ordinal (none, 0), (1, 5) and (1, 2) sort as (1, 2), (1, 5), (none, 0), since a missing
      // position counts as UINT64_MAX.
      return std::pair(documents[d].numbering_position.value_or(UINT64_MAX), documents[d].ordinal);
    };
    return key(a) < key(b);
  }
};

// An empty list with room for n items, so that a failed allocation becomes an error naming
// `resource`. The size is still 0; callers that index into the list must resize or assign it
// first.
template <class List>
DesignResult<List> reserved_list(std::uint64_t n, std::string_view resource) {
  List list;
  if (auto room = reserve_items(list, n, kPhysicalPhase, resource); !room) return platform::forward_error(room);
  return list;
}

// The base numbers counted 1, 2, 3 ... along a depth-first walk of the hierarchy in numbering
// order, starting at the selected top-level document; documents it does not reach are numbered
// alone at their own place.
DesignResult<std::vector<std::optional<std::string>>> automatic_base_numbers(const LogicalHierarchy& hierarchy,
                                                                            const project::ProjectOptions& options,
                                                                            const project::DesignLimits& limits) {
  const auto& documents = hierarchy.documents;
  const std::uint64_t n = documents.size();
  std::vector<std::optional<std::string>> base;
  // Must come before a start document is chosen, because that choice falls back to document 0.
  if (n == 0) return base;
  auto base_list = reserved_list<std::vector<std::optional<std::string>>>(n, "automatic_sheet_numbers");
  if (!base_list) return platform::forward_error(base_list);
  base = std::move(*base_list);
  base.resize(n);
  auto visited = reserved_list<std::vector<std::uint8_t>>(n, "automatic_sheet_number_visited");
  if (!visited) return platform::forward_error(visited);
  visited->assign(n, 0);
  auto children = reserved_list<std::vector<std::vector<std::uint64_t>>>(n, "automatic_sheet_number_children");
  if (!children) return platform::forward_error(children);
  children->resize(n);
  auto has_parent = reserved_list<std::vector<std::uint8_t>>(n, "automatic_sheet_number_parents");
  if (!has_parent) return platform::forward_error(has_parent);
  has_parent->assign(n, 0);

  const NumberingOrder order{documents};
  std::unordered_set<std::uint64_t> linked;  // parent * n + child, for the pairs already listed
  for (const auto& edge : hierarchy.managed_edges) {
    // A cyclic edge makes neither a child nor a parent, so a document reached only through such
    // edges can still be a root.
    if (edge.cyclic) continue;
    // The range check has to precede the pair key. With n = 4 the pair 1 and 3 gives 7, and an
    // unchecked child 7 of parent 0 would give the same key.
    if (edge.parent_document >= n || edge.child_document >= n) return std::unexpected(misaligned());
    // Several edges between the same two documents list the child once.
    if (!linked.insert(edge.parent_document * n + edge.child_document).second) continue;
    if (auto pushed = push_item((*children)[edge.parent_document], edge.child_document, kPhysicalPhase,
                                "automatic_sheet_number_children", n);
        !pushed) {
      return platform::forward_error(pushed);
    }
    (*has_parent)[edge.child_document] = 1;
  }
  for (auto& list : *children) {
    if (list.size() >= 2) std::stable_sort(list.begin(), list.end(), order);
  }
  auto roots = reserved_list<std::vector<std::uint64_t>>(n, "automatic_sheet_number_roots");
  if (!roots) return platform::forward_error(roots);
  for (std::uint64_t d = 0; d < n; ++d) {
    if (!(*has_parent)[d]) roots->push_back(d);
  }
  std::stable_sort(roots->begin(), roots->end(), order);

  std::optional<std::uint64_t> start;
  if (hierarchy.top_level_document_id) {
    // The first document with the selected id wins. An id that matches no document leaves `start`
    // empty and falls through to the first root.
    for (std::uint64_t d = 0; d < n && !start; ++d) {
      if (documents[d].logical_document_id == *hierarchy.top_level_document_id) start = d;
    }
  }
  // Without any root, when each document is the child of another edge, the walk starts at document
  // 0.
  if (!start) start = roots->empty() ? 0 : roots->front();

  auto reachable = reserved_list<std::vector<std::uint8_t>>(n, "automatic_sheet_number_reachable");
  if (!reachable) return platform::forward_error(reachable);
  reachable->assign(n, 0);
  auto pending = reserved_list<std::vector<std::uint64_t>>(n, "automatic_sheet_number_reachable_stack");
  if (!pending) return platform::forward_error(pending);
  pending->push_back(*start);
  while (!pending->empty()) {
    const std::uint64_t d = pending->back();
    pending->pop_back();
    // Checked when a document is taken off the stack, because one with two parents can be pushed
    // twice before it is first handled.
    if ((*reachable)[d]) continue;
    (*reachable)[d] = 1;
    for (const std::uint64_t child : (*children)[d]) {
      if (auto pushed = push_item(*pending, child, kPhysicalPhase, "automatic_sheet_number_reachable_stack", n);
          !pushed) {
        return platform::forward_error(pushed);
      }
    }
  }

  // The start and each document it cannot reach are seeds. They are sorted together, so an
  // unreachable document listed before the start takes its number first: at position 0 it gets 1,
  // and a start at position 1 gets 2.
  auto seeds = reserved_list<std::vector<std::uint64_t>>(n, "automatic_sheet_number_seeds");
  if (!seeds) return platform::forward_error(seeds);
  seeds->push_back(*start);
  for (std::uint64_t d = 0; d < n; ++d) {
    if (!(*reachable)[d]) seeds->push_back(d);
  }
  std::stable_sort(seeds->begin(), seeds->end(), order);

  auto stack = reserved_list<std::vector<std::uint64_t>>(n, "automatic_sheet_number_stack");
  if (!stack) return platform::forward_error(stack);
  std::uint64_t counter = 1;
  for (const std::uint64_t seed : *seeds) {
    // Children of such a seed are not walked from here. Each is either reachable from the start
    // and numbered in that walk, or is a seed itself.
    if (seed != *start) {
      auto numbered = assign_automatic_sheet_number(seed, documents, options, *visited, base, counter, limits);
      if (!numbered) return platform::forward_error(numbered);
      continue;
    }
    stack->push_back(seed);
    while (!stack->empty()) {
      const std::uint64_t d = stack->back();
      stack->pop_back();
      auto numbered = assign_automatic_sheet_number(d, documents, options, *visited, base, counter, limits);
      if (!numbered) return platform::forward_error(numbered);
      // False means the document was numbered through another parent already. Skipping its
      // children here keeps the walk finite and leaves the first number in place.
      if (!*numbered) continue;
      const auto& list = (*children)[d];
      // Pushed in reverse so that the first child is taken first. Children B and C are pushed as
      // C, B, and B with everything below it is numbered before C.
      for (auto child = list.rbegin(); child != list.rend(); ++child) {
        if (auto pushed = push_item(*stack, *child, kPhysicalPhase, "automatic_sheet_number_stack", n); !pushed) {
          return platform::forward_error(pushed);
        }
      }
    }
  }
  return base;
}

// How many sheet symbols of one document refer to one child document, by document ids.
class SymbolReferenceCounts {
 public:
  // Keeps a reference, and the map's keys later view strings of the hierarchy, so the hierarchy
  // must outlive this object unchanged.
  explicit SymbolReferenceCounts(const LogicalHierarchy& hierarchy) : hierarchy_(hierarchy) {}

  // The table is built on the first question, so a hierarchy whose paths never need a placement
  // count does not pay for it. A pair that no symbol links counts as 0.
  std::uint64_t count(std::string_view owner_id, std::string_view child_id) {
    if (!built_) build();
    const auto found = counts_.find(Key{owner_id, child_id});
    return found == counts_.end() ? 0 : found->second;
  }

 private:
  // Owner and child are kept apart, so "ab" with "c" does not equal "a" with "bc".
  struct Key {
    std::string_view owner;
    std::string_view child;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept {
      return core::WordHash{}({core::hash_bytes(key.owner), core::hash_bytes(key.child)});
    }
  };

  void build() {
    // A flag rather than a test for an empty map, so that a hierarchy without sheet symbols is
    // scanned once only.
    built_ = true;
    for (const auto& symbol : hierarchy_.sheet_symbols) {
      const auto& ids = symbol.child_logical_document_ids;
      for (std::size_t i = 0; i < ids.size(); ++i) {
        // A symbol counts once for each child it refers to.
        if (std::find(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(i), ids[i]) !=
            ids.begin() + static_cast<std::ptrdiff_t>(i)) {
          continue;
        }
        // Counts symbols, not edges: two symbols of one document that both refer to the same child
        // give 2.
        ++counts_[Key{symbol.logical_document_id, ids[i]}];
      }
    }
  }

  const LogicalHierarchy& hierarchy_;
  bool built_ = false;
  std::unordered_map<Key, std::uint64_t, KeyHash> counts_;
};

// Appends "." (when not first) and a positive value to a suffix within the limit.
DesignResult<void> append_suffix_value(std::string& suffix, std::int64_t value, std::uint64_t limit) {
  // The final length is computed and checked before the text changes, so a refused value leaves
  // the suffix as it was. Suffix "1" with value 3 needs 1 + 1 + 1 = 3 characters and becomes
  // "1.3".
  const std::uint64_t separator = suffix.empty() ? 0 : 1;
  std::uint64_t length = 0;
  if (core::add_wraps(suffix.size(), separator, &length) ||
      core::add_wraps(length, decimal_length(value), &length)) {
    return std::unexpected(count_overflow(kNumberResource));
  }
  if (auto checked = check_text_length(length, limit, kPhysicalPhase, kNumberResource); !checked) return checked;
  if (auto room = reserve_items(suffix, length, kPhysicalPhase, kNumberResource); !room) {
    return platform::forward_error(room);
  }
  if (separator) suffix.push_back('.');
  append_decimal(suffix, value);
  if (suffix.size() != length) return std::unexpected(miscalculated("physical document-number"));
  return {};
}

// The channel suffix of a path: one number per level that is a channel member, or that places
// a document its parent places more than once (2, or 1.3).
DesignResult<std::string> channel_suffix(const HierarchyPath& path, const LogicalHierarchy& hierarchy,
                                         const std::vector<HierarchyEntry>& entries, bool new_indexing,
                                         SymbolReferenceCounts& references, std::uint64_t limit) {
  // The value that stands for no channel index depends on the indexing mode, so it is fetched once
  // and compared with below.
  const std::int64_t none = no_index_value(new_indexing);
  std::string suffix;
  for (const PathLevel& level : path) {
    if (level.entry >= entries.size()) return std::unexpected(misaligned());
    const HierarchyEntry& entry = entries[level.entry];
    auto index = channel_index_of_entry(entry, hierarchy.sheet_symbols, new_indexing);
    if (!index) return platform::forward_error(index);
    std::int64_t value = *index;
    if (value == none) {
      // Keeps the + 1 below within the signed range.
      if (level.local_index >= static_cast<std::uint64_t>(INT64_MAX)) {
        return std::unexpected(count_overflow(kNumberResource));
      }
      // A level that is no channel member is numbered by its place, counted from 1: local index 1
      // gives 2.
      value = static_cast<std::int64_t>(level.local_index) + 1;
      // The placement test applies only while the suffix is empty. Once an outer level has given a
      // number, each deeper level without a channel index adds its own even when it is placed
      // once: channel 2 above a single document with local index 0 gives "2.1".
      if (suffix.empty()) {
        if (entry.parent_document >= hierarchy.documents.size() || entry.child_document >= hierarchy.documents.size()) {
          return std::unexpected(misaligned());
        }
        const std::uint64_t placements =
            references.count(hierarchy.documents[entry.parent_document].logical_document_id,
                             hierarchy.documents[entry.child_document].logical_document_id);
        // A document placed once, with no number above it, adds nothing, so a plain hierarchy ends
        // with an empty suffix.
        if (placements < 2) continue;
      }
    }
    if (value <= none) continue;
    if (auto appended = append_suffix_value(suffix, value, limit); !appended) {
      return platform::forward_error(appended);
    }
  }
  return suffix;
}

// The unique-ID path of an occurrence: per level "\", the member's value for a channel member,
// and the key of the level's sheet symbol.
DesignResult<std::string> unique_id_path(const HierarchyPath& path, const LogicalHierarchy& hierarchy,
                                         const std::vector<HierarchyEntry>& entries, std::uint64_t limit) {
  // Starts empty, so a path without levels gives an empty text. A plain level with key ABCD above
  // a member with value 5 and key EFGH gives \ABCD\5EFGH, the same form as the unique id of a
  // child row.
  std::string text;
  for (const PathLevel& level : path) {
    if (level.entry >= entries.size()) return std::unexpected(misaligned());
    const HierarchyEntry& entry = entries[level.entry];
    if (entry.sheet_symbol >= hierarchy.sheet_symbols.size()) return std::unexpected(misaligned());
    // Membership is read from the ordinal and not from the value, which is written only for
    // members.
    const bool member = entry.channel_ordinal != -1;
    const std::string_view key = symbol_key(hierarchy.sheet_symbols[entry.sheet_symbol]);
    std::uint64_t length = 0;
    if (core::add_wraps(text.size(), 1, &length) ||
        core::add_wraps(length, member ? decimal_length(entry.channel_value) : 0, &length) ||
        core::add_wraps(length, key.size(), &length)) {
      return std::unexpected(count_overflow(kNumberResource));
    }
    // Checked at each level, so an overlong path stops before its text grows past the limit.
    if (auto checked = check_text_length(length, limit, kPhysicalPhase, "physical_instance_unique_id"); !checked) {
      return platform::forward_error(checked);
    }
    if (auto room = reserve_items(text, length, kPhysicalPhase, "physical_instance_unique_id"); !room) {
      return platform::forward_error(room);
    }
    text.push_back('\\');
    if (member) append_decimal(text, entry.channel_value);
    text.append(key);
    if (text.size() != length) return std::unexpected(miscalculated("physical instance unique-ID"));
  }
  return text;
}

// The annotation sheet-number records grouped by document name (ignoring case), so that each
// document finds its records, and among them the one with its unique-ID path, by search.
class AnnotationIndex {
 public:
  // Sorts positions instead of records, which are neither copied nor moved. The records must
  // therefore outlive the index, as must the views it returns.
  explicit AnnotationIndex(const std::vector<AnnotationSheetNumberRecord>& records) : records_(records) {
    by_name_.resize(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) by_name_[i] = i;
    std::stable_sort(by_name_.begin(), by_name_.end(), [&](std::size_t a, std::size_t b) {
      return compare_ignore_case(records_[a].document_name, records_[b].document_name) < 0;
    });
  }

  // The records of one document name, sorted by unique-ID path when there are several.
  std::vector<std::size_t> candidates(std::string_view file_name) const {
    // The search must use the same case-ignoring comparison as the sort above, or it would miss
    // records of the name.
    const auto [first, last] = std::equal_range(
        by_name_.begin(), by_name_.end(), file_name, Less{records_});
    std::vector<std::size_t> found(first, last);
    // by_path searches this list by halves and relies on the order made here. A single record
    // needs no order, since its number is used without comparing paths.
    if (found.size() >= 2) {
      std::stable_sort(found.begin(), found.end(), [&](std::size_t a, std::size_t b) {
        return compare_ignore_case(records_[a].unique_id_path, records_[b].unique_id_path) < 0;
      });
    }
    return found;
  }

  // The sheet number of the one candidate whose unique-ID path equals `path` ignoring case.
  std::optional<std::string_view> by_path(const std::vector<std::size_t>& candidates, std::string_view path) const {
    const auto less = [&](std::size_t record, std::string_view text) {
      return compare_ignore_case(records_[record].unique_id_path, text) < 0;
    };
    const auto first = std::lower_bound(candidates.begin(), candidates.end(), path, less);
    // The search gives the first path that is not less than the wanted one, which may still be a
    // different path.
    if (first == candidates.end() || compare_ignore_case(records_[*first].unique_id_path, path) != 0) {
      return std::nullopt;
    }
    const auto next = first + 1;
    // Two records with an equal path leave no way to choose, so neither is used: "\A" and "\a"
    // both match "\a" and give none.
    if (next != candidates.end() && compare_ignore_case(records_[*next].unique_id_path, path) == 0) {
      return std::nullopt;
    }
    return std::string_view(records_[*first].sheet_number);
  }

  std::string_view sheet_number(std::size_t record) const { return records_[record].sheet_number; }

 private:
  // equal_range compares record with name and name with record, so both orders are needed.
  struct Less {
    const std::vector<AnnotationSheetNumberRecord>& records;
    bool operator()(std::size_t record, std::string_view name) const {
      return compare_ignore_case(records[record].document_name, name) < 0;
    }
    bool operator()(std::string_view name, std::size_t record) const {
      return compare_ignore_case(name, records[record].document_name) < 0;
    }
  };
  const std::vector<AnnotationSheetNumberRecord>& records_;
  std::vector<std::size_t> by_name_;
};

// "<left>.<right>" within the limit; `length_resource` names a text above it.
DesignResult<std::string> joined_number(std::string_view left, std::string_view right,
                                        std::string_view length_resource, std::uint64_t limit) {
  // An empty left part keeps the separator: "" and "2" give ".2".
  std::uint64_t length = 0;
  if (core::add_wraps(left.size(), 1, &length) || core::add_wraps(length, right.size(), &length)) {
    return std::unexpected(count_overflow(kNumberResource));
  }
  if (auto checked = check_text_length(length, limit, kPhysicalPhase, length_resource); !checked) {
    return platform::forward_error(checked);
  }
  auto text = reserve_text(length, kPhysicalPhase, length_resource);
  // If the text could not be reserved, `text` holds that error and is returned as it is.
  if (text) text->append(left).append(".").append(right);
  return text;
}

// The four numbering texts of one occurrence.
DesignResult<void> fill_numbers(RoomDetails& room, const LogicalDocument& document,
                                const std::optional<std::string>& base, std::string_view suffix,
                                std::optional<std::string_view> annotation, std::uint64_t limit) {
  const auto base_number = stored(base);
  // The annotated number goes before the base number. This field has no absent state, so with
  // neither of them it is set to an empty text.
  auto sheet = copy_text_within_limit(annotation ? *annotation : base_number.value_or(std::string_view()),
                                      "room_sheet_number", limit);
  if (!sheet) return platform::forward_error(sheet);
  room.sheet_number = std::move(*sheet);

  // The order of these cases is the rule. An annotated number wins even for a document that takes
  // no sheet number, and it gets no channel suffix.
  if (annotation) {
    auto copy = copy_text_within_limit(*annotation, "physical_sheet_number", limit);
    if (!copy) return platform::forward_error(copy);
    room.physical_sheet_number = std::move(*copy);
  } else if (!document.takes_sheet_number) {
    room.physical_sheet_number.reset();
  } else if (!suffix.empty()) {
    // Base 3 with suffix 1.3 gives "3.1.3". Without a base number the left part is empty, and
    // suffix 2 gives ".2".
    auto joined = joined_number(base_number.value_or(std::string_view()), suffix, "room_sheet_number", limit);
    if (!joined) return platform::forward_error(joined);
    room.physical_sheet_number = std::move(*joined);
  } else if (!base_number || base_number->empty()) {
    // Clears the field instead of leaving it, so a value the room already held does not remain.
    room.physical_sheet_number.reset();
  } else {
    auto copy = copy_text_within_limit(*base_number, "room_sheet_number", limit);
    if (!copy) return platform::forward_error(copy);
    room.physical_sheet_number = std::move(*copy);
  }

  const std::string_view number = stored(document.document_number).value_or(std::string_view());
  DesignResult<std::string> document_text;
  // Number D7 with suffix 2 gives "D7.2", the number alone "D7", the suffix alone "2", and neither
  // an empty text.
  if (!number.empty() && !suffix.empty()) {
    document_text = joined_number(number, suffix, kNumberResource, limit);
  } else {
    document_text = copy_text_within_limit(number.empty() ? suffix : number, "room_document_number", limit);
  }
  if (!document_text) return platform::forward_error(document_text);
  room.document_number = std::move(*document_text);
  // The physical document number leaves the suffix out, so all occurrences of a document get the
  // same one.
  auto physical = copy_text_within_limit(number, "room_document_number", limit);
  if (!physical) return platform::forward_error(physical);
  room.physical_document_number = std::move(*physical);
  return {};
}

}  // namespace

// Returns false only for a document visited before; true means visited now, even when it gets no
// number, and tells the walk to go on to its children. `document` must be a valid index into
// `documents`, `visited` and `base_numbers`. The counter is shared by all calls of one numbering
// run.
DesignResult<bool> assign_automatic_sheet_number(std::uint64_t document, const std::vector<LogicalDocument>& documents,
                                                 const project::ProjectOptions& options,
                                                 std::vector<std::uint8_t>& visited,
                                                 std::vector<std::optional<std::string>>& base_numbers,
                                                 std::uint64_t& counter, const project::DesignLimits& limits) {
  if (visited[document]) return false;
  visited[document] = 1;
  const LogicalDocument& doc = documents[document];
  // Unless device sheets may be edited, they keep their preserved number and leave the counter
  // alone, so the next document continues the count without a gap.
  if (!options.allow_device_sheet_editing && doc.is_device_sheet) {
    auto base = copy_base_number(doc.preserved_device_sheet_number, limits.generated_string_bytes);
    if (!base) return platform::forward_error(base);
    base_numbers[document] = std::move(*base);
    return true;
  }
  // A document outside the project's list gets no number and uses none up.
  if (!doc.numbering_position) return true;
  // The counter moves on below even when no number is stored. If the second of three listed
  // documents takes none, the results are 1, absent and 3.
  if (doc.takes_sheet_number) {
    // Keeps generated numbers within the signed 64-bit range.
    if (counter > static_cast<std::uint64_t>(INT64_MAX)) return std::unexpected(count_overflow(kNumberResource));
    const std::uint64_t digits = decimal_length(counter);
    if (auto checked = check_text_length(digits, limits.generated_string_bytes, kPhysicalPhase, kAutomaticResource);
        !checked) {
      return platform::forward_error(checked);
    }
    auto text = reserve_text(digits, kPhysicalPhase, kAutomaticResource);
    if (!text) return platform::forward_error(text);
    append_decimal(*text, counter);
    if (text->size() != digits) return std::unexpected(miscalculated("automatic sheet-number"));
    base_numbers[document] = std::move(*text);
  }
  if (core::add_wraps(counter, 1, &counter)) return std::unexpected(count_overflow(kNumberResource));
  return true;
}

DesignResult<void> number_physical_documents(const LogicalHierarchy& hierarchy,
                                             const std::vector<HierarchyEntry>& entries,
                                             const std::vector<std::vector<HierarchyPath>>& document_paths,
                                             std::vector<std::vector<RoomDetails>>& document_rooms,
                                             const project::ProjectOptions& options,
                                             const std::vector<AnnotationSheetNumberRecord>* annotation,
                                             const project::DesignLimits& limits) {
  const auto& documents = hierarchy.documents;
  const std::uint64_t n = documents.size();
  // Both outer lists are indexed by logical document below, so their sizes are compared before
  // anything is written.
  if (document_paths.size() != n || document_rooms.size() != n) return std::unexpected(misaligned());
  const std::uint64_t limit = limits.generated_string_bytes;

  std::vector<std::optional<std::string>> base;
  if (options.auto_sheet_numbering) {
    auto numbers = automatic_base_numbers(hierarchy, options, limits);
    if (!numbers) return platform::forward_error(numbers);
    base = std::move(*numbers);
  } else {
    if (auto room = reserve_items(base, n, kPhysicalPhase, kAutomaticResource); !room) {
      return platform::forward_error(room);
    }
    for (const auto& document : documents) {
      auto number = copy_base_number(document.sheet_number, limit);
      if (!number) return platform::forward_error(number);
      // One item is added per document, absent ones too, so that base[d] belongs to document d.
      base.push_back(std::move(*number));
    }
  }
  if (n == 0) return {};

  const bool new_indexing = options.new_indexing_of_sheet_symbols;
  SymbolReferenceCounts references(hierarchy);
  // Stays empty without annotation records. Every candidate list is then empty too, and the index
  // is not touched in the loop below.
  std::optional<AnnotationIndex> index;
  if (annotation) index.emplace(*annotation);
  for (std::uint64_t d = 0; d < n; ++d) {
    const auto& paths = document_paths[d];
    auto& rooms = document_rooms[d];
    // Checked per document, as paths and rooms are paired by position.
    if (paths.size() != rooms.size()) return std::unexpected(misaligned());
    std::vector<std::size_t> candidates;
    // Looked up once per document, because all its occurrences share the file name the records are
    // matched by.
    if (index) candidates = index->candidates(documents[d].file_name);
    for (std::size_t k = 0; k < paths.size(); ++k) {
      auto suffix = channel_suffix(paths[k], hierarchy, entries, new_indexing, references, limit);
      if (!suffix) return platform::forward_error(suffix);
      std::optional<std::string_view> annotated;
      // A single record for the file name applies to every occurrence of the document. Only with
      // several is the unique-ID path built to tell the occurrences apart, and a path without
      // exactly one match leaves the number unannotated.
      if (candidates.size() == 1) {
        annotated = index->sheet_number(candidates.front());
      } else if (candidates.size() >= 2) {
        auto path = unique_id_path(paths[k], hierarchy, entries, limit);
        if (!path) return platform::forward_error(path);
        // The result views the annotation record and not `path`, so it stays valid after `path` is
        // gone.
        annotated = index->by_path(candidates, *path);
      }
      if (auto filled = fill_numbers(rooms[k], documents[d], base[d], *suffix, annotated, limit); !filled) {
        return filled;
      }
    }
  }
  return {};
}

}  // namespace norvex::design::internal::physical_hierarchy
