#pragma once

// The front door of design's names alone, for the headers above design that hold a prepared
// design, a compilation, a compiler, a compiled view's query indexes, a structural graph or the
// contract limits only by reference or pointer and need not see their rows. A source that uses
// them includes the door that gives them (prepared.hpp, compilation.hpp, compile.hpp, views.hpp,
// budgets.hpp).

namespace norvex::design::internal::assembly_parts {
class Compiler;
}  // namespace norvex::design::internal::assembly_parts

namespace norvex::design::internal::compilation {
struct ValidatedCompilation;
}  // namespace norvex::design::internal::compilation

namespace norvex::design::internal::compiled_graph {
struct StructuralGraphC0;
}  // namespace norvex::design::internal::compiled_graph

namespace norvex::design::internal::compiled_view {
class QueryIndexes;
}  // namespace norvex::design::internal::compiled_view

namespace norvex::design::internal::prepared_design {
struct PreparedDesign;
}  // namespace norvex::design::internal::prepared_design

namespace norvex::design::internal::project {
struct ContractLimits;
}  // namespace norvex::design::internal::project

namespace norvex::design {

using internal::assembly_parts::Compiler;
using internal::compilation::ValidatedCompilation;
using internal::compiled_graph::StructuralGraphC0;
using internal::compiled_view::QueryIndexes;
using internal::prepared_design::PreparedDesign;
using internal::project::ContractLimits;

}  // namespace norvex::design
