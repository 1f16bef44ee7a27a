#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/position_slots.hpp"
#include "design/internal/compiled_graph/projection_parts/local_net_rows.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_state.hpp"
#include "design/errors.hpp"
#include "design/model.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {

// Whether two or more nets touch one drawing element of a page (the first net and whether
// another was met), and whether a harness port stands there.
struct AggregateElementEntry {
  std::string_view physical_document_id;
  std::string_view element_id;
  std::string_view first_net_id;
  bool other_net = false;
  bool harness_port = false;
};
// One entry per (physical document, element), views of the texts of the compiled design's nets,
// in the order first met; found through a table of their positions, so an entry costs no node.
struct AggregateElementIndex {
  std::vector<AggregateElementEntry> entries;
  core::PositionSlots positions;
};

// Records that `net_id` touches the element (document, element) of a page. Both texts are
// charged as generated text, each time, as the copies the index once took of them were; the
// index reads them in place, so they must outlive it. An empty element id records nothing.
// `document_hash` is hash_bytes of the document id, and `element` holds the element id's, which a
// caller registering the many elements of one page, and reading their hashes again, works out once.
DesignResult<void> register_aggregate_element(GraphProjectionState& state, AggregateElementIndex& index,
                                              std::string_view physical_document_id, std::uint64_t document_hash,
                                              const HashedText& element, std::string_view net_id,
                                              bool harness_port);

// The drawn members of every scalar local net, net after net, each net's endpoints then its
// items in their order: for each member that something is drawn for, the element it stands on
// and the drawn element that stands for it (endpoint_drawing_owner, item_drawing_element_id),
// views of the net's texts with their hashes. The walk that registers the nets' elements reads
// and hashes the same texts and lists them: the drawing links, made once every terminal and local
// net row is, read this list instead of the member rows and texts again. A member whose element
// is its owner, as most are, holds one text.
class LocalNetDrawings {
 public:
  // Room for `members` members of `nets` nets; false when memory is refused.
  bool try_reserve(std::size_t nets, std::size_t members);
  // Adds a member to the net being listed, unless its owner is empty; room for it was reserved,
  // except for an element that is not its owner's text.
  bool try_add(const HashedText& element, const HashedText& owner) {
    if (owner.text.empty()) return true;
    const bool element_apart = element.text.data() != owner.text.data() || element.text.size() != owner.text.size();
    if (element_apart || owner.text.size() > UINT32_MAX) return try_add_apart(element, owner, element_apart);
    members_.push_back({owner.text.data(), owner.hash, static_cast<std::uint32_t>(owner.text.size()), 0});
    return true;
  }
  // Ends the net being listed; room for it was reserved.
  void end_net();

  // visit(element, owner) for each member of the net at `net` in the listing order, until one
  // fails.
  template <class Visit>
  DesignResult<void> for_each_of_net(std::size_t net, Visit&& visit) const {
    std::size_t member = net == 0 ? 0 : net_ends_[net - 1].members;
    std::size_t apart = net == 0 ? 0 : net_ends_[net - 1].apart;
    for (; member < net_ends_[net].members; ++member) {
      const Member& m = members_[member];
      const HashedText owner = (m.apart & kOwnerApart) != 0 ? apart_[apart++] : HashedText(m.owner_text(), m.owner_hash);
      const HashedText element = (m.apart & kElementApart) != 0 ? apart_[apart++] : owner;
      if (auto r = visit(element, owner); !r) return r;
    }
    return {};
  }

 private:
  static constexpr std::uint32_t kOwnerApart = 1;    // the owner's text is too long to be held here
  static constexpr std::uint32_t kElementApart = 2;  // the element is not the owner's text
  struct Member {
    const char* owner = nullptr;
    std::uint64_t owner_hash = 0;
    std::uint32_t owner_size = 0;
    std::uint32_t apart = 0;  // which of the texts are held in `apart_`, in the order owner, element
    std::string_view owner_text() const { return {owner, owner_size}; }
  };
  struct NetEnd {
    std::size_t members;
    std::size_t apart;
  };
  bool try_add_apart(const HashedText& element, const HashedText& owner, bool element_apart);

  std::vector<Member> members_;
  std::vector<HashedText> apart_;
  std::vector<NetEnd> net_ends_;
};

// What of a scalar local net takes a terminal row on each of its pages: its terminals and its
// endpoints of a port-like role.
struct NetTerminalCounts {
  std::size_t terminals = 0;
  std::size_t port_like_endpoints = 0;
};

// The terminal stage the local nets hand their pages to: it appends each net's terminal
// occurrences on one page occurrence and links the nets' drawings once the rows exist. It owns
// the index of terminal page elements that both of its steps share.
class LocalNetTerminalStage {
 public:
  virtual ~LocalNetTerminalStage() = default;
  // Room, before the first page is walked, for what the walk of these nets adds: the terminal
  // page element index, the terminal rows and the links of their pins. `counts` holds each
  // net's counts, taken by the walk that read its members.
  virtual DesignResult<void> reserve_terminal_rows(
      GraphProjectionState& state, std::span<const compiled_design::CompiledNetRow* const> scalar_local_nets,
      std::span<const NetTerminalCounts> counts) = 0;
  // The positions of the terminal occurrence rows appended for `net` on the page occurrence.
  virtual DesignResult<std::vector<std::uint64_t>> project_net_page_terminal_occurrences(
      GraphProjectionState& state, const compiled_design::CompiledNetRow& net, std::string_view physical_document_id,
      std::string_view page_occurrence_id, const TextPairSet& aggregate_elements) = 0;
  // `places` holds where each scalar local net stands and `drawings` its drawn members, net by
  // net; the stage gives their room back once it has read them, before the links are made.
  virtual DesignResult<void> project_local_net_drawing_links(
      GraphProjectionState& state, std::vector<LocalNetPlace> places, const TextPairSet& aggregate_elements, const LocalNetReferenceIndex& local_net_reference_index,
      LocalNetDrawings drawings) = 0;
};

// Every (net, page occurrence) of the scalar local nets, in the order first met, with the
// positions of its terminal occurrences.
struct LocalNetPages {
  std::vector<TextPairView> terminal_net_page_order;  // keyed as the index
  TerminalNetPageIndex terminal_net_page_index;
};

// The physical-local nets of the design become the local nets of the graph. A net whose
// terminals, endpoints and drawing elements another net of the same pages covers as well (all
// of them and more, or the same and earlier) is redundant and left out; what is compared is
// bounded by the candidate-test ceiling before the comparisons are made. The survivors' pages
// get their terminal occurrences, local net occurrences and drawing links.
DesignResult<LocalNetPages> project_local_nets(GraphProjectionState& state, const compiled_design::CompiledDesign& design,
                                               LocalNetTerminalStage& terminal_stage);

// The Invariant of a scalar local net whose page has no page occurrences.
DesignError local_net_page_absent();

}  // namespace norvex::design::internal::compiled_graph::projection_parts
