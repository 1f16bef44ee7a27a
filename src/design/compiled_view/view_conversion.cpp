/*
 * Converts compiled definitions into the definitions of a compiled view, keeping their order.
 * Instances, terminals and nets are reduced to their structural members, while the component, pin
 * and naming facts attached to them move into the design source. Pages are reduced to one per
 * physical document, and that document's key serves as page id throughout, so field contexts and
 * bindings refer to pages by it. The conversion can fail only on a design net without naming
 * facts, and that error is passed up unchanged.
 */
#include "design/compiled_view/view_conversion.hpp"
#include "platform/forward_error.hpp"

#include <set>
#include <string>

namespace norvex::design::compiled_view {

namespace {

using json_output::CompilationDefinition;
using json_output::CompilationDesignSource;
using json_output::CompiledDefinition;

// The first page of each physical document, in page order.
std::vector<json_output::PageOccurrence> first_pages(const json_output::CompilationSchematic& schematic) {
  std::vector<json_output::PageOccurrence> pages;
  // The set holds views into the schematic's own strings, which stay put while this function runs.
  std::set<std::string_view, std::less<>> seen;
  for (const json_output::SchematicPage& page : schematic.pages) {
    // Pages with keys A, B, A give two entries, A and B, and A keeps the document path of its
    // first page. Because the key becomes the page id, a second A would repeat an id.
    if (!seen.insert(page.physical_document_key).second) continue;
    pages.push_back({page.physical_document_key, page.document_path, page.physical_document_key});
  }
  return pages;
}

compile_errors::GraphContractResult<json_output::DesignSource> design_source(const CompilationDefinition& definition,
                                                                            const CompilationDesignSource& source) {
  json_output::DesignSource view;
  view.project_path = source.entry_path;
  for (const auto& instance : definition.instances) {
    // Only instances with a component get a row, so this list can be shorter than the definition's
    // instances; the id ties a row back to its instance. Terminals without a pin are skipped
    // likewise.
    if (instance.component) view.components.push_back({instance.id, instance.component->base.designator});
  }
  for (const auto& terminal : definition.terminals) {
    if (terminal.pin) view.terminals.push_back({terminal.id, terminal.pin->hardware_designation, terminal.pin->pin_name});
  }
  view.compile_context = source.compile_context;
  view.net_naming.reserve(definition.nets.size());
  for (const auto& net : definition.nets) {
    // Naming facts are required only here, so a net without them is accepted in a definition with
    // a system source or no source.
    if (!net.naming) return std::unexpected(compile_errors::GraphContractError::relationship(std::string(kNetLacksNamingFacts)));
    view.net_naming.push_back({net.id, net.naming->auto_named, net.naming->aliases, net.naming->original_name,
                               net.naming->override_name, net.naming->origin});
  }
  json_output::CompiledSchematicGraphB0& graph = view.schematic_graph;
  // Without a schematic the page list stays empty, and check_page_reference would then refuse any
  // binding, since each one built below names a page.
  if (definition.schematic) graph.pages = first_pages(*definition.schematic);
  graph.fields.reserve(source.fields.size());
  for (const auto& field : source.fields) {
    json_output::AuthoredField authored{field.source_key, field.field, field.raw_value, {}};
    authored.contexts.reserve(field.contexts.size());
    for (const auto& context : field.contexts) {
      // The key is given twice, first as page reference and then as physical document, to match
      // the ids made by first_pages.
      authored.contexts.push_back({context.physical_document_key, context.physical_document_key, context.net_ref,
                                   context.effective_value, context.removed});
    }
    graph.fields.push_back(std::move(authored));
  }
  graph.source_bindings.reserve(source.source_bindings.size());
  for (const auto& binding : source.source_bindings) {
    // The page reference is the physical document key here too. A binding therefore passes the
    // page check only if its source key names the document path kept for that key's first page.
    graph.source_bindings.push_back({binding.source_key, binding.physical_document_key, binding.physical_document_key,
                                     binding.targets, binding.issues});
  }
  graph.naming_gaps = source.naming_gaps;
  if (definition.schematic) graph.issues = definition.schematic->issues;
  return view;
}

}  // namespace

compile_errors::GraphContractResult<CompiledDefinition> view_definition_from_compilation(
    const CompilationDefinition& definition) {
  CompiledDefinition view;
  view.id = definition.id;
  view.instances.reserve(definition.instances.size());
  for (const auto& instance : definition.instances) view.instances.push_back({instance.id, instance.definition_ref});
  view.terminals.reserve(definition.terminals.size());
  for (const auto& terminal : definition.terminals) view.terminals.push_back({terminal.id, terminal.instance_ref});
  view.nets.reserve(definition.nets.size());
  for (const auto& net : definition.nets) view.nets.push_back({net.id, net.name, net.members});
  // A definition without a source is valid and leaves view.source empty. A system source is copied
  // whole; a design source is rebuilt from both the definition and the source.
  if (definition.source) {
    if (const auto* system = std::get_if<json_output::SystemSource>(&*definition.source)) {
      view.source = *system;
    } else {
      auto design = design_source(definition, std::get<CompilationDesignSource>(*definition.source));
      if (!design) return platform::forward_error(design);
      view.source = std::move(*design);
    }
  }
  return view;
}

compile_errors::GraphContractResult<std::vector<CompiledDefinition>> view_definitions_from_compilation(
    const std::vector<CompilationDefinition>& definitions) {
  std::vector<CompiledDefinition> views;
  views.reserve(definitions.size());
  for (const CompilationDefinition& definition : definitions) {
    auto view = view_definition_from_compilation(definition);
    // The first failure ends the conversion and drops the definitions already converted, so a
    // caller never gets a partial list.
    if (!view) return platform::forward_error(view);
    views.push_back(std::move(*view));
  }
  return views;
}

}  // namespace norvex::design::compiled_view
