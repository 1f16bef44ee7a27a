#pragma once

// The front door of the parts of the compiled design model that the stages building it hold
// before the model exists, for them and for the model (model.hpp, which includes it): the shared
// texts its rows hold, what a physical document and a placed sheet symbol are in the physical
// hierarchy and in the compiled design alike, and a component's parameter, owned or borrowed.
// Types only, defined here; it includes nothing of design, so a stage that needs only these does
// not parse the whole model.
//
// Takes: nothing. Gives: `SharedText`, `SharedTextTable`, `PhysicalDocumentCommon`,
// `PhysicalSheetSymbolCommon`, `CompiledPhysicalSheetSymbolRow`, `ComponentParameter`,
// `ParameterPair`, in `compiled_design`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/shared_text.hpp"

// The compiled design's rows hold their repeated texts as the compiler's shared texts.

namespace norvex::design::internal::compiled_design {

using core::SharedText;
using core::SharedTextTable;

}  // namespace norvex::design::internal::compiled_design

namespace norvex::design::internal::compiled_design {

// What a physical document and a sheet symbol placed in one are in the physical hierarchy and in
// the compiled design alike: each stage's row holds these members once and adds its own (a
// placed sheet symbol is one record in both). The compiled design's rows take them over from the
// hierarchy's, member by member and charged.

struct PhysicalDocumentCommon {
  std::string id;
  std::string logical_document_id;
  std::string source_path;
  std::string file_name;
  std::int64_t channel_index = 0;
  std::optional<std::string> channel_prefix;
  std::optional<std::string> channel_alpha;
  std::optional<std::string> parent_id;
  std::optional<std::string> parent_sheet_symbol_id;
  std::vector<std::string> child_ids;
  std::vector<std::string> component_ids;
  std::optional<std::string> sheet_number;
  std::optional<std::string> document_number;
  bool operator==(const PhysicalDocumentCommon&) const = default;
};

struct PhysicalSheetSymbolCommon {
  std::string id;
  std::string logical_sheet_symbol_id;
  std::string owner_logical_document_id;
  std::string owner_physical_document_id;
  std::string source_object_id;
  std::string logical_designator;
  std::string physical_designator;
  std::string sheet_symbol_file_name;
  std::string child_physical_document_id;
  std::string child_physical_instance_path;
  std::string child_physical_instance_unique_id;
  std::int64_t child_channel_index = 0;
  bool operator==(const PhysicalSheetSymbolCommon&) const = default;
};

// One parameter of a component; a name may occur more than once in a component's list. The
// component rows of a compile hold their lists in this form, so that the compiled design's row
// takes a list over whole.
struct ComponentParameter {
  std::string name;
  std::string value;
  bool operator==(const ComponentParameter&) const = default;
};

// A parameter's name and value, borrowed from the component row.
struct ParameterPair {
  std::string_view name;
  std::string_view value;
  bool operator==(const ParameterPair&) const = default;
};

// A sheet symbol placed in a physical document, one record from the physical hierarchy that
// builds it to the compiled design that publishes it: the compiled design's copy keeps every
// member, so the hierarchy holds the child texts and the count in their published forms.
struct CompiledPhysicalSheetSymbolRow : PhysicalSheetSymbolCommon {
  std::optional<std::string> child_logical_document_id;  // absent when the child has none
  std::optional<std::string> child_source_path;          // absent when empty
  std::int64_t entry_count = 0;
  bool operator==(const CompiledPhysicalSheetSymbolRow&) const = default;
};

}  // namespace norvex::design::internal::compiled_design
