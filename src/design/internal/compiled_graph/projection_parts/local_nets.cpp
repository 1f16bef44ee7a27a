#include "design/internal/compiled_graph/projection_parts/local_nets.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "core/checked_arithmetic.hpp"
#include "design/internal/budget.hpp"
#include "design/json_rows.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_budget.hpp"
#include "core/seeded_hash.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {

namespace {

using compiled_design::CompiledNetRow;

DesignError one_page_contract() {
  return DesignError{DesignError::Contract{kCompiledSchematicGraphA0Schema, "physical-local nets must belong to exactly one physical page"}};
}

std::string_view element_key(std::string_view element_id, std::string_view object_id) {
  return element_id.empty() ? object_id : element_id;
}

template <class Set, class Key>
DesignResult<void> insert_into(Set& set, Key&& key, std::string_view resource) {
  if (!platform::try_allocating([&] {
    set.insert(std::forward<Key>(key));
  })) {
    return std::unexpected(projection_allocation(resource, 1));
  }
  return {};
}


// What the walk that registers the scalar nets' elements reads of each member with an element,
// and what the terminal rows are sized by. The walk that collects the evidence reads the same
// member rows and texts, for every candidate, while they are in hand; the registration, made
// once the candidates are sifted, reads this list in order instead of the rows and their texts
// again. Each member is its element (element_key) with its hash, followed, for an endpoint, by
// its object id where that is registered too or stands for the drawing; views of the nets'
// texts, which outlive the projection.
class MemberElements {
 public:
  static constexpr std::string_view kResource = "local_net_member_elements";
  // The marks of a listed text.
  static constexpr std::uint8_t kHarnessPort = 1;   // the member is a harness port
  static constexpr std::uint8_t kOwner = 2;         // the text stands for the member's drawing
  static constexpr std::uint8_t kObject = 4;        // the text is the endpoint's object id ...
  static constexpr std::uint8_t kRegistered = 8;    // ... registered after its element
  struct Counts {
    std::size_t end = 0;  // one past the candidate's last listed text
    std::size_t endpoints = 0;
    std::size_t items = 0;
    NetTerminalCounts terminals;
  };

  // Adds the endpoint whose element is `element`, a view of one of its two ids.
  bool try_add_endpoint(const compiled_design::CompiledNetEndpoint& endpoint, std::string_view element) {
    const HashedText primary(element);
    // The object's hash is the element's when their texts are the same.
    const std::string_view object_id = endpoint.object_id;
    const bool object_differs = object_id != element;
    // The owner is the element or the object (endpoint_drawing_owner), the same texts.
    const std::string_view owner = endpoint_drawing_owner(endpoint);
    const bool owner_is_object = owner.data() == object_id.data() && owner.size() == object_id.size();
    const bool object_apart = object_id.data() != element.data() || object_id.size() != element.size();
    const bool object_listed = object_differs || (owner_is_object && object_apart);
    const std::uint8_t harness = endpoint.role == "harness_port" ? kHarnessPort : 0;
    const bool element_owns = !owner.empty() && !(owner_is_object && object_listed);
    if (!try_push(primary, harness | (element_owns ? kOwner : 0))) return false;
    if (!object_listed) return true;
    return try_push(HashedText(object_id, object_differs ? core::hash_bytes(object_id) : primary.hash),
                    kObject | (object_differs ? kRegistered : 0) | (owner_is_object ? kOwner : 0));
  }
  // Adds the item whose element is `element`; its owner is the element itself, or none.
  bool try_add_item(const compiled_design::CompiledNetItem& item, std::string_view element) {
    return try_push(HashedText(element), item_drawing_element_id(item).empty() ? 0 : kOwner);
  }
  // Room for the counts of this many candidates.
  void reserve_candidates(std::size_t candidates) { counts_.reserve(candidates); }
  // Ends the candidate being listed.
  bool try_end_candidate(const Counts& counts) {
    return platform::try_allocating([&] {
      counts_.push_back(counts);
      counts_.back().end = texts_.size();
    });
  }

  const Counts& counts(std::size_t candidate) const { return counts_[candidate]; }

  // visit(element, object or nullptr, harness port, owner or nullptr) for each member of the
  // candidate, in order, until one fails.
  template <class Visit>
  DesignResult<void> for_each_member(std::size_t candidate, Visit&& visit) const {
    const std::size_t end = counts_[candidate].end;
    for (std::size_t i = candidate == 0 ? 0 : counts_[candidate - 1].end; i < end;) {
      const HashedText& element = texts_[i];
      const std::uint8_t marks = marks_[i++];
      const HashedText* object = nullptr;
      const HashedText* owner = (marks & kOwner) != 0 ? &element : nullptr;
      if (i < end && (marks_[i] & kObject) != 0) {
        if ((marks_[i] & kRegistered) != 0) object = &texts_[i];
        if ((marks_[i] & kOwner) != 0) owner = &texts_[i];
        ++i;
      }
      if (auto r = visit(element, object, (marks & kHarnessPort) != 0, owner); !r) return r;
    }
    return {};
  }

 private:
  bool try_push(const HashedText& text, std::uint8_t marks) {
    return platform::try_allocating([&] {
      texts_.push_back(text);
      marks_.push_back(marks);
    });
  }
  std::vector<HashedText> texts_;
  std::vector<std::uint8_t> marks_;
  std::vector<Counts> counts_;
};

struct BucketKey {
  std::uint32_t pages;
  std::uint32_t evidence;
  bool operator==(const BucketKey&) const = default;
};
// The two counts side by side in one word, its bits spread: distinct keys never share a hash.
std::uint64_t bucket_slot_hash(const BucketKey& key) {
  return core::spread_hash((std::uint64_t{key.pages} << 32) | key.evidence);
}

// The evidence of every candidate: one key per terminal, per endpoint with a drawing element
// and per item with one. Each distinct key is kept once, in the order first met, and stands by
// its position there; a candidate's set is a run of those positions, each once, in ascending
// order, so that sets compare run against run without reading a text.
class EvidenceTable {
 public:
  static constexpr std::string_view kResource = "physical_local_net_evidence";

  // Appends the keys of `net` as the next candidate's, each charged as generated text, and
  // lists its members' elements in `elements`.
  DesignResult<void> collect(GraphProjectionState& state, const CompiledNetRow& net, MemberElements& elements) {
    for (const auto& t : net.terminals) {
      if (auto added = add(state, {"terminal", kUnitSeparator, t.component_uid, kUnitSeparator, t.pin_uid,
                                   kUnitSeparator, t.designator, kUnitSeparator, t.pin, kUnitSeparator, t.pin_name});
          !added) {
        return added;
      }
    }
    MemberElements::Counts counts{.endpoints = net.endpoints.size(), .items = net.items.size()};
    counts.terminals.terminals = net.terminals.size();
    for (const auto& e : net.endpoints) {
      if (port_like_role(e.role)) ++counts.terminals.port_like_endpoints;
      const std::string_view element = element_key(e.element_id, e.object_id);
      if (element.empty()) continue;
      if (auto added = add(state, {"endpoint", kUnitSeparator, e.role, kUnitSeparator, element}); !added) return added;
      if (!elements.try_add_endpoint(e, element)) return std::unexpected(projection_allocation(MemberElements::kResource, 1));
    }
    for (const auto& item : net.items) {
      const std::string_view element = element_key(item.element_id, item.object_id);
      if (element.empty()) continue;
      if (auto added = add(state, {"artifact", kUnitSeparator, element}); !added) return added;
      if (!elements.try_add_item(item, element)) return std::unexpected(projection_allocation(MemberElements::kResource, 1));
    }
    if (!elements.try_end_candidate(counts)) {
      return std::unexpected(projection_allocation(MemberElements::kResource, 1));
    }
    if (!platform::try_allocating([&] {
      runs_.emplace_back(run_start_, members_.size());
    })) {
      return std::unexpected(projection_allocation(kResource, 1));
    }
    run_start_ = members_.size();
    return {};
  }

  // Once every candidate is collected: each run put in order without repeats.
  DesignResult<void> finish() {
    for (auto& [begin, end] : runs_) {
      const auto first = members_.begin() + static_cast<std::ptrdiff_t>(begin);
      std::sort(first, members_.begin() + static_cast<std::ptrdiff_t>(end));
      end = begin + static_cast<std::size_t>(std::unique(first, members_.begin() + static_cast<std::ptrdiff_t>(end)) - first);
    }
    return {};
  }

  std::span<const std::uint32_t> keys(std::size_t candidate) const {
    const auto [begin, end] = runs_[candidate];
    return std::span<const std::uint32_t>(members_).subspan(begin, end - begin);
  }

 private:
  std::string_view key_text(std::size_t key) const {
    return std::string_view(text_).substr(spans_[key].first, spans_[key].second);
  }

  DesignResult<void> add(GraphProjectionState& state, std::initializer_list<std::string_view> parts) {
    if (auto charged = charge_projection_string(state, parts); !charged) return charged;
    bool placed = false;
    if (!platform::try_allocating([&] {
      // The key is written once at its whole length: a part at a time it would be an append
      // each, for keys of a dozen parts most of a byte.
      std::size_t length = 0;
      for (const std::string_view part : parts) length += part.size();
      const std::size_t offset = text_.size();
      text_.resize(offset + length);
      char* at = text_.data() + offset;
      for (const std::string_view part : parts) {
        if (part.size() == 1) {
          *at++ = part.front();
        } else if (!part.empty()) {
          std::memcpy(at, part.data(), part.size());
          at += part.size();
        }
      }
      const std::string_view key = std::string_view(text_).substr(offset);
      const std::uint64_t hash = core::spread_hash(core::hash_bytes(key));
      const auto found = slots_.try_insert(hash, spans_.size(), [&](std::size_t k) { return key_text(k) == key; });
      if (!found) return;
      if (found->second) {
        spans_.emplace_back(offset, key.size());
      } else {
        text_.resize(offset);  // a key met before keeps its first text
      }
      members_.push_back(static_cast<std::uint32_t>(found->first));
      placed = true;
    }) || !placed) {
      return std::unexpected(projection_allocation(kResource, 1));
    }
    return {};
  }

  std::string text_;  // the distinct keys back to back
  std::vector<std::pair<std::size_t, std::size_t>> spans_;  // (offset, length) of each distinct key
  core::PositionSlots slots_;  // distinct key -> its position
  std::vector<std::uint32_t> members_;  // the positions of every candidate's keys, run after run
  std::vector<std::pair<std::size_t, std::size_t>> runs_;  // [begin, end) of each candidate's keys
  std::size_t run_start_ = 0;
};

// Whether two evidence sets hold the same keys.
bool same_evidence(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
  return std::ranges::equal(a, b);
}

// For every candidate, the page group of its pages and the position of the first candidate with
// the same evidence on the same pages (its own when it is the first). Candidates are ordered by
// page group and an order-free digest of their keys, so that only sets of equal digest are
// compared.
struct EvidenceGroups {
  std::vector<std::uint32_t> page_group_of;
  std::vector<std::uint32_t> first_of;
};

// The evidence of candidate p is the set of candidate evidence_of[p] (a later net with the same
// id stands for both).
struct CandidateEvidence {
  const EvidenceTable& table;
  const std::vector<std::uint32_t>& evidence_of;
  std::span<const std::uint32_t> operator()(std::size_t p) const { return table.keys(evidence_of[p]); }
};

DesignResult<EvidenceGroups> group_evidence(const std::vector<const CompiledNetRow*>& candidates,
                                            const CandidateEvidence& evidence) {
  EvidenceGroups groups;
  std::unordered_map<const std::vector<std::string>*, std::uint32_t, core::TextListHash, core::TextListEqual> page_groups;
  std::vector<std::uint64_t> digests;
  std::vector<std::uint32_t> order;
  std::vector<std::uint32_t> firsts;  // of the run of equal digests being walked
  if (!platform::try_allocating([&] {
    groups.page_group_of.resize(candidates.size());
    groups.first_of.resize(candidates.size());
    page_groups.reserve(candidates.size());
    digests.resize(candidates.size());
    order.resize(candidates.size());
    for (std::size_t p = 0; p < candidates.size(); ++p) {
      groups.page_group_of[p] = page_groups.try_emplace(&candidates[p]->physical_document_ids,
                                                        static_cast<std::uint32_t>(page_groups.size()))
                                    .first->second;
    }
  })) {
    return std::unexpected(projection_allocation("local_net_redundancy_index", candidates.size()));
  }
  for (std::size_t p = 0; p < candidates.size(); ++p) {
    const auto keys = evidence(p);
    std::uint64_t digest = keys.size();
    for (const std::uint32_t key : keys) digest += core::spread_hash(key);
    digests[p] = digest;
    order[p] = static_cast<std::uint32_t>(p);
  }
  std::ranges::sort(order, [&](std::uint32_t a, std::uint32_t b) {
    return std::tie(groups.page_group_of[a], digests[a], a) < std::tie(groups.page_group_of[b], digests[b], b);
  });
  for (std::size_t at = 0; at < order.size();) {
    const std::uint32_t head = order[at];
    firsts.clear();
    for (; at < order.size() && groups.page_group_of[order[at]] == groups.page_group_of[head] &&
           digests[order[at]] == digests[head];
         ++at) {
      const std::uint32_t p = order[at];
      const auto same = std::ranges::find_if(firsts, [&](std::uint32_t f) { return same_evidence(evidence(f), evidence(p)); });
      if (same != firsts.end()) {
        groups.first_of[p] = *same;
        continue;
      }
      if (!platform::try_allocating([&] {
        firsts.push_back(p);
      })) {
        return std::unexpected(projection_allocation("local_net_redundancy_index", 1));
      }
      groups.first_of[p] = p;
    }
  }
  return groups;
}

// The buckets of the redundancy search: for each (page group, key) of the first candidate of
// every group, those firsts in candidate order, laid out back to back.
class EvidenceBuckets {
 public:
  DesignResult<void> build(const std::vector<const CompiledNetRow*>& candidates, const CandidateEvidence& evidence,
                           const EvidenceGroups& groups, std::uint64_t entry_count) {
    std::vector<std::uint32_t> bucket_of_entry;
    if (!platform::try_allocating([&] {
      keys_.reserve(entry_count);
      starts_.reserve(entry_count + 1);
      bucket_of_entry.reserve(entry_count);
      slots_.reserve(entry_count);
    })) {
      return std::unexpected(projection_allocation("local_net_redundancy_index", entry_count));
    }
    for (std::uint32_t p = 0; p < candidates.size(); ++p) {
      if (groups.first_of[p] != p) continue;
      for (const std::uint32_t key : evidence(p)) {
        const BucketKey bucket_key{groups.page_group_of[p], key};
        std::size_t bucket = 0;
        if (!platform::try_allocating([&] {
          const auto [at, added] = slots_.insert(bucket_slot_hash(bucket_key), keys_.size(),
                                                 [&](std::size_t b) { return keys_[b] == bucket_key; });
          if (added) {
            keys_.push_back(bucket_key);
            starts_.push_back(0);
          }
          bucket = at;
          ++starts_[bucket];
          bucket_of_entry.push_back(static_cast<std::uint32_t>(bucket));
        })) {
          return std::unexpected(projection_allocation("local_net_redundancy_bucket", 1));
        }
      }
    }
    // Counts become starts; the members are then filled in the same walk's order.
    std::size_t start = 0;
    for (std::size_t& entry : starts_) start += std::exchange(entry, start);
    std::vector<std::size_t> filled;
    if (!platform::try_allocating([&] {
      starts_.push_back(start);
      members_.resize(start);
      filled.assign(starts_.begin(), starts_.end() - 1);
    })) {
      return std::unexpected(projection_allocation("local_net_redundancy_bucket", start));
    }
    std::size_t entry = 0;
    for (std::uint32_t p = 0; p < candidates.size(); ++p) {
      if (groups.first_of[p] != p) continue;
      for (std::size_t k = 0; k < evidence(p).size(); ++k) members_[filled[bucket_of_entry[entry++]]++] = p;
    }
    return {};
  }

  // The firsts whose evidence holds the key on the pages; the key must be one of a first's.
  std::span<const std::uint32_t> bucket(std::uint32_t pages, std::uint32_t key) const {
    const BucketKey bucket_key{pages, key};
    const std::size_t b =
        *slots_.find(bucket_slot_hash(bucket_key), [&](std::size_t at) { return keys_[at] == bucket_key; });
    return std::span<const std::uint32_t>(members_).subspan(starts_[b], starts_[b + 1] - starts_[b]);
  }

 private:
  std::vector<BucketKey> keys_;
  std::vector<std::size_t> starts_;
  std::vector<std::uint32_t> members_;
  core::PositionSlots slots_;
};

// The flag of every candidate: true when another candidate of the same pages covers its
// evidence. Candidates with one evidence set on the same pages are one group, and each but the
// first is covered by that first, the one candidate its group yields. A bucket holds the first
// of every group with its key; the first of a group is compared only with the others of its
// smallest bucket, and one of another set with no more keys cannot cover it. The candidates
// yielded, times the net's evidence count, are charged to the candidate-test ceiling before any
// is compared.
DesignResult<std::vector<bool>> redundancy_flags(GraphProjectionState& state,
                                                 const std::vector<const CompiledNetRow*>& candidates,
                                                 const CandidateEvidence& evidence, std::uint64_t& tests) {
  const std::uint64_t ceiling = state.limits.name_resolution_candidate_tests;
  ProjectionSize entries;
  for (std::size_t p = 0; p < candidates.size(); ++p) entries.add(evidence(p).size());
  auto entry_count = entries.result();
  if (!entry_count) return platform::forward_error(entry_count);
  if (*entry_count > ceiling) {
    return std::unexpected(
        limit_exceeded(kGraphProjectionPhase, "local_net_redundancy_index_entries", *entry_count, ceiling));
  }

  auto groups = group_evidence(candidates, evidence);
  if (!groups) return platform::forward_error(groups);
  EvidenceBuckets buckets;
  if (auto built = buckets.build(candidates, evidence, *groups, *entry_count); !built) return platform::forward_error(built);

  std::vector<bool> flags;
  if (!platform::try_reserve(flags, std::max<std::size_t>(candidates.size(), 8))) {
    return std::unexpected(projection_allocation("redundant_local_net_flags", candidates.size()));
  }
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const auto mine = evidence(i);
    if (mine.empty()) {
      flags.push_back(true);
      continue;
    }
    const bool first = groups->first_of[i] == i;
    std::span<const std::uint32_t> smallest;
    if (first) {
      bool found = false;
      for (const std::uint32_t key : mine) {
        const auto bucket = buckets.bucket(groups->page_group_of[i], key);
        if (!found || bucket.size() < smallest.size()) smallest = bucket;
        found = true;
      }
    }
    const std::uint64_t yielded = first ? smallest.size() - 1 : 1;
    std::uint64_t product = 0;
    if (core::mul_wraps(yielded, mine.size(), &product) || core::add_wraps(total, product, &total)) {
      return std::unexpected(projection_count_overflow());
    }
    if (total > ceiling) {
      return std::unexpected(limit_exceeded(kGraphProjectionPhase, "local_net_redundancy_candidate_tests", total, ceiling));
    }
    bool redundant = !first;
    for (std::size_t k = 0; first && k < smallest.size() && !redundant; ++k) {
      const std::uint32_t other = smallest[k];
      if (other == i) continue;
      const auto theirs = evidence(other);
      if (mine.size() >= theirs.size()) continue;
      redundant = std::ranges::includes(theirs, mine);
    }
    flags.push_back(redundant);
  }
  tests = total;
  return flags;
}

}  // namespace

bool LocalNetDrawings::try_reserve(std::size_t nets, std::size_t members) {
  return platform::try_reserve(members_, members) && platform::try_reserve(net_ends_, nets);
}

bool LocalNetDrawings::try_add_apart(const HashedText& element, const HashedText& owner, bool element_apart) {
  const bool owner_apart = owner.text.size() > UINT32_MAX;
  if (!platform::try_allocating([&] {
    if (owner_apart) apart_.push_back(owner);
    if (element_apart) apart_.push_back(element);
  })) {
    return false;
  }
  members_.push_back({owner.text.data(), owner.hash, owner_apart ? 0 : static_cast<std::uint32_t>(owner.text.size()),
                      (owner_apart ? kOwnerApart : 0) | (element_apart ? kElementApart : 0)});
  return true;
}

void LocalNetDrawings::end_net() { net_ends_.push_back({members_.size(), apart_.size()}); }

DesignError local_net_page_absent() {
  return invariant_failed(kGraphProjectionPhase, "physical-local net page is absent");
}

DesignResult<void> register_aggregate_element(GraphProjectionState& state, AggregateElementIndex& index,
                                              std::string_view physical_document_id, std::uint64_t document_hash,
                                              const HashedText& element, std::string_view net_id,
                                              bool harness_port) {
  const std::string_view element_id = element.text;
  if (element_id.empty()) return {};
  if (auto charged = charge_projection_string(state, {physical_document_id}); !charged) return charged;
  if (auto charged = charge_projection_string(state, {element_id}); !charged) return charged;
  auto& entries = index.entries;
  const auto is_key = [&](std::size_t p) {
    return entries[p].element_id == element_id && entries[p].physical_document_id == physical_document_id;
  };
  const std::size_t next = entries.size();
  if (next == entries.capacity() && !platform::try_reserve(entries, std::max<std::size_t>(next * 2, 16))) {
    return std::unexpected(projection_allocation("aggregate_net_ids", 1));
  }
  const auto placed =
      index.positions.try_insert(text_pair_slot_hash(document_hash, element.hash), next, is_key);
  if (!placed) return std::unexpected(projection_allocation("aggregate_net_ids", 1));
  if (placed->second) {
    entries.push_back({physical_document_id, element_id, net_id, false, harness_port});
    return {};
  }
  AggregateElementEntry& entry = entries[placed->first];
  entry.other_net = entry.other_net || entry.first_net_id != net_id;
  entry.harness_port = entry.harness_port || harness_port;
  return {};
}

namespace {

// The elements of every bus member of a one-page local net, by page: each stands in the
// aggregate whatever net it is on.
DesignResult<void> collect_bus_member_elements(GraphProjectionState& state,
                                               const compiled_design::CompiledDesign& design,
                                               TextPairSet& aggregate_elements) {
  for (const CompiledNetRow& net : design.nets) {
    if (net.scope != "physical_local") continue;
    for (const auto& endpoint : net.endpoints) {
      if (endpoint.role != "bus_member") continue;
      if (net.physical_document_ids.size() != 1) return std::unexpected(one_page_contract());
      const std::string& document = net.physical_document_ids.front();
      for (const std::string_view element : {element_key(endpoint.element_id, endpoint.object_id),
                                             std::string_view(endpoint.object_id)}) {
        if (element.empty() || aggregate_elements.contains(TextPairView(document, element))) continue;
        auto document_copy = join_projection_string(state, {document}, false, "aggregate_physical_document_id");
        if (!document_copy) return platform::forward_error(document_copy);
        auto element_copy = join_projection_string(state, {element}, false, "aggregate_element_id");
        if (!element_copy) return platform::forward_error(element_copy);
        if (auto added = insert_into(aggregate_elements, TextPair{std::move(*document_copy), std::move(*element_copy)},
                                     "aggregate_element_result");
            !added) {
          return platform::forward_error(added);
        }
      }
    }
  }
  return {};
}

// The terminal occurrences of each scalar net on each page it stands on, indexed by (net, page)
// in the order the pages are first met.
DesignResult<void> project_terminal_pages(GraphProjectionState& state, std::span<const CompiledNetRow* const> scalar,
                                          std::span<const LocalNetPlace> places,
                                          const TextPairSet& aggregate_elements,
                                          LocalNetTerminalStage& terminal_stage, LocalNetPages& pages) {
  for (std::size_t n = 0; n < scalar.size(); ++n) {
    const LocalNetPlace& place = places[n];
    if (place.pages == nullptr) return std::unexpected(local_net_page_absent());
    // Each page is hashed once for both look-ups of its pair with the net.
    for (const std::string& page : *place.pages) {
      auto positions = terminal_stage.project_net_page_terminal_occurrences(state, *scalar[n], place.document.text,
                                                                            page, aggregate_elements);
      if (!positions) return platform::forward_error(positions);
      const HashedTextPair key(place.id, HashedText(page));
      // A page met again keeps its place in the order and takes the later positions.
      if (!pages.terminal_net_page_index.contains(key)) {
        if (auto room = reserve_one_more(pages.terminal_net_page_order, "terminal_net_page_order"); !room) {
          return platform::forward_error(room);
        }
        pages.terminal_net_page_order.push_back(key.texts);
      }
      const auto indexed = pages.terminal_net_page_index.try_emplace(key, {});
      if (!indexed) return std::unexpected(projection_allocation("terminal_net_page_index", 1));
      *indexed->first = std::move(*positions);
    }
  }
  return {};
}

}  // namespace

DesignResult<LocalNetPages> project_local_nets(GraphProjectionState& state, const compiled_design::CompiledDesign& design,
                                               LocalNetTerminalStage& terminal_stage) {
  TextPairSet aggregate_elements;
  if (auto collected = collect_bus_member_elements(state, design, aggregate_elements); !collected) {
    return platform::forward_error(collected);
  }

  std::vector<const CompiledNetRow*> candidates;
  if (!platform::try_reserve(candidates, std::max<std::size_t>(design.nets.size(), 4))) {
    return std::unexpected(projection_allocation("physical_local_net_candidates", design.nets.size()));
  }
  for (const CompiledNetRow& net : design.nets) {
    if (net.scope == "physical_local") candidates.push_back(&net);
  }

  // The nets no other covers. The evidence and its indexes are read by the search alone: they
  // are gone before the first row is made.
  std::vector<const CompiledNetRow*> scalar;
  std::vector<std::uint32_t> scalar_candidates;  // the candidate each scalar net is
  std::vector<NetTerminalCounts> terminal_counts;  // of each scalar net
  if (!platform::try_reserve(scalar, std::max<std::size_t>(candidates.size(), 4)) ||
      !platform::try_reserve(scalar_candidates, std::max<std::size_t>(candidates.size(), 4)) ||
      !platform::try_reserve(terminal_counts, std::max<std::size_t>(candidates.size(), 4))) {
    return std::unexpected(projection_allocation("scalar_local_nets", candidates.size()));
  }
  // Every candidate's members, as the registration of the scalar nets' elements reads them.
  MemberElements elements;
  {
    // The evidence of each candidate; a later net with the same id stands for both. An id is
    // found at the first candidate that has it, for which the latest with that id is kept.
    EvidenceTable table;
    core::PositionSlots first_with_id;
    std::vector<std::uint32_t> latest_with_id;  // by the first candidate with the id
    std::vector<std::uint32_t> evidence_of;     // the first candidate with the id, until all are met
    if (!platform::try_allocating([&] {
      first_with_id.reserve(candidates.size());
      elements.reserve_candidates(candidates.size());
      latest_with_id.resize(candidates.size());
      evidence_of.resize(candidates.size());
    })) {
      return std::unexpected(projection_allocation("physical_local_evidence_index", candidates.size()));
    }
    for (std::size_t p = 0; p < candidates.size(); ++p) {
      if (auto collected = table.collect(state, *candidates[p], elements); !collected) {
        return platform::forward_error(collected);
      }
      const std::string_view id = candidates[p]->id;
      // Room was reserved for every candidate, so the table does not grow.
      const auto [first, added] = first_with_id.insert(core::spread_hash(core::hash_bytes(id)), p,
                                                       [&](std::size_t q) { return candidates[q]->id == id; });
      evidence_of[p] = static_cast<std::uint32_t>(first);
      latest_with_id[first] = static_cast<std::uint32_t>(p);
    }
    if (auto finished = table.finish(); !finished) return platform::forward_error(finished);
    for (std::uint32_t& evidence : evidence_of) evidence = latest_with_id[evidence];

    std::uint64_t tests = 0;
    auto flags = redundancy_flags(state, candidates, CandidateEvidence{table, evidence_of}, tests);
    if (!flags) return platform::forward_error(flags);
    for (std::size_t p = 0; p < candidates.size(); ++p) {
      if ((*flags)[p]) continue;
      scalar.push_back(candidates[p]);
      scalar_candidates.push_back(static_cast<std::uint32_t>(p));
      terminal_counts.push_back(elements.counts(p).terminals);
    }
    state.candidate_test_count = tests;
  }
  for (const CompiledNetRow* net : scalar) {
    if (net->physical_document_ids.size() != 1) return std::unexpected(one_page_contract());
  }

  ProjectionSize capacity;
  std::size_t member_count = 0;
  for (const std::uint32_t candidate : scalar_candidates) {
    const MemberElements::Counts& counts = elements.counts(candidate);
    capacity.add(counts.endpoints).add(counts.endpoints).add(counts.items);
    member_count += counts.endpoints + counts.items;
  }
  auto index_size = capacity.result();
  if (!index_size) return platform::forward_error(index_size);
  // The drawn members are listed by the walk that registers the elements, which reads and
  // hashes the same texts; the drawing links read them once every row is made. The same walk
  // takes where each net stands, for the walks over the nets after it.
  LocalNetDrawings drawings;
  std::vector<LocalNetPlace> places;
  if (!platform::try_reserve(places, std::max<std::size_t>(scalar.size(), 4))) {
    return std::unexpected(projection_allocation("local_net_places", scalar.size()));
  }
  {
    AggregateElementIndex index;
    if (!platform::try_allocating([&] {
      index.positions.reserve(*index_size);
    })) {
      return std::unexpected(projection_allocation("aggregate_element_index", *index_size));
    }
    if (!drawings.try_reserve(scalar.size(), member_count)) {
      return std::unexpected(projection_allocation("local_net_member_drawings", member_count));
    }
    const auto add_drawing = [&](const HashedText& element, const HashedText& owner) -> DesignResult<void> {
      if (!drawings.try_add(element, owner)) return std::unexpected(projection_allocation("local_net_member_drawings", 1));
      return {};
    };
    // The members are read from the list the evidence walk made: their elements, objects and
    // owners with the hashes it took, so the walk reads no member row nor text.
    for (std::size_t n = 0; n < scalar.size(); ++n) {
      const CompiledNetRow* net = scalar[n];
      const std::string& document = net->physical_document_ids.front();
      const std::uint64_t document_hash = core::hash_bytes(document);
      // Read in place: the projection adds no page occurrence while the places are read.
      const auto pages = state.physical_page_occurrences.find(document);
      places.push_back({HashedText(net->id), HashedText(document, document_hash),
                        pages == state.physical_page_occurrences.end() ? nullptr : &pages->second});
      const auto registered = elements.for_each_member(
          scalar_candidates[n], [&](const HashedText& element, const HashedText* object, bool harness_port,
                                    const HashedText* owner) -> DesignResult<void> {
            if (auto r = register_aggregate_element(state, index, document, document_hash, element, net->id, harness_port);
                !r) {
              return r;
            }
            if (object != nullptr) {
              if (auto r = register_aggregate_element(state, index, document, document_hash, *object, net->id,
                                                      harness_port);
                  !r) {
                return r;
              }
            }
            return owner == nullptr ? DesignResult<void>{} : add_drawing(element, *owner);
          });
      if (!registered) return platform::forward_error(registered);
      drawings.end_net();
    }
    if (!platform::try_allocating([&] {
      for (const AggregateElementEntry& entry : index.entries) {
        if (entry.harness_port || entry.other_net) {
          aggregate_elements.insert(TextPair{std::string(entry.physical_document_id), std::string(entry.element_id)});
        }
      }
    })) {
      return std::unexpected(projection_allocation("aggregate_element_result", index.entries.size()));
    }
  }
  // The registration was the list's last reader.
  elements = MemberElements();
  scalar_candidates = std::vector<std::uint32_t>();

  LocalNetPages pages;
  if (!pages.terminal_net_page_index.try_reserve(scalar.size())) {
    return std::unexpected(projection_allocation("terminal_net_page_index", scalar.size()));
  }
  if (auto r = reserve_items(pages.terminal_net_page_order, scalar.size(), kGraphProjectionPhase, "terminal_net_page_order");
      !r) {
    return platform::forward_error(r);
  }
  if (auto r = terminal_stage.reserve_terminal_rows(state, scalar, terminal_counts); !r) return platform::forward_error(r);
  terminal_counts = std::vector<NetTerminalCounts>();
  if (auto projected = project_terminal_pages(state, scalar, places, aggregate_elements, terminal_stage, pages);
      !projected) {
    return platform::forward_error(projected);
  }

  auto references =
      project_local_net_occurrences(state, scalar, places, pages.terminal_net_page_index, aggregate_elements);
  if (!references) return platform::forward_error(references);
  if (auto linked = terminal_stage.project_local_net_drawing_links(state, std::move(places), aggregate_elements,
                                                                   *references, std::move(drawings));
      !linked) {
    return platform::forward_error(linked);
  }
  return pages;
}

}  // namespace norvex::design::internal::compiled_graph::projection_parts
