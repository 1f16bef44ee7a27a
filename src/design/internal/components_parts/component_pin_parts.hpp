#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/internal/sheet_inputs/sources/sheet_input.hpp"
#include "design/internal/components_parts/component_pin_part.hpp"
#include "design/internal/components_parts/component_signal_index.hpp"
#include "design/errors.hpp"
#include "design/internal/local_scalar/sources.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/budgets.hpp"

namespace norvex::design::internal::components_parts {

// What one placed part of a component holds in one physical document: the part's pins that are
// placed there and not hidden by a compile mask, each with its signals, owner net and room, and
// the pins of the part's symbol. Pin signal texts are charged to the caller's retained-bytes
// counter, shared by every part of one component.

// The pins of every part of every document, as positions in the document's pin list in stored
// order, so that a part finds its pins without a walk over all the pins of its document.
class ComponentPinIndex {
 public:
  // AllocationFailed {"compiler_assembly", "component_pin_index", count} when the positions of
  // a document cannot be held. Pins of a part the document does not have are in no list.
  static DesignResult<ComponentPinIndex> build(const std::vector<assembly_parts::sources::SheetInput>& sheet_inputs);

  // The pins of part `part` of document `document`; none for a document or part the index
  // does not know.
  std::span<const std::uint64_t> pins_of(std::uint64_t document, std::uint64_t part) const;
  // The number of pins the index took from a document's list.
  std::uint64_t document_pin_count(std::uint64_t document) const;
  std::uint64_t document_count() const { return documents_.size(); }

 private:
  struct Document {
    std::vector<std::uint64_t> starts;  // per part, then one past the last
    std::vector<std::uint64_t> positions;
    std::uint64_t pin_count = 0;
  };
  std::vector<Document> documents_;
};

struct ComponentPinPartSources {
  const std::vector<assembly_parts::sources::SheetInput>& sheet_inputs;
  const std::vector<logical_hierarchy::LogicalDocument>& logical_documents;
  const ComponentSignalIndexes& signals;
  const project::DesignLimits& limits;
  // Built from the same sheet inputs.
  const ComponentPinIndex& pins;
};

DesignResult<ComponentPinPart> build_component_pin_parts(const ComponentPartOccurrence& occurrence,
                                                         const ComponentPinPartSources& sources,
                                                         std::uint64_t& retained_bytes);

// One pin of a part's symbol, viewed: uid and name charged as pin signals; the owner part id and
// the connection point must fit Int32.
DesignResult<ComponentRawPin> read_raw_pin_fields(const local_scalar::RawPin& raw, std::uint64_t& retained_bytes,
                                                 std::uint64_t per_text_limit, std::uint64_t total_limit);

// The charges and checks of `read_raw_pin_fields` alone, for a caller that reads the pin in
// place: the same refusals in the same order, the same bytes added to `retained_bytes`.
DesignResult<void> charge_raw_pin_fields(const local_scalar::RawPin& raw, std::uint64_t& retained_bytes,
                                         std::uint64_t per_text_limit, std::uint64_t total_limit);

// A pin-signal text charged to `retained_bytes` (nothing for an empty one): LimitExceeded
// {"compiler_assembly", "component_pin_signal_bytes"} above the per-text limit, then
// ArithmeticOverflow or LimitExceeded {"compiler_assembly", "component_pin_signal_retained_bytes"}
// for the total.
DesignResult<void> charge_pin_signal(std::string_view text, std::uint64_t& retained_bytes, std::uint64_t per_text_limit,
                                     std::uint64_t total_limit);
// The same charge and a copy of the text.
DesignResult<std::string> copy_pin_signal_name(std::string_view text, std::uint64_t& retained_bytes,
                                               std::uint64_t per_text_limit, std::uint64_t total_limit);

}  // namespace norvex::design::internal::components_parts
