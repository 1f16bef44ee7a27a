#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/internal/flattened/compiler_parts/flat_connectivity.hpp"
#include "design/internal/naming/name_order.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::flattened {

// Keys under which the flat stages find, in one lookup, the first earlier record that a walk
// over all earlier records would have matched. Each key borrows the texts of the net it names;
// texts compared ignoring case hash by their case-folded form, so that equal keys hash alike.

// The hash by which the publication orders nets by their ids: the lower half of the id's.
inline std::uint32_t net_id_hash(std::string_view id) { return static_cast<std::uint32_t>(core::hash_bytes(id)); }

inline void add_text(core::WordHasher& hasher, std::string_view text) {
  hasher.add(text.size());
  hasher.add(core::hash_bytes(text));
}
inline void add_text_ignoring_case(core::WordHasher& hasher, std::string_view text) {
  hasher.add(naming::hash_ignore_case(text));
}
inline void add_index(core::WordHasher& hasher, const std::optional<std::uint64_t>& index) {
  hasher.add(index.has_value() ? 1 : 0);
  hasher.add(index.value_or(0));
}
inline void add_texts(core::WordHasher& hasher, const std::vector<std::string>& texts) {
  hasher.add(texts.size());
  for (const std::string& text : texts) add_text(hasher, text);
}
inline void add_texts_ignoring_case(core::WordHasher& hasher, const std::vector<std::string>& texts) {
  hasher.add(texts.size());
  for (const std::string& text : texts) add_text_ignoring_case(hasher, text);
}
inline bool texts_equal_ignoring_case(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (naming::compare_ignore_case(a[i], b[i]) != 0) return false;
  }
  return true;
}

// A name on one document: the document byte for byte, the name case ignored.
struct DocumentNameKey {
  std::string_view document;
  std::string_view name;
};
struct DocumentNameKeyHash {
  std::size_t operator()(const DocumentNameKey& key) const {
    core::WordHasher hasher;
    add_text(hasher, key.document);
    add_text_ignoring_case(hasher, key.name);
    return hasher.finish();
  }
};
struct DocumentNameKeyEqual {
  bool operator()(const DocumentNameKey& a, const DocumentNameKey& b) const {
    return a.document == b.document && naming::compare_ignore_case(a.name, b.name) == 0;
  }
};

// A harness entry endpoint of one net: the net's documents, the endpoint's source sheet and
// occurrence (bytes), its member index and its path (case ignored).
struct HarnessEntryKey {
  const std::vector<std::string>* documents = nullptr;
  const CompiledEndpoint* endpoint = nullptr;
};
struct HarnessEntryKeyHash {
  std::size_t operator()(const HarnessEntryKey& key) const {
    core::WordHasher hasher;
    add_texts(hasher, *key.documents);
    add_text(hasher, key.endpoint->endpoint_source_sheet);
    add_text(hasher, key.endpoint->endpoint_occurrence_id);
    add_index(hasher, key.endpoint->bus_member_index());
    add_texts_ignoring_case(hasher, key.endpoint->endpoint_path());
    return hasher.finish();
  }
};
struct HarnessEntryKeyEqual {
  bool operator()(const HarnessEntryKey& a, const HarnessEntryKey& b) const {
    return *a.documents == *b.documents && a.endpoint->endpoint_source_sheet == b.endpoint->endpoint_source_sheet &&
           a.endpoint->endpoint_occurrence_id == b.endpoint->endpoint_occurrence_id &&
           a.endpoint->bus_member_index() == b.endpoint->bus_member_index() &&
           texts_equal_ignoring_case(a.endpoint->endpoint_path(), b.endpoint->endpoint_path());
  }
};

// A harness name relation: its family, the candidate's index, source value and path (the two
// texts case ignored).
struct HarnessRelationKey {
  bool family = false;
  const HarnessNameCandidate* candidate = nullptr;
};
struct HarnessRelationKeyHash {
  std::size_t operator()(const HarnessRelationKey& key) const {
    core::WordHasher hasher;
    hasher.add(key.family ? 1 : 0);
    add_index(hasher, key.candidate->bus_member_index);
    add_text_ignoring_case(hasher, key.candidate->harness_candidate_source_value);
    add_texts_ignoring_case(hasher, key.candidate->harness_candidate_path);
    return hasher.finish();
  }
};
struct HarnessRelationKeyEqual {
  bool operator()(const HarnessRelationKey& a, const HarnessRelationKey& b) const {
    return a.family == b.family && a.candidate->bus_member_index == b.candidate->bus_member_index &&
           naming::compare_ignore_case(a.candidate->harness_candidate_source_value,
                                       b.candidate->harness_candidate_source_value) == 0 &&
           texts_equal_ignoring_case(a.candidate->harness_candidate_path, b.candidate->harness_candidate_path);
  }
};

}  // namespace norvex::design::internal::flattened
