/*
 * Decides which physical-local nets become occurrences and runs the stages that write their rows.
 * Each candidate net is reduced to a set of evidence keys, and one whose keys are covered by
 * another candidate on the same pages is dropped. Drawing elements tied to bus members or harness
 * ports, or shared by two surviving nets, are collected as aggregate elements and handed to the
 * later stages. Terminal rows come first, then net rows that derive their ids from them, then
 * drawing links that take the net rows' positions, so this order is fixed.
 */
#include "design/compiled_graph/projection_parts/local_nets.hpp"

#include <algorithm>
#include <new>
#include <tuple>

#include "design/allocation_site.hpp"
#include "design/budget.hpp"
#include "design/compiled_graph/compiled_schematic_graph.hpp"
#include "design/compiled_graph/projection_parts/projection_budget.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::compiled_graph::projection_parts {

namespace {

using compiled_design::CompiledNetRow;

// Two checks return this: a net with a bus member endpoint must have one page even if it would
// later be dropped as redundant, while other nets are checked once they have survived.
DesignError one_page_contract() {
  return DesignError{DesignError::Contract{kCompiledSchematicGraphA0Schema, "physical-local nets must belong to exactly one physical page"}};
}

// Prefers the element id and falls back to the object id; with both empty the result is empty, and
// such entries are then skipped. The view borrows from the arguments.
std::string_view element_key(std::string_view element_id, std::string_view object_id) {
  return element_id.empty() ? object_id : element_id;
}

// Inserting a key that is already present counts as success, so a caller needs no lookup of its
// own.
template <class Set, class Key>
DesignResult<void> insert_into(Set& set, Key&& key, std::string_view resource) {
  if (!platform::try_allocating([&] {
    set.insert(std::forward<Key>(key));
  })) {
    return std::unexpected(projection_allocation(resource, 1));
  }
  return {};
}

// The pages of a candidate as one number, so that the redundancy buckets compare a number
// instead of whole lists.
struct PageListHash {
  std::size_t operator()(const std::vector<std::string>* list) const {
    WordHasher hasher;
    for (const std::string& text : *list) hasher.add(hash_bytes(text));
    return hasher.finish();
  }
};
// Looks through the pointers, since nets with equal pages hold separate lists. Order counts: pages
// A, B and pages B, A are two groups.
struct PageListEqual {
  bool operator()(const std::vector<std::string>* a, const std::vector<std::string>* b) const { return *a == *b; }
};

// Names one evidence key within one page group, so equal evidence on different pages lands in
// different buckets. The view points into an evidence set, which must stay unchanged while the
// buckets are in use.
struct BucketKey {
  std::uint32_t pages;
  std::string_view evidence;
  bool operator==(const BucketKey&) const = default;
};
struct BucketKeyHash {
  std::size_t operator()(const BucketKey& key) const {
    const std::uint64_t words[2] = {key.pages, hash_bytes(key.evidence)};
    return hash_words(words);
  }
};

// The evidence of a net: one key per terminal, per endpoint with a drawing element and per
// item with one.
DesignResult<void> collect_evidence(GraphProjectionState& state, const CompiledNetRow& net, TextSet& evidence) {
  constexpr std::string_view kResource = "physical_local_net_evidence";
  // An upper bound for the reserve: entries without an element are skipped and repeated keys fall
  // together.
  const std::uint64_t sum = net.terminals.size() + net.endpoints.size() + net.items.size();
  if (sum != 0) {
    if (!platform::try_allocating([&] {
      evidence.reserve(sum);
    })) {
      return std::unexpected(projection_allocation(kResource, sum));
    }
  }
  for (const auto& t : net.terminals) {
    // The leading word keeps a terminal key from matching an endpoint or artifact key. The
    // separators hold the fields apart: designator "R1" with pin "2" and designator "R" with pin
    // "12" would otherwise join to the same text.
    auto key = join_projection_string(state,
                                      {"terminal", kUnitSeparator, t.component_uid, kUnitSeparator, t.pin_uid,
                                       kUnitSeparator, t.designator, kUnitSeparator, t.pin, kUnitSeparator, t.pin_name},
                                      false, kResource);
    if (!key) return platform::forward_error(key);
    if (auto added = insert_into(evidence, std::move(*key), kResource); !added) return added;
  }
  for (const auto& e : net.endpoints) {
    const std::string_view element = element_key(e.element_id, e.object_id);
    if (element.empty()) continue;
    // The role is part of the key, so one element used in two roles gives two pieces of evidence,
    // and a covering net must have both.
    auto key = join_projection_string(state, {"endpoint", kUnitSeparator, e.role, kUnitSeparator, element}, false, kResource);
    if (!key) return platform::forward_error(key);
    if (auto added = insert_into(evidence, std::move(*key), kResource); !added) return added;
  }
  for (const auto& item : net.items) {
    const std::string_view element = element_key(item.element_id, item.object_id);
    if (element.empty()) continue;
    auto key = join_projection_string(state, {"artifact", kUnitSeparator, element}, false, kResource);
    if (!key) return platform::forward_error(key);
    if (auto added = insert_into(evidence, std::move(*key), kResource); !added) return added;
  }
  return {};
}

// Whether two evidence sets hold the same keys.
bool same_evidence(const TextSet& a, const TextSet& b) {
  // A set has no repeated keys, so equal sizes and containment one way prove equality. The address
  // test is a shortcut for nets of the same id, which share one set.
  return &a == &b || (a.size() == b.size() && std::ranges::all_of(a, [&](const std::string& k) { return b.contains(k); }));
}

// For every candidate, the page group of its pages and the position of the first candidate with
// the same evidence on the same pages (its own when it is the first). Candidates are ordered by
// page group and an order-free digest of their keys, so that only sets of equal digest are
// compared.
struct EvidenceGroups {
  std::vector<std::uint32_t> page_group_of;
  std::vector<std::uint32_t> first_of;
};

DesignResult<EvidenceGroups> group_evidence(const std::vector<const CompiledNetRow*>& candidates,
                                            const std::vector<const TextSet*>& evidence) {
  EvidenceGroups groups;
  std::unordered_map<const std::vector<std::string>*, std::uint32_t, PageListHash, PageListEqual> page_groups;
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
      // The size is read before the insertion, so new lists are numbered from 0 and a known list
      // keeps its number: lists A, B, A give 0, 1, 0.
      groups.page_group_of[p] = page_groups.try_emplace(&candidates[p]->physical_document_ids,
                                                        static_cast<std::uint32_t>(page_groups.size()))
                                    .first->second;
    }
  })) {
    return std::unexpected(projection_allocation("local_net_redundancy_index", candidates.size()));
  }
  for (std::size_t p = 0; p < candidates.size(); ++p) {
    std::uint64_t digest = evidence[p]->size();
    for (const std::string& key : *evidence[p]) {
      const std::uint64_t word = hash_bytes(key);
      // Addition gives the same sum in whatever order the set is walked, and wrapping does no
      // harm. Equal sets must get equal digests; unequal sets may collide, which is why
      // same_evidence still decides.
      digest += hash_words(std::span<const std::uint64_t>(&word, 1));
    }
    digests[p] = digest;
    order[p] = static_cast<std::uint32_t>(p);
  }
  // The position as last key makes each run ascend, so the first member found for a set is its
  // lowest position. Digests 7, 5, 7 in one page group order as 1, 0, 2, and candidate 2 is then
  // compared with 0.
  std::ranges::sort(order, [&](std::uint32_t a, std::uint32_t b) {
    return std::tie(groups.page_group_of[a], digests[a], a) < std::tie(groups.page_group_of[b], digests[b], b);
  });
  for (std::size_t at = 0; at < order.size();) {
    const std::uint32_t head = order[at];
    firsts.clear();
    // The head matches itself, so the inner loop moves at least one step and the outer one ends.
    for (; at < order.size() && groups.page_group_of[order[at]] == groups.page_group_of[head] &&
           digests[order[at]] == digests[head];
         ++at) {
      const std::uint32_t p = order[at];
      const auto same = std::ranges::find_if(firsts, [&](std::uint32_t f) { return same_evidence(*evidence[f], *evidence[p]); });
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

// The flag of every candidate: true when another candidate of the same pages covers its
// evidence. Candidates with one evidence set on the same pages are one group, and each but the
// first is covered by that first, the one candidate its group yields. A bucket holds the first
// of every group with its key; the first of a group is compared only with the others of its
// smallest bucket, and one of another set with no more keys cannot cover it. The candidates
// yielded, times the net's evidence count, are charged to the candidate-test ceiling before any
// is compared.
DesignResult<std::vector<bool>> redundancy_flags(GraphProjectionState& state,
                                                 const std::vector<const CompiledNetRow*>& candidates,
                                                 const std::vector<const TextSet*>& evidence, std::uint64_t& tests) {
  const std::uint64_t ceiling = state.limits.name_resolution_candidate_tests;
  ProjectionSize entries;
  // A set shared by several candidates is counted for each, and the total is held to the ceiling
  // before the buckets are built: sets of 4, 4 and 2 keys make 10 entries.
  for (const TextSet* set : evidence) entries.add(set->size());
  auto entry_count = entries.result();
  if (!entry_count) return platform::forward_error(entry_count);
  if (*entry_count > ceiling) {
    return std::unexpected(
        limit_exceeded(kGraphProjectionPhase, "local_net_redundancy_index_entries", *entry_count, ceiling));
  }

  auto groups = group_evidence(candidates, evidence);
  if (!groups) return platform::forward_error(groups);
  std::unordered_map<BucketKey, std::vector<std::uint32_t>, BucketKeyHash> buckets;
  if (!platform::try_allocating([&] {
    buckets.reserve(*entry_count);
  })) {
    return std::unexpected(projection_allocation("local_net_redundancy_index", *entry_count));
  }
  for (std::uint32_t p = 0; p < candidates.size(); ++p) {
    // Leaving out the repeats keeps buckets short; a repeat's first has the same keys and answers
    // for it.
    if (groups->first_of[p] != p) continue;
    if (!platform::try_allocating([&] {
      for (const std::string& key : *evidence[p]) {
        std::vector<std::uint32_t>& bucket = buckets[BucketKey{groups->page_group_of[p], key}];
        if (bucket.capacity() == 0) bucket.reserve(4);
        bucket.push_back(p);
      }
    })) {
      return std::unexpected(projection_allocation("local_net_redundancy_bucket", 1));
    }
  }

  std::vector<bool> flags;
  if (!platform::try_reserve(flags, std::max<std::size_t>(candidates.size(), 8))) {
    return std::unexpected(projection_allocation("redundant_local_net_flags", candidates.size()));
  }
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const TextSet& mine = *evidence[i];
    // Nets without evidence are dropped even with no other candidate around. They must leave here,
    // because with no keys the bucket search below would leave smallest null.
    if (mine.empty()) {
      flags.push_back(true);
      continue;
    }
    const bool first = groups->first_of[i] == i;
    const std::vector<std::uint32_t>* smallest = nullptr;
    if (first) {
      for (const std::string& key : mine) {
        // find cannot miss: a first candidate was put into the bucket of each of its keys in the
        // loop above.
        const std::vector<std::uint32_t>& bucket = buckets.find(BucketKey{groups->page_group_of[i], key})->second;
        // A set covering this one holds all of its keys, so it or its group's first appears in
        // every one of these buckets; searching the smallest is enough.
        if (smallest == nullptr || bucket.size() < smallest->size()) smallest = &bucket;
      }
    }
    // The bucket includes the candidate itself, hence the subtraction. With a smallest bucket of 4
    // and 5 keys the charge is 3 x 5 = 15; a repeat with 5 keys charges 5.
    const std::uint64_t yielded = first ? smallest->size() - 1 : 1;
    std::uint64_t product = 0;
    if (__builtin_mul_overflow(yielded, mine.size(), &product) || __builtin_add_overflow(total, product, &total)) {
      return std::unexpected(projection_count_overflow());
    }
    if (total > ceiling) {
      return std::unexpected(limit_exceeded(kGraphProjectionPhase, "local_net_redundancy_candidate_tests", total, ceiling));
    }
    bool redundant = !first;
    for (std::size_t k = 0; first && k < smallest->size() && !redundant; ++k) {
      const std::uint32_t other = (*smallest)[k];
      if (other == i) continue;
      const TextSet& theirs = *evidence[other];
      // Equal sets were grouped already, so a cover must have strictly more keys. This also keeps
      // two candidates from dropping each other: {a} falls to {a, b}, and {a, b} falls only to
      // something larger or to an earlier equal.
      if (mine.size() >= theirs.size()) continue;
      redundant = std::ranges::all_of(mine, [&](const std::string& key) { return theirs.contains(key); });
    }
    flags.push_back(redundant);
  }
  // Written on success alone; an error leaves the caller's count as it was.
  tests = total;
  return flags;
}

}  // namespace

DesignError local_net_page_absent() {
  return invariant_failed(kGraphProjectionPhase, "physical-local net page is absent");
}

DesignResult<void> register_aggregate_element(GraphProjectionState& state, AggregateElementIndex& index,
                                              std::string_view physical_document_id, std::string_view element_id,
                                              std::string_view net_id, bool harness_port) {
  if (element_id.empty()) return {};
  auto document = join_projection_string(state, {physical_document_id}, false, "aggregate_physical_document_id");
  if (!document) return platform::forward_error(document);
  auto element = join_projection_string(state, {element_id}, false, "aggregate_element_id");
  if (!element) return platform::forward_error(element);
  if (!platform::try_allocating([&] {
    auto found = index.find(TextPairView(*document, *element));
    if (found == index.end()) {
      found = index.try_emplace(TextPair{std::move(*document), std::move(*element)}).first;
    }
    AggregateElementEntry& entry = found->second;
    // Distinct nets are what counts: the same net registering an element twice adds one id. The
    // harness flag, once set, stays set whatever later registrations say.
    if (!entry.net_ids.contains(net_id)) entry.net_ids.emplace(net_id);
    entry.harness_port = entry.harness_port || harness_port;
  })) {
    return std::unexpected(projection_allocation("aggregate_net_ids", 1));
  }
  return {};
}

DesignResult<LocalNetPages> project_local_nets(GraphProjectionState& state, const compiled_design::CompiledDesign& design,
                                               LocalNetTerminalStage& terminal_stage) {
  TextPairSet aggregate_elements;
  for (const CompiledNetRow& net : design.nets) {
    if (net.scope != "physical_local") continue;
    for (const auto& endpoint : net.endpoints) {
      // Bus members make their elements aggregate at once, before redundancy is decided, so a net
      // dropped later still contributes.
      if (endpoint.role != "bus_member") continue;
      if (net.physical_document_ids.size() != 1) return std::unexpected(one_page_contract());
      const std::string& document = net.physical_document_ids.front();
      // Both ids are recorded, so a later lookup by either one finds the element. With no element
      // id the two are equal and the second pass stops at the contains test.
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

  std::vector<const CompiledNetRow*> candidates;
  if (!platform::try_reserve(candidates, std::max<std::size_t>(design.nets.size(), 4))) {
    return std::unexpected(projection_allocation("physical_local_net_candidates", design.nets.size()));
  }
  for (const CompiledNetRow& net : design.nets) {
    if (net.scope == "physical_local") candidates.push_back(&net);
  }

  // The evidence of each candidate; a later net with the same id stands for both.
  std::vector<TextSet> sets;
  TextMap<std::size_t> evidence_by_id;
  if (!platform::try_allocating([&] {
    sets.resize(candidates.size());
    evidence_by_id.reserve(candidates.size());
  })) {
    return std::unexpected(projection_allocation("physical_local_evidence_index", candidates.size()));
  }
  for (std::size_t p = 0; p < candidates.size(); ++p) {
    if (auto collected = collect_evidence(state, *candidates[p], sets[p]); !collected) {
      return platform::forward_error(collected);
    }
    // An id repeated at positions 0 and 2 leaves 2 in the map, so both candidates read sets[2]
    // below.
    evidence_by_id.insert_or_assign(candidates[p]->id, p);
  }
  // These point into sets, which was sized once and must not grow while they are in use.
  std::vector<const TextSet*> evidence(candidates.size());
  for (std::size_t p = 0; p < candidates.size(); ++p) evidence[p] = &sets[evidence_by_id.find(candidates[p]->id)->second];

  std::uint64_t tests = 0;
  auto flags = redundancy_flags(state, candidates, evidence, tests);
  if (!flags) return platform::forward_error(flags);
  std::vector<const CompiledNetRow*> scalar;
  if (!platform::try_reserve(scalar, std::max<std::size_t>(candidates.size(), 4))) {
    return std::unexpected(projection_allocation("scalar_local_nets", candidates.size()));
  }
  for (std::size_t p = 0; p < candidates.size(); ++p) {
    if (!(*flags)[p]) scalar.push_back(candidates[p]);
  }
  state.candidate_test_count = tests;
  // Drops the evidence once the flags are final; the pointers held in evidence are invalid from
  // here on and are not read again.
  sets.clear();
  // Redundant nets are gone, so what is left must have exactly one page; the front() calls below
  // and in the net row stage rest on it.
  for (const CompiledNetRow* net : scalar) {
    if (net->physical_document_ids.size() != 1) return std::unexpected(one_page_contract());
  }

  ProjectionSize capacity;
  // An endpoint can register two ids and an item one: 3 endpoints and 2 items give 8.
  for (const CompiledNetRow* net : scalar) capacity.add(net->endpoints.size()).add(net->endpoints.size()).add(net->items.size());
  auto index_size = capacity.result();
  if (!index_size) return platform::forward_error(index_size);
  {
    AggregateElementIndex index;
    if (!platform::try_allocating([&] {
      index.reserve(*index_size);
    })) {
      return std::unexpected(projection_allocation("aggregate_element_index", *index_size));
    }
    for (const CompiledNetRow* net : scalar) {
      const std::string& document = net->physical_document_ids.front();
      for (const auto& endpoint : net->endpoints) {
        const bool harness = endpoint.role == "harness_port";
        const std::string_view primary = element_key(endpoint.element_id, endpoint.object_id);
        if (auto r = register_aggregate_element(state, index, document, primary, net->id, harness); !r) {
          return platform::forward_error(r);
        }
        if (endpoint.object_id != primary) {
          if (auto r = register_aggregate_element(state, index, document, endpoint.object_id, net->id, harness); !r) {
            return platform::forward_error(r);
          }
        }
      }
      for (const auto& item : net->items) {
        if (auto r = register_aggregate_element(state, index, document, element_key(item.element_id, item.object_id),
                                                net->id, false);
            !r) {
          return platform::forward_error(r);
        }
      }
    }
    if (!platform::try_allocating([&] {
      aggregate_elements.reserve(aggregate_elements.size() + index.size());
      for (auto node = index.begin(); node != index.end();) {
        // An element becomes aggregate when a harness port names it or two different nets do;
        // otherwise it is left to its one net. The flag is read while the entry is still in the
        // index, and extraction then lets the key move over without a copy.
        const bool shared = node->second.harness_port || node->second.net_ids.size() >= 2;
        auto taken = index.extract(node++);
        if (shared) aggregate_elements.insert(std::move(taken.key()));
      }
    })) {
      return std::unexpected(projection_allocation("aggregate_element_result", index.size()));
    }
  }

  LocalNetPages pages;
  if (!platform::try_allocating([&] {
    pages.terminal_net_page_index.reserve(scalar.size());
  })) {
    return std::unexpected(projection_allocation("terminal_net_page_index", scalar.size()));
  }
  if (auto r = reserve_items(pages.terminal_net_page_order, scalar.size(), kGraphProjectionPhase, "terminal_net_page_order");
      !r) {
    return platform::forward_error(r);
  }
  if (auto r = terminal_stage.reserve_terminal_page_elements(scalar.size()); !r) return platform::forward_error(r);
  for (const CompiledNetRow* net : scalar) {
    const std::string& document = net->physical_document_ids.front();
    const auto found = state.physical_page_occurrences.find(document);
    if (found == state.physical_page_occurrences.end()) return std::unexpected(local_net_page_absent());
    // Read in place: the terminal rows add no page occurrence.
    for (const std::string& page : found->second) {
      auto positions =
          terminal_stage.project_net_page_terminal_occurrences(state, *net, document, page, aggregate_elements);
      if (!positions) return platform::forward_error(positions);
      auto key = try_copy_string_pair(net->id, page, "terminal_net_page_index");
      if (!key) return platform::forward_error(key);
      auto indexed = allocating_step(
          [&]() -> DesignResult<void> {
            auto slot = pages.terminal_net_page_index.find(TextPairView(net->id, page));
            if (slot == pages.terminal_net_page_index.end()) {
              if (auto room = reserve_one_more(pages.terminal_net_page_order, "terminal_net_page_order"); !room) {
                return platform::forward_error(room);
              }
              // The order list takes its copy before the key is moved into the map. It holds each
              // pair once, where it was first seen; a repeated pair replaces the positions and
              // keeps its place.
              pages.terminal_net_page_order.push_back(*key);
              pages.terminal_net_page_index.emplace(std::move(*key), std::move(*positions));
            } else {
              slot->second = std::move(*positions);
            }
            return {};
          },
          [&] { return projection_allocation("terminal_net_page_index", 1); });
      if (!indexed) return platform::forward_error(indexed);
    }
  }

  // Has to follow the loop above: the net rows read an index entry for each net and page, and fail
  // when one is absent.
  auto references = project_local_net_occurrences(state, scalar, pages.terminal_net_page_index, aggregate_elements);
  if (!references) return platform::forward_error(references);
  // The links are given the row positions in references, so they come last.
  if (auto linked = terminal_stage.project_local_net_drawing_links(state, scalar, aggregate_elements, *references);
      !linked) {
    return platform::forward_error(linked);
  }
  return pages;
}

}  // namespace norvex::design::compiled_graph::projection_parts
