/*
 * Builds one compilation out of a prepared system: the retained System root first, then the
 * definitions compiled from each child board, then the issues, and has the whole validated. The
 * result is stored in system.realized and handed back as a pointer into it, so the caller owns
 * nothing. Limits are checked before the stored result is considered, and that result is replaced
 * only once a new one has passed validation, so a failed call leaves it as it was.
 */
#include "multiboard/system/realization.hpp"

#include <unordered_set>

#include "core/checked_reserve.hpp"
#include "design/compile.hpp"
#include "multiboard/project/system_records.hpp"

namespace norvex::multiboard::system {

namespace {

using design::GraphContractError;

std::unexpected<SystemCompilationError> contract(GraphContractError error) {
  return std::unexpected(SystemCompilationError{SystemCompilationError::Contract{std::move(error)}});
}

std::unexpected<SystemCompilationError> plain(std::string_view text) {
  return contract(GraphContractError::relationship(std::string(text)));
}

// The System root of the compilation, carried over from the retained view definition one
// entry for one; what only a schematic realization supplies stays absent.
design::CompilationDefinition system_root(const design::CompiledDefinition& retained, const design::SystemSource& source) {
  design::CompilationDefinition root;
  root.id = retained.id;
  root.system = true;
  core::reserve_bounded(root.instances, retained.instances.size());
  for (const design::StructuralInstance& instance : retained.instances) {
    root.instances.push_back({instance.id, instance.definition_ref, std::nullopt});
  }
  core::reserve_bounded(root.terminals, retained.terminals.size());
  for (const design::StructuralTerminal& terminal : retained.terminals) {
    root.terminals.push_back({terminal.id, terminal.instance_ref, std::nullopt});
  }
  core::reserve_bounded(root.nets, retained.nets.size());
  for (const design::StructuralNet& net : retained.nets) root.nets.push_back({net.id, net.name, net.members, std::nullopt});
  root.source = source;
  // The fields left absent above are accounted for on the root itself, not among the issues of the
  // whole compilation.
  root.issues.push_back(design::CoverageIssue{design::CoverageArea::Schematic, std::string(kSystemSchematicNotSupplied)});
  return root;
}

}  // namespace

// The pointer looks into system.realized: it is good only while the system lives and until a call
// with other valid limits rebuilds the result.
SystemCompilationResult<const design::ValidatedCompilation*> realize_system_compilation(
    project::PreparedSystem& system, const design::ContractLimits& limits) {
  if (auto checked = design::validate_contract_limits(limits); !checked) {
    return contract(GraphContractError::framing(std::move(checked.error())));
  }
  // Only the limits are compared. A change to the notes, children or view after a success is not
  // seen while the limits stay equal.
  if (system.realized && system.realized->limits == limits) return &*system.realized;

  const design::CompiledViewC0& view = system.compiled_view.view;
  const design::CompiledDefinition* retained = nullptr;
  for (const design::CompiledDefinition& definition : view.definitions) {
    if (definition.id == view.root_definition_ref) {
      retained = &definition;
      break;
    }
  }
  if (retained == nullptr) return plain("retained System root unavailable");
  if (!retained->source) return plain("retained System source unavailable");
  // get_if gives null when the source is of another kind, such as a board's own design source.
  const auto* source = std::get_if<design::SystemSource>(&*retained->source);
  if (source == nullptr) return plain("retained root source is not System");

  design::CompilationC0 compilation;
  compilation.definitions.push_back(system_root(*retained, *source));
  for (const project::PreparedChildDefinition& child : system.children) {
    // The first child that fails ends the work; its project path and identity go into the error to
    // tell it from its siblings.
    auto compiled = design::run_native_compilation(child.design, limits);
    if (!compiled) {
      return std::unexpected(SystemCompilationError{
          SystemCompilationError::Child{child.project_path, child.definition_identity, std::move(compiled.error())}});
    }
    auto& definitions = compiled->compilation.definitions;
    compilation.definitions.insert(compilation.definitions.end(), std::make_move_iterator(definitions.begin()),
                                   std::make_move_iterator(definitions.end()));
  }
  // The set holds views into the constants and system_notes, which stay put until the return.
  // Notes of "note", the parameters text and "note" again give two issues: the parameters text,
  // entered first, and one "note".
  std::unordered_set<std::string_view> seen;
  const auto add_issue = [&](std::string_view text) {
    if (seen.insert(text).second) compilation.issues.push_back({std::nullopt, std::nullopt, std::nullopt, std::string(text)});
  };
  add_issue(kSystemParametersNotProjected);
  for (const std::string& note : system.system_notes) add_issue(note);
  compilation.root_definition_ref = retained->id;

  auto validated = design::validate_compilation(std::move(compilation), limits);
  if (!validated) return contract(std::move(validated.error()));
  // The new result is complete by now, so the old one can be given up.
  system.realized.reset();
  system.realized = std::move(*validated);
  return &*system.realized;
}

}  // namespace norvex::multiboard::system
