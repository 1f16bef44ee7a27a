#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "core/position_slots.hpp"
#include "platform/fallible_alloc.hpp"
#include "design/errors.hpp"
#include "design/json_rows.hpp"
#include "design/model.hpp"
#include "design/internal/identity/source/graph_row_identity.hpp"
#include "design/budgets.hpp"
#include "core/seeded_hash.hpp"
#include "core/shared_text.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {

using identity::source::kGraphProjectionPhase;

// Two owned texts used together as one key (a page and a drawing element, a net and a page
// occurrence, a parent and a child terminal). Looked up by a pair of views, so that finding a
// key never copies it.
struct TextPair {
  std::string first;
  std::string second;
  bool operator==(const TextPair&) const = default;
};
using TextPairView = std::pair<std::string_view, std::string_view>;

// A text with its hash, taken once for a walk that looks the same text up in several tables.
struct HashedText {
  explicit HashedText(std::string_view t) : text(t), hash(core::hash_bytes(t)) {}
  // A text whose hash_bytes an earlier walk already took.
  HashedText(std::string_view t, std::uint64_t known_hash) : text(t), hash(known_hash) {}
  std::string_view text;
  std::uint64_t hash;
};
// A pair of such texts: it hashes, and so finds, exactly as the pair of its views does.
struct HashedTextPair {
  HashedTextPair(const HashedText& a, const HashedText& b) : texts(a.text, b.text), hashes{a.hash, b.hash} {}
  TextPairView texts;
  std::uint64_t hashes[2];
};

struct TextPairHash {
  using is_transparent = void;
  std::size_t operator()(const TextPairView& key) const {
    const std::uint64_t words[2] = {core::hash_bytes(key.first), core::hash_bytes(key.second)};
    return core::hash_words(words);
  }
  std::size_t operator()(const TextPair& key) const { return (*this)(TextPairView(key.first, key.second)); }
  std::size_t operator()(const HashedTextPair& key) const { return core::hash_words(key.hashes); }
};
struct TextPairEqual {
  using is_transparent = void;
  static TextPairView view(const TextPair& p) { return {p.first, p.second}; }
  static TextPairView view(const TextPairView& p) { return p; }
  static TextPairView view(const HashedTextPair& p) { return p.texts; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return view(a) == view(b);
  }
};
using TextPairSet = std::unordered_set<TextPair, TextPairHash, TextPairEqual>;

// The hash of a pair of texts for a table of positions, whose slot and tag want spread bits; the
// first text given by its hash_bytes, for a caller that pairs one text with many. The same two
// hashes in the other order hash otherwise.
inline std::uint64_t text_pair_slot_hash(std::uint64_t first_hash, std::uint64_t second_hash) {
  return core::WordHash{}({first_hash, second_hash});
}
inline std::uint64_t text_pair_slot_hash(std::uint64_t first_hash, std::string_view second) {
  return text_pair_slot_hash(first_hash, core::hash_bytes(second));
}
inline std::uint64_t text_pair_slot_hash(std::string_view first, std::string_view second) {
  return text_pair_slot_hash(core::hash_bytes(first), second);
}
inline std::uint64_t text_pair_slot_hash(const HashedTextPair& key) {
  return text_pair_slot_hash(key.hashes[0], key.hashes[1]);
}
template <class Value>
using TextPairMap = std::unordered_map<TextPair, Value, TextPairHash, TextPairEqual>;
// The same keyed by views, for texts that outlive the table.
template <class Value>
using TextPairViewMap = std::unordered_map<TextPairView, Value, TextPairHash, TextPairEqual>;
using TextPairViewSet = std::unordered_set<TextPairView, TextPairHash, TextPairEqual>;

// A table from a pair of texts read in place (views of texts that outlive it) to a value: the
// entries in the order entered, found through a table of their positions, so that an entry costs
// no node of its own. A value found or entered is valid until the next entry is entered.
template <class Value>
class TextPairViewTable {
 public:
  // Room for `count` entries; false when memory is refused.
  bool try_reserve(std::size_t count) {
    return platform::try_reserve(entries_, count) &&
           platform::try_allocating([&] { slots_.reserve(count); });
  }
  // The value of the key, or `value` entered for it, and whether it was entered now; nothing
  // when memory is refused, the table then unchanged.
  std::optional<std::pair<Value*, bool>> try_emplace(TextPairView key, Value value) {
    return try_emplace_hashed(text_pair_slot_hash(key.first, key.second), key, std::move(value));
  }
  std::optional<std::pair<Value*, bool>> try_emplace(const HashedTextPair& key, Value value) {
    return try_emplace_hashed(text_pair_slot_hash(key), key.texts, std::move(value));
  }
  const Value* find(TextPairView key) const {
    const auto found = slots_.find(text_pair_slot_hash(key.first, key.second), is_key(key));
    return found ? &entries_[*found].second : nullptr;
  }
  const Value* find(const HashedTextPair& key) const {
    const auto found = slots_.find(text_pair_slot_hash(key), is_key(key.texts));
    return found ? &entries_[*found].second : nullptr;
  }
  bool contains(TextPairView key) const { return find(key) != nullptr; }
  bool contains(const HashedTextPair& key) const { return find(key) != nullptr; }
  std::size_t size() const { return entries_.size(); }

  // The value of `key` for a walk that meets the keys in the order they were entered, made of
  // the very texts they were entered with (the same characters in memory). `next` is the
  // position of the entry the walk expects: an entry there made of these texts is taken
  // without hashing and `next` moves past it; any other key (met again, a copy of a text, or
  // never entered) is looked up as by find.
  const Value* find_in_order(TextPairView key, std::size_t& next) const {
    if (next < entries_.size() && same_texts(entries_[next].first, key)) return &entries_[next++].second;
    return find(key);
  }
  const Value* find_in_order(const HashedTextPair& key, std::size_t& next) const {
    if (next < entries_.size() && same_texts(entries_[next].first, key.texts)) return &entries_[next++].second;
    return find(key);
  }

 private:
  std::optional<std::pair<Value*, bool>> try_emplace_hashed(std::uint64_t hash, TextPairView key, Value value) {
    const std::size_t next = entries_.size();
    if (next == entries_.capacity() && !platform::try_reserve(entries_, std::max<std::size_t>(next * 2, 16))) {
      return std::nullopt;
    }
    const auto placed = slots_.try_insert(hash, next, is_key(key));
    if (!placed) return std::nullopt;
    if (!placed->second) return std::pair{&entries_[placed->first].second, false};
    entries_.emplace_back(key, std::move(value));
    return std::pair{&entries_.back().second, true};
  }

  static bool same_texts(TextPairView a, TextPairView b) {
    return a.first.data() == b.first.data() && a.first.size() == b.first.size() &&
           a.second.data() == b.second.data() && a.second.size() == b.second.size();
  }

  auto is_key(TextPairView key) const {
    return [this, key](std::size_t p) { return entries_[p].first == key; };
  }

  std::vector<std::pair<TextPairView, Value>> entries_;
  core::PositionSlots slots_;
};

// A net and one page occurrence of its page.
using NetPageKey = TextPair;

template <class Value>
using TextMap = std::unordered_map<std::string, Value, core::StringHash, std::equal_to<>>;
using TextSet = std::unordered_set<std::string, core::StringHash, std::equal_to<>>;

// The sheet placement through which a physical page occurrence is reached.
struct PhysicalSheetPlacement {
  std::string symbol_source_id;  // the stable source id of the placed sheet symbol
};

// One physical page occurrence of the walk; a root page has neither parent nor placement.
struct PhysicalOccurrenceEntry {
  std::string occurrence_key;
  std::optional<std::string> occurrence_parent_key;
  std::optional<PhysicalSheetPlacement> placement;
};

// The page occurrence ids the graph's rows refer to, one copy of each for all the rows of its
// page. The rows of a page are made one after another, so the page met last is tried before
// the table.
class PageRefs {
 public:
  // The copy of `page`; nothing when memory is refused.
  std::optional<core::SharedText> share(std::string_view page) {
    if (page != last_.view() && !platform::try_allocating([&] { last_ = table_.share(page); })) return std::nullopt;
    return last_;
  }

 private:
  core::SharedTextTable table_;
  core::SharedText last_;
};

// The working state of the projection of one compiled design into its compiled schematic
// graph, passed by exclusive reference through every step. The base holds the limits, the
// identity registry and the compile's running total of generated text (string_limit is
// `string_budget.rule.limit`, string_total is `string_budget.used`).
struct GraphProjectionState : identity::source::GraphIdentityState {
  // The graph string bytes charged so far: the header, every row, every source identity. It
  // has no ceiling of its own; the recount of the finished graph must give the same figure.
  std::uint64_t graph_string_bytes = 0;

  // The projection's own diagnostics, each (code, source) once, under the compile's ceilings.
  std::vector<DesignDiagnostic> diagnostics;
  TextMap<TextSet> diagnostic_index;
  std::uint64_t prior_diagnostic_count = 0;
  std::uint64_t diagnostic_bytes_total = 0;

  CompiledSchematicGraph graph;
  PageRefs page_refs;

  std::vector<PhysicalOccurrenceEntry> physical_occurrence_entries;
  TextMap<std::string> page_occurrence_key_index;  // occurrence key -> page occurrence id
  TextMap<std::string> hierarchy_occurrence_by_child_page;  // child page occurrence -> hierarchy occurrence
  TextMap<std::vector<std::string>> physical_page_occurrences;  // physical document -> its page occurrences
  // (physical document, drawing element) drawn by a component: views of the bodies' and the
  // source views' texts, which outlive the projection.
  TextPairViewSet component_owned_drawings;
  std::uint64_t candidate_test_count = 0;

  GraphProjectionState(const project::DesignLimits& limits, identity::StableIdentityRegistry registry,
                       std::uint64_t string_total)
      : GraphIdentityState(limits, std::move(registry), string_total) {}

  // A state for the projection of `design`: its diagnostics are counted as already made, and
  // their code, message and source bytes as already used.
  static DesignResult<GraphProjectionState> create(const project::DesignLimits& limits, core::JsonValue design_scope,
                                                   std::uint64_t string_total,
                                                   const compiled_design::CompiledDesign& design);
};

}  // namespace norvex::design::internal::compiled_graph::projection_parts
