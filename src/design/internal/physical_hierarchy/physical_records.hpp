#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/special_members.hpp"
#include "design/internal/budget.hpp"
#include "design/model_parts.hpp"

// The project's options and the annotation file's sheet numbers, which the hierarchy's stages
// take by reference.
namespace norvex::design::internal::project {
struct ProjectOptions;
}
namespace norvex::design::internal::annotation {
struct AnnotationSheetNumberRecord;
}

namespace norvex::design::internal::physical_hierarchy {

// The records of the physical hierarchy: every logical document multiplied out into one
// physical instance per way of reaching it from the top through sheet symbols and channel
// members. Indices address the lists of the logical hierarchy and of this stage.

inline constexpr std::string_view kPhysicalPhase = "physical_hierarchy";
// The resource named when the count of physical occurrences overflows.
inline constexpr std::string_view kOccurrencesResource = "physical_occurrences";

// One instantiation of a child document by one plain sheet symbol, or by one member of a
// repeated one, inside one parent document.
struct HierarchyEntry {
  std::string physical_instance_name;  // the designator, or the repeat prefix and member number
  std::uint64_t parent_document = 0;
  std::uint64_t child_document = 0;
  std::uint64_t sheet_symbol = 0;
  std::int64_t channel_ordinal = -1;  // 0, 1, 2 ... for repeat members; -1 for a plain symbol
  std::int64_t channel_value = -1;    // the member's number; -1 for a plain symbol
  bool operator==(const HierarchyEntry&) const = default;
};

// One step of a path: the instantiation of the level's child document by one entry.
struct PathLevel {
  std::string sort_name;  // the entry's instance name followed by the local index
  std::uint64_t entry = 0;
  std::uint64_t local_index = 0;
  std::uint64_t ordinal = 0;
  std::uint64_t differentiator = 0;
  std::int64_t channel_value = -1;
  std::int64_t channel_ordinal = -1;
  bool operator==(const PathLevel&) const = default;
};

// One physical instance of a document: its levels from the top down. No levels: a top-level
// instance.
using HierarchyPath = std::vector<PathLevel>;

// The room texts of one physical instance. The first seven are the values of the channel
// designator placeholders; the last two are what the physical document publishes.
struct RoomDetails {
  std::string room_name;
  std::string channel_prefix;
  std::string channel_index;
  std::string channel_alpha;
  std::string sheet_designator;
  std::string sheet_number;
  std::string document_number;
  std::string physical_document_number;  // empty: absent
  std::optional<std::string> physical_sheet_number;
  bool operator==(const RoomDetails&) const = default;
};

// The path from the selected top document down to one physical document, as entry indices.
struct PhysicalOccurrence {
  std::vector<std::uint64_t> entry_path;
  std::uint64_t document = 0;
  std::uint64_t path_position = 0;
};

// One physical occurrence in tree order: the row of its parent and the entry that places it.
struct PhysicalOccurrenceRow {
  std::optional<std::uint64_t> parent;
  std::optional<std::uint64_t> entry;
  std::uint64_t logical_document = 0;
  std::uint64_t path_index = 0;
  std::uint64_t ordinal = 0;
  bool operator==(const PhysicalOccurrenceRow&) const = default;
};

// The stage's account of the texts it generates, which goes on from the bytes the logical
// hierarchy generated: the total ceiling and the bytes charged.
inline RunningCount generated_text_total(std::uint64_t limit, std::uint64_t used = 0) {
  return {.rule = {.phase = kPhysicalPhase,
                   .resource = "total_generated_string_bytes",
                   .overflow_resource = "total_generated_string_bytes",
                   .limit = limit},
          .used = used};
}

// Errors shared by the physical hierarchy stages.
inline constexpr std::string_view kCheckedCount = "checked_count";
inline DesignError count_overflow(std::string_view resource) {
  return arithmetic_overflow(kPhysicalPhase, resource, kCheckedCount);
}
inline DesignError physical_invariant(std::string reason) {
  return invariant_failed(kPhysicalPhase, std::move(reason));
}
inline constexpr std::string_view kMissingSymbolReason = "physical entry references a missing logical sheet symbol";
inline constexpr std::string_view kPathEndReason = "physical occurrence path does not end at its logical document";

// One physical document, as the compiled design publishes it: the members its row there has too,
// and these.
struct PhysicalDocument : compiled_design::PhysicalDocumentCommon {
  std::optional<std::int64_t> channel_value;
  std::string instance_path;
  std::string instance_unique_id;
  std::string room_name_source;
  std::string room_name;
  std::uint64_t ordinal = 0;
  bool operator==(const PhysicalDocument&) const = default;
};

// One sheet symbol as placed in one physical document: the compiled design's row itself.
using PhysicalSheetSymbol = compiled_design::CompiledPhysicalSheetSymbolRow;
// The child's logical document id, empty when it has none.
inline std::string_view child_logical_id(const PhysicalSheetSymbol& symbol) {
  return symbol.child_logical_document_id ? std::string_view(*symbol.child_logical_document_id) : std::string_view();
}

// The published rows and the generated-string total after them.
struct PhysicalRows {
  std::vector<PhysicalDocument> documents;
  std::vector<PhysicalSheetSymbol> sheet_symbols;
  std::uint64_t generated_string_total = 0;
};

// The whole physical hierarchy of a compile.
struct PhysicalHierarchy {
  std::vector<HierarchyEntry> entries;
  std::vector<std::vector<HierarchyPath>> document_paths;  // per logical document
  std::vector<std::vector<RoomDetails>> document_rooms;    // per logical document, per path
  std::vector<PhysicalOccurrenceRow> occurrences;
  PhysicalRows rows;

  // Defined once in channels.cpp: the hierarchy is destroyed, copied and moved in many sources.
  PhysicalHierarchy() = default;
  NORVEX_DECLARE_COPY_MOVE(PhysicalHierarchy);
};

}  // namespace norvex::design::internal::physical_hierarchy
