#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "core/position_slots.hpp"
#include "core/sha256.hpp"
#include "core/uuid.hpp"
#include "design/errors.hpp"
#include "design/internal/budget.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::identity {

// Stable identities of the compiled schematic graph's rows: a UUID text taken from the digest
// of the canonical JSON of {design_scope, identity, namespace, object_type}, so that the same
// design gives the same identities on every run and machine. The 16 bytes are laid out as a
// version-7 UUID with a fixed time (2026-08-07), so every identity begins 019fd985-0000-7.

inline constexpr std::string_view kGraphNamespace = "sch.compiled_schematic_graph.a0";

// What an identity is for; each kind is counted on its own against its limit.
enum class StableIdentityKind : std::uint8_t {
  UnitDefinition,               // "sch.unit_definition", components
  PageDefinition,               // "sch.page_definition", physical_documents
  UnitOccurrence,               // "sch.unit_occurrence", components
  PageOccurrence,               // "sch.page_occurrence", physical_documents
  HierarchyOccurrence,          // "sch.hierarchy_occurrence", physical_sheet_symbols
  ComponentOccurrence,          // "sch.component_occurrence", components
  LocalNetOccurrence,           // "sch.local_net_occurrence", compiled_nets
  TerminalOccurrence,           // "sch.terminal_occurrence", terminals
  HierarchyTerminalBinding,     // "sch.hierarchy_terminal_binding", total_cross_references
  GraphicalArtifactLink,        // "sch.graphical_artifact_link", graphical_artifact_links
};
inline constexpr std::size_t kStableIdentityKinds = 10;

// The identities of one compile. Each identity text is handed out once; two identity objects
// whose digests meet are told apart from one object allocated twice by the texts kept.
class StableIdentityRegistry {
 public:
  // `design_scope`: the design scope object of the compile (its creator makes sure it is a
  // non-empty object). Validates the limits.
  static DesignResult<StableIdentityRegistry> create(core::JsonValue design_scope, const project::DesignLimits& limits);

  // The identity of a row, as its 16 bytes: its text is the lower-case hyphenated form, which
  // the caller writes where it keeps it. The length of its canonical identity text is added to
  // the caller's running total of generated text (held to that total's ceiling, the errors
  // naming this stage). Nothing changes in the registry or the total when it fails.
  DesignResult<core::Uuid> allocate(StableIdentityKind kind, std::string_view object_type,
                                     const core::JsonValue& identity, RunningCount& generated_text);

  // The same allocation, with the same checks in the same order, for an identity object whose
  // canonical text the caller wrote: `identity_text` is that text, `depth` the depth of its
  // deepest value (the object itself standing at 1). Equal to `allocate` on the value only when
  // the text is the value's canonical text.
  DesignResult<core::Uuid> allocate_written(StableIdentityKind kind, std::string_view object_type,
                                             std::string_view identity_text, std::uint64_t depth,
                                             RunningCount& generated_text);

  std::uint64_t count(StableIdentityKind kind) const { return counts_[static_cast<std::size_t>(kind)]; }

 private:
  StableIdentityRegistry(core::JsonValue design_scope, const project::DesignLimits& limits)
      : design_scope_(std::move(design_scope)), limits_(limits) {}

  DesignResult<void> prepare_prefix();
  // The position in closings_ of the text after the identity object,
  // {,"namespace":...,"object_type":...} and its closing brace, for this (trimmed) object type.
  DesignResult<std::size_t> closing_text(std::string_view type);
  // Both allocations: `measure` adds the identity's length to a counter, and
  // `write(length, width)` gives the identity's text, of that length (`width` being the whole
  // text's, which a refused room names).
  template <class Measure, class Write>
  DesignResult<core::Uuid> allocate_text(StableIdentityKind kind, std::string_view object_type,
                                          RunningCount& generated_text, Measure&& measure, Write&& write);

  // The whole digest of an identity handed out, its identity taken from it when wanted: two
  // texts with one digest are the same text, so the digest tells a second allocation of one
  // object from two objects whose identities meet without keeping the texts.
  const core::Sha256Digest& allocated_digest(std::size_t position) const {
    return allocated_[position / kAllocatedBlock][position % kAllocatedBlock];
  }

  core::JsonValue design_scope_;
  project::DesignLimits limits_;
  std::array<std::uint64_t, kStableIdentityKinds> counts_{};
  // Every text begins with the same bytes up to the identity object: they are rendered and
  // digested once, and each allocation writes and digests only what follows them.
  std::optional<std::string> prefix_;
  std::optional<core::Sha256> prefix_digest_;
  // And every text of one object type ends with the same bytes: written once per type, for the
  // handful of types a compile uses. Each entry is (object type, its closing text).
  std::vector<std::pair<std::string, std::string>> closings_;
  // The rows of one kind share one object type: for each kind, the position in closings_ plus
  // one of the type its last allocation used (0: none yet). A type given as that entry's text is
  // already trimmed and checked, and its closing text is found without a search.
  std::array<std::size_t, kStableIdentityKinds> kind_closings_{};
  // The digests handed out, in allocation order, in blocks of one fixed size: the list grows a
  // block at a time, so it never holds a doubled copy of itself nor more than a block of room.
  static constexpr std::size_t kAllocatedBlock = 2048;
  std::vector<std::vector<core::Sha256Digest>> allocated_;
  core::PositionSlots allocated_slots_;  // uuid -> position in allocation order
  // Leaves digest_ holding the digest of the prefix, the identity text and the closing text.
  void digest_identity(std::size_t slot, std::string_view identity_text, std::string_view closing);

  std::string scratch_;                  // an identity text written from its value, its room kept from one to the next
  // The end of an identity text and its closing text joined, so that the digest takes them as
  // one piece: its whole blocks in one run, where two pieces would break the run at the first's
  // end. Its room is kept from one identity to the next.
  std::string tail_;
  void digest_tail(std::string_view text, std::string_view closing);
  core::Sha256 digest_;                  // the digest being taken, its state kept from one to the next
  // The texts of one kind mostly begin alike (the same member names, the same owner in turn),
  // or in one of a few ways (the first byte of the text that follows those members): for each
  // kind, the bytes that complete the prefix's last block in its last few texts that began
  // otherwise, and the digest state after them, so that a text beginning with the same bytes
  // starts from that state and the block is digested once for all of them. A text beginning
  // unlike all of them takes the place of the one kept longest.
  static constexpr std::size_t kDigestBlockBytes = 64;
  static constexpr std::size_t kLeadsPerKind = 4;
  struct DigestLead {
    std::string text;
    std::optional<core::Sha256> state;
  };
  struct KindLeads {
    std::array<DigestLead, kLeadsPerKind> leads;
    std::size_t next = 0;  // the lead replaced next
  };
  std::array<KindLeads, kStableIdentityKinds> leads_;
};

// The allocation as the projection names it.
inline DesignResult<core::Uuid> allocate_stable_identity(StableIdentityRegistry& registry, StableIdentityKind kind,
                                                          std::string_view object_type,
                                                          const core::JsonValue& identity,
                                                          RunningCount& generated_text) {
  return registry.allocate(kind, object_type, identity, generated_text);
}

// The identity's 16 bytes from the digest of its canonical text.
core::Uuid stable_identity_from_digest(const core::Sha256Digest& digest);

}  // namespace norvex::design::internal::identity
