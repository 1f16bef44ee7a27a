/*
 * Two builders used in turn: definition() makes each definition from plain strings, and
 * compilation() gathers them and makes the first one the root. Fields not set here keep their
 * defaults.
 */
#pragma once

// Compilations built in memory for the review's inventory, plan and validation tests: a root
// and child definitions with instances, realized pages and boards.

#include <string>
#include <utility>
#include <vector>

#include "design/compilation.hpp"

namespace norvex::design_review::testing {

namespace jo = design::internal::json_output;

struct PageSpec {
  std::string id;
  std::string document;
};

// An empty child name gives an instance without a definition, which an occurrence path cannot step
// through. With no pages the schematic is absent, not empty. Boards are all unavailable, for the
// reason "missing".
inline jo::CompilationDefinition definition(std::string id, std::vector<PageSpec> pages = {},
                                            std::vector<std::pair<std::string, std::string>> instances = {},
                                            std::vector<std::string> boards = {}) {
  jo::CompilationDefinition d;
  d.id = std::move(id);
  for (auto& [instance, child] : instances) {
    d.instances.push_back(jo::CompilationInstance{std::move(instance), child.empty() ? std::nullopt : std::optional(child), {}});
  }
  if (!pages.empty()) {
    d.schematic.emplace();
    for (auto& page : pages) {
      jo::SchematicPage p;
      p.id = page.id;
      p.document_path = page.document;
      p.physical_document_key = "phys-" + page.id;
      d.schematic->pages.push_back(std::move(p));
    }
  }
  for (auto& board : boards) d.boards.emplace_back(jo::UnavailableBoard{std::move(board), "missing"});
  return d;
}

// The list must not be empty, since its front becomes the root and alone receives a design source.
inline design::internal::compilation::CompilationC0 compilation(std::vector<jo::CompilationDefinition> definitions) {
  design::internal::compilation::CompilationC0 c;
  // Copied before the list is moved from on the next line.
  c.root_definition_ref = definitions.front().id;
  c.definitions = std::move(definitions);
  jo::CompilationDesignSource source;
  source.entry_path = "/p/Top.PrjPcb";
  c.definitions.front().source = std::variant<jo::CompilationDesignSource, jo::SystemSource>(std::move(source));
  return c;
}

}  // namespace norvex::design_review::testing
