#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "design/internal/assembly_parts/local_compile/completed_local_nets.hpp"
#include "design/internal/assembly_parts/local_compile/link_context.hpp"
#include "design/internal/sheet_inputs/rows/multipart_parts.hpp"
#include "design/internal/sheet_inputs/sources/sheet_input.hpp"
#include "design/errors.hpp"
#include "design/internal/logical_hierarchy/logical_records.hpp"
#include "design/budgets.hpp"
#include "design/project_file.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {
struct InterSheetAggregateModel;
}

namespace norvex::design::internal::assembly_parts::local_compile {

// The local compile: every document's scalar nets, the nets its buses and harnesses add, one
// net per top-level port no net carries and the isolated power nets, each document completed
// before the next begins.

struct LocalCompileInput {
  const logical_hierarchy::LogicalHierarchy& hierarchy;
  const std::vector<sources::SheetInput>& sheet_inputs;
  const rows::MultipartDesignators& multipart;
  const project::ProjectOptions& options;
  const project::DesignLimits& limits;
  // The project's aggregate model, when the compile has one.
  const inter_sheet_aggregate::builder_parts::InterSheetAggregateModel* model = nullptr;
  // Whether each document's connectivity keeps its local nets once they are adapted: a caller
  // that reads only the adapted nets lets them go document by document, so that they never all
  // stand beside the adapted nets.
  bool keep_document_nets = true;
};

DesignResult<LocalCompileResult> compile_local_nets(const LocalCompileInput& input);

// The room the compiled nets' list grows to when the next document's nets do not fit: what the
// documents done so far, this one included, promise for all of them, kept to at least half as
// much again as is needed and at most what doubling would take; with the last document, what is
// needed. The list is made tight at the end, which moves every net once more unless it is tight
// already: a design of like documents then ends at its length exactly. `needed` when that
// already fits.
std::uint64_t projected_net_room(std::uint64_t needed, std::uint64_t capacity, std::uint64_t documents_done,
                                 std::uint64_t documents);

// Places each net label item of the nets at the first point of the aggregate item it came from,
// found by its source occurrence, else by the earlier of its element and object identities.
DesignResult<void> attach_net_label_locations(std::vector<rows::LogicalLocalNet>& nets,
                                              const std::vector<local_aggregate::AggregateItem>& items);

}  // namespace norvex::design::internal::assembly_parts::local_compile
