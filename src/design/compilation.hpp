#pragma once

// The front door of a compilation: the compiled view of one Design definition that the compile
// command realizes, as the libraries above design hold, check and write it, and the documents it
// is made of, for the stages inside design that build or admit them. The types are defined and
// the functions declared here, and this door includes nothing of design's stages but the limits
// and errors it names.
//
// Takes: a compilation the compile made (compile.hpp) or its document read back. Gives:
// - the structural graph (`StructuralGraphC0`), checked and indexed (`IndexedStructuralGraph`) by
//   its one gate (`render_structural_graph_c0_json`);
// - the compiled view (`CompiledViewC0`, `read_compiled_view_c0`) and its admitted form
//   (`ValidatedCompiledView`), which the queries (views.hpp) read;
// - the `ValidatedCompilation`, with its `CompilationC0` document and the sources it retains;
// - its validation (`validate_compilation`), its written output and the check of a written copy
//   against it (`render_compilation_c0_output`, `check_written_compilation_output`), and the
//   findings it tells (`compilation_findings`, `missing_board_warnings`);
// - the compilation as a later stage sees it under narrower limits (`NarrowedCompilation`,
//   `clone_validated_compilation`, `min_contract_limits`).
// A holder that only keeps or reads a compilation includes this door; one that makes it, the
// compile's.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/seeded_hash.hpp"
#include "design/budgets.hpp"
#include "design/errors.hpp"
#include "design/findings.hpp"
#include "design/internal/id_index.hpp"
#include "design/json_rows.hpp"
#include "platform/memory.hpp"

// The structural graph: definitions with their instances, terminals and nets, a net's members
// being terminals of its definition or nets of child definitions reached through composite
// instances. Every structural graph of the program passes through one gate before it is used:
// it is written as "norvex_tembly.structural_graph.c0" under the input byte ceiling, read back
// strictly, checked (sizes, identities, ownership, recursion, depth, expanded size, membership)
// and handed back indexed. The text itself is never kept.

namespace norvex::design::internal::compiled_graph {

inline constexpr std::string_view kStructuralGraphSchema = "norvex_tembly.structural_graph.c0";

struct StructuralDefinition {
  std::string id;
  std::vector<json_output::StructuralInstance> instances;
  std::vector<json_output::StructuralTerminal> terminals;
  std::vector<json_output::StructuralNet> nets;
  bool operator==(const StructuralDefinition&) const = default;
};

struct StructuralGraphC0 {
  std::string root_definition_ref;
  std::vector<StructuralDefinition> definitions;
  std::vector<std::string> gaps;
  bool operator==(const StructuralGraphC0&) const = default;
};

// First positions of a definition's instances, terminals and nets by id.
struct StructuralDefinitionIndex {
  FirstIdIndex instances;
  FirstIdIndex terminals;
  FirstIdIndex nets;
};

// A checked graph with its definition index (ids in byte order to positions) and, per
// definition, the first position of each instance, terminal and net id.
class IndexedStructuralGraph {
 public:
  IndexedStructuralGraph() = default;
  IndexedStructuralGraph(const IndexedStructuralGraph&) = delete;
  IndexedStructuralGraph& operator=(const IndexedStructuralGraph&) = delete;
  IndexedStructuralGraph(IndexedStructuralGraph&&) = default;
  IndexedStructuralGraph& operator=(IndexedStructuralGraph&&) = default;

  const StructuralGraphC0& graph() const { return graph_; }
  const std::map<std::string, std::size_t, std::less<>>& definition_index() const { return definition_index_; }
  const StructuralDefinitionIndex& rows_of(std::size_t definition) const { return rows_[definition]; }

  // The graph and index copied whole.
  IndexedStructuralGraph clone() const;

  // The gaps let go. No check reads a gap and no index holds one, and the text without them
  // only loses strings of one array, so the graph passes the gate under any limits it passed.
  void drop_gaps() { platform::release_room(graph_.gaps); }

 private:
  friend compile_errors::GraphContractResult<IndexedStructuralGraph> check_structural_graph_c0(
      StructuralGraphC0 graph, const project::ContractLimits& limits);
  void build_row_indexes();

  StructuralGraphC0 graph_;
  std::map<std::string, std::size_t, std::less<>> definition_index_;
  std::vector<StructuralDefinitionIndex> rows_;
};

// The gate: limits checked, the c0 text written under max_input_bytes ("input_too_large"),
// re-read with the strict reader, then the structural checks.
compile_errors::GraphContractResult<IndexedStructuralGraph> render_structural_graph_c0_json(
    StructuralGraphC0 graph, const project::ContractLimits& limits);

}  // namespace norvex::design::internal::compiled_graph

// The compiled view: the structural picture of a compiled design or system that the review and
// rename commands query (definitions with instances, terminals, nets and the source behind
// them, and the view's issues), with its c0 form "norvex_tembly.compiled_view.c0". The form is
// rendered (internal/compiled_view/view_document/compiled_view_c0_writer.hpp) only to prove that
// a view fits its limits, and read when a review names a view file.

namespace norvex::design::internal::compilation {

inline constexpr std::string_view kCompiledViewC0Schema = "norvex_tembly.compiled_view.c0";

struct CompiledViewC0 {
  std::string root_definition_ref;
  std::vector<json_output::CompiledDefinition> definitions;
  std::vector<json_output::QueryIssue> issues;
  bool operator==(const CompiledViewC0&) const = default;
};

// One view read from its c0 text: the four members required once each in any order (others
// skipped whole), or the four values in an array in member order; only white space after it. A
// failure is the reader's message, with its line and column when known, as a Relationship
// error.
compile_errors::GraphContractResult<CompiledViewC0> read_compiled_view_c0(std::string_view text);

}  // namespace norvex::design::internal::compilation

namespace norvex::design::internal::compilation {

// Where a definition's nets touch its terminals and instances, so that a source target is
// answered without walking every net: the first net holding each terminal, and for each
// instance the nets (ascending, each once) with a child net through it or a terminal it owns.
// Rows are named by their positions in the definition (the first row of each id), so the index
// holds no texts and stays valid while the rows stay where they are, whatever owns their ids.
struct DefinitionNetIndex {
  std::vector<std::uint32_t> terminal_first_net;  // per terminal; none: the largest value
  std::vector<std::uint32_t> instance_net_begin;  // per instance, where its run starts, and the end
  std::vector<std::uint32_t> instance_nets;       // the instances' runs back to back

  // The first net holding the terminal at that position.
  std::optional<std::size_t> first_net_of_terminal(std::size_t terminal) const;
  // The nets touching the instance at that position.
  std::span<const std::uint32_t> nets_of_instance(std::size_t instance) const;
  bool operator==(const DefinitionNetIndex&) const = default;
};

// An admitted compiled view: the view, its structural graph (checked, indexed, one definition
// per view definition at the same position) and the limits it was admitted under. Queries only
// read it.
struct ValidatedCompiledView {
  CompiledViewC0 view;
  compiled_graph::IndexedStructuralGraph structural_graph;
  project::ContractLimits limits;
  std::vector<DefinitionNetIndex> net_index;  // one per definition, same positions
  // The length of the view's text as its admission rendered and re-read it under `limits`; 0
  // when the view came from a document, whose own text may be laid out otherwise.
  std::uint64_t text_bytes = 0;

  // The position of the definition with that id; definition ids are unique in an admitted view,
  // so it is also the first with that id.
  std::optional<std::size_t> definition_position(std::string_view id) const {
    const auto& index = structural_graph.definition_index();
    const auto found = index.find(id);
    if (found == index.end()) return std::nullopt;
    return found->second;
  }
  const json_output::CompiledDefinition* find_definition(std::string_view id) const {
    const auto position = definition_position(id);
    return position ? &view.definitions[*position] : nullptr;
  }
  // First positions of the instances, terminals and nets of the definition at that position.
  const compiled_graph::StructuralDefinitionIndex& rows(std::size_t position) const {
    return structural_graph.rows_of(position);
  }
};

}  // namespace norvex::design::internal::compilation

// The compilation c0, the product of `compile` for a schematic document or a board project:
// definitions (instances with known components, terminals with pins, nets with naming,
// project, variants, source, realized schematic, boards, definition issues) and the
// compilation's issues, written as "norvex_tembly.compilation.c0"
// (internal/compilation/compilation_c0_writer.hpp).

namespace norvex::design::internal::compilation {

inline constexpr std::string_view kCompilationC0Schema = "norvex_tembly.compilation.c0";

struct CompilationC0 {
  std::string root_definition_ref;
  std::vector<json_output::CompilationDefinition> definitions;
  std::vector<json_output::CompilationIssue> issues;
  bool operator==(const CompilationC0&) const = default;
};

// The findings the design sources of the compilation carry among their diagnostics, in definition
// and row order, each without a document of its own under the file name of its source's entry
// path: a compile that succeeds still tells its user of each.
source::FindingLines compilation_findings(const CompilationC0& compilation);

// The warning line of each design of the compilation whose project lists board documents that
// name no file on disk, as the project's loader words them ("project board document names no
// file: {path}, {path}, in {project}"). Their board rows are in the compilation as the project
// lists them; a command that reads the boards tells the user which of them are not there.
std::vector<std::string> missing_board_warnings(const CompilationC0& compilation);

// The compact text under a byte limit; past it, the Framing error with the caller's code at the
// root ("JSON byte limit exceeded"). Neither the limits nor the text are checked here.
compile_errors::GraphContractResult<std::string> render_compilation_c0_json(const CompilationC0& compilation,
                                                                            std::uint64_t byte_limit,
                                                                            std::string_view overflow_code);

// What keeps the sources of a compilation made from files alive (the owned compiler loader),
// so that a source document can still be exported from it; defined by the file preparation.
struct RetainedSources;

}  // namespace norvex::design::internal::compilation

// A compilation that passed validation, with the compiled view made from it: what the compile
// entry gives every later product (graphics, reviews, multi-board systems).

namespace norvex::design::internal::compilation {

// A compilation that passed validation, with the compiled view derived from it and the limits it
// was validated under. Only its producer sets the retained sources, once, right after.
struct ValidatedCompilation {
  CompilationC0 compilation;
  ValidatedCompiledView view;
  project::ContractLimits limits;
  std::shared_ptr<const RetainedSources> retained_sources;
  // The length of the compact text of `compilation` its validation wrote and proved, kept only
  // when its producer was asked to for the caller that prints it next: that caller writes the
  // text once more, into a buffer of exactly this size (take_compilation_c0_output), so the text
  // is held only where it is printed, never through the validation and the rest of the compile.
  std::optional<std::uint64_t> proved_text;
};

}  // namespace norvex::design::internal::compilation

// No compilation leaves the compiler unchecked: its limits are sound, it renders as compilation
// c0 within the input ceiling and that text passes the strict reader, its compiled view derives
// and is admitted, and every invariant holds. The compile command renders it once more for
// output, under the output ceiling.

namespace norvex::platform {
class StagedOutputFile;
}

namespace norvex::design::internal::compilation {

// A compiled view admitted before: `admitted`, whose first definition may have been handed on
// (then it is `first`). When the view a validation derives is that same view, its pages perhaps
// listed in another order, and the limits are those it was admitted under, the validation keeps
// that view (`first` moved back into it, its pages put in the derived order), takes its
// structural graph and net indexes over and its text stays proved (see validate_compilation).
struct EarlierViewAdmission {
  json_output::CompiledDefinition* first = nullptr;
  ValidatedCompiledView* admitted = nullptr;
};

// Whether a validation keeps the length of the compilation's text it proved
// (ValidatedCompilation::proved_text), for a caller that prints the compilation next and so
// writes it into a buffer of that size without a ceiling to meet again but the output's.
enum class ProvedText { Dropped, Kept };

// The retained-sources handle of the result is empty; its producer may set it. With `written`,
// the text is written there as it is proved, for a caller that publishes it: it is then kept
// (check_written_compilation_output), whatever `text` says.
compile_errors::GraphContractResult<ValidatedCompilation> validate_compilation(
    CompilationC0 compilation, const project::ContractLimits& limits, EarlierViewAdmission earlier = {},
    ProvedText text = ProvedText::Dropped, platform::StagedOutputFile* written = nullptr);

// Whether the text a validation wrote as it proved it meets the output ceiling
// ("output_too_large"), as take_compilation_c0_output would have it; the length is let go.
compile_errors::GraphContractResult<void> check_written_compilation_output(ValidatedCompilation& validated,
                                                                           const project::ContractLimits& limits);

// The text of a validated compilation under max_output_bytes ("output_too_large").
compile_errors::GraphContractResult<std::string> render_compilation_c0_output(const CompilationC0& compilation,
                                                                              const project::ContractLimits& limits);

// The same text of the validated compilation, with room for `spare` bytes more that the caller
// appends to it. Where the validation kept the length of the text it proved, the output ceiling
// is checked first and the text written into a buffer of exactly that room, which never grows
// (growing, a long text is copied while both copies are held); the validation keeps its length.
compile_errors::GraphContractResult<std::string> render_validated_compilation_output(
    const ValidatedCompilation& validated, const project::ContractLimits& limits, std::uint64_t spare);

}  // namespace norvex::design::internal::compilation

// ---- A validated compilation as a later stage sees it, under limits never wider than its own

namespace norvex::design::internal::prepared_design {

// Member by member the smaller of the limits something was checked under and those a caller asks.
project::ContractLimits smaller_contract_limits(const project::ContractLimits& held,
                                                const project::ContractLimits& requested);

// The limits a later stage works under: member by member the smaller of what the caller asks
// and what the compilation was validated under, so that no stage ever widens a ceiling.
project::ContractLimits min_contract_limits(const compilation::ValidatedCompilation& compilation,
                                            const project::ContractLimits& requested);

// An independent copy of a validated compilation for a stage that goes on under `requested`:
// its limits and its view's limits narrowed (never widened) to them, its indexes rebuilt over
// its own rows, and the retained sources shared with the original rather than copied.
compilation::ValidatedCompilation clone_validated_compilation(const compilation::ValidatedCompilation& compilation,
                                                              const project::ContractLimits& requested);

// A validated compilation as a stage that goes on under `requested` sees it, without copying it:
// the rows, the view and its indexes are one compilation shared by every holder and changed by
// none, and beside them sit the limits and the view's limits narrowed exactly as
// `clone_validated_compilation` narrows its copy's. Every read gives what that copy gives, so a
// product that must hold "its own" narrowed compilation can hold this instead at the cost of a
// pointer and two limit records.
class NarrowedCompilation {
 public:
  NarrowedCompilation(std::shared_ptr<const compilation::ValidatedCompilation> shared,
                      const project::ContractLimits& requested);

  const compilation::CompilationC0& compilation() const { return shared_->compilation; }
  const compilation::CompiledViewC0& view() const { return shared_->view.view; }
  const compiled_graph::IndexedStructuralGraph& structural_graph() const { return shared_->view.structural_graph; }
  const std::vector<compilation::DefinitionNetIndex>& net_index() const { return shared_->view.net_index; }
  const project::ContractLimits& limits() const { return limits_; }
  const project::ContractLimits& view_limits() const { return view_limits_; }
  const std::shared_ptr<const compilation::RetainedSources>& retained_sources() const {
    return shared_->retained_sources;
  }

 private:
  std::shared_ptr<const compilation::ValidatedCompilation> shared_;
  project::ContractLimits limits_;
  project::ContractLimits view_limits_;
};

}  // namespace norvex::design::internal::prepared_design

namespace norvex::design {

using internal::compilation::check_written_compilation_output;
using internal::compilation::compilation_findings;
using internal::compilation::CompilationC0;
using internal::compilation::CompiledViewC0;
using internal::compilation::missing_board_warnings;
using internal::compilation::ProvedText;
using internal::compilation::read_compiled_view_c0;
using internal::compilation::render_compilation_c0_json;
using internal::compilation::render_compilation_c0_output;
using internal::compilation::render_validated_compilation_output;
using internal::compilation::validate_compilation;
using internal::compilation::ValidatedCompilation;
using internal::compilation::ValidatedCompiledView;
using internal::compiled_graph::IndexedStructuralGraph;
using internal::compiled_graph::render_structural_graph_c0_json;
using internal::compiled_graph::StructuralDefinition;
using internal::compiled_graph::StructuralGraphC0;
using internal::json_output::CompilationDefinition;
using internal::json_output::CompilationInstance;
using internal::json_output::CoverageArea;
using internal::json_output::CoverageIssue;
using internal::json_output::SchematicPage;
using internal::source::console_finding_line;
using internal::source::FindingLine;
using internal::source::FindingLines;

}  // namespace norvex::design
