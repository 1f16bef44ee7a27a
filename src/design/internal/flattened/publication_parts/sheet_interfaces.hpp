#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "design/internal/flattened/publication_parts/publication_records.hpp"

namespace norvex::design::internal::flattened {

// A plain sheet entry of a physical sheet symbol, to be published as an interface of the child
// sheet unless a published net already shows it.
struct SheetInterfaceCandidate {
  std::string owner_physical_document_id;
  std::string child_physical_document_id;
  std::string source_object_id;
  std::string entry_name;
  std::string base_name;       // the inner name of REPEAT(name), else the entry's name
  std::string interface_name;  // the name it is published under
  bool repeat = false;
};

// One candidate per plain, named entry of every physical sheet symbol, in symbol order: a
// REPEAT(name) entry is named by its channel indexes (DATA3, DATA[1..4]); another is named
// after the net its sheet entry, the same-named sheet entry or the child port lies on, or
// keeps its own name.
DesignResult<std::vector<SheetInterfaceCandidate>> collect_sheet_interface_candidates(
    std::span<const CompiledNet> physical_nets, std::span<const physical_hierarchy::PhysicalSheetSymbol> symbols,
    std::span<const SheetInterfaceEntry> entries, PublicationBudget& budget);

// Appends one interface net per candidate whose entry, child port (plain entries) or bus range
// name no published net shows yet.
DesignResult<void> publish_sheet_interfaces(std::vector<CompiledNet>& published,
                                            std::vector<SheetInterfaceCandidate> candidates,
                                            PublicationBudget& budget);

// The rest of `text` after `prefix`, characters compared by their simple upper case; none when
// the text does not begin so.
std::optional<std::string_view> strip_prefix_ignore_case(std::string_view text, std::string_view prefix);

}  // namespace norvex::design::internal::flattened
