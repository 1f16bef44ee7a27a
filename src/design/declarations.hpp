#pragma once

// The front door of design's names alone, for the headers above design that hold a prepared
// design, a compilation, a compiler, a compiled view's query indexes, a structural graph or the
// contract limits only by reference or pointer and need not see their rows. A source that uses
// them includes the door that gives them (prepared.hpp, compilation.hpp, compile.hpp, views.hpp,
// budgets.hpp).

namespace norvex::design::assembly_parts {
class Compiler;
}  // namespace norvex::design::assembly_parts

namespace norvex::design::compilation {
struct ValidatedCompilation;
}  // namespace norvex::design::compilation

namespace norvex::design::compiled_graph {
struct StructuralGraphC0;
}  // namespace norvex::design::compiled_graph

namespace norvex::design::compiled_view {
class QueryIndexes;
}  // namespace norvex::design::compiled_view

namespace norvex::design::prepared_design {
struct PreparedDesign;
}  // namespace norvex::design::prepared_design

namespace norvex::design::project {
struct ContractLimits;
}  // namespace norvex::design::project

namespace norvex::design {

using assembly_parts::Compiler;
using compilation::ValidatedCompilation;
using compiled_graph::StructuralGraphC0;
using compiled_view::QueryIndexes;
using prepared_design::PreparedDesign;
using project::ContractLimits;

}  // namespace norvex::design
