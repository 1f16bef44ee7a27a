/*
 * Tests equality of the compilation value by handing a shared helper a maker of a small
 * compilation and a table of named changes, each of which edits one place. The changes reach the
 * nested rows through accessors from the test support, so the table and that small compilation
 * have to stay in step.
 */
#include "design/compilation.hpp"

#include <gtest/gtest.h>

#include <utility>

#include "core/testing_value_rows.hpp"
#include "design/internal/compilation/compilation_test_support.hpp"

namespace norvex::design::internal::compilation {
namespace {

namespace jo = json_output;

// A compilation is a plain value: its copy is equal, and any one member changed, from the root
// reference down to a parameter of a known component or a page of the realized schematic,
// makes it another compilation; absent and empty members differ.
TEST(CompilationC0Value, CopiesAreEqualAndEveryMemberCounts) {
  using Change = norvex::testing::ValueChange<CompilationC0>;
  // The edits index without checking, so the small compilation must keep two source bindings and
  // two pages, with the second page having a parent. Each edit must also really alter the value:
  // clearing a list that is already empty would leave an equal copy.
  norvex::testing::expect_copies_and_member_changes<CompilationC0>(
      testing::small_compilation,
      {Change{"root reference", [](auto& c) { c.root_definition_ref = "Design"; }},
       Change{"definition kind", [](auto& c) { testing::design_definition(c).system = true; }},
       Change{"component parameter", [](auto& c) {
                // The component is dereferenced unchecked, and the new map has to differ from the
                // one the small compilation starts with.
                testing::design_definition(c).instances[0].component->base.parameters =
                    jo::StringMap::from_entries({{"Value", "22k"}});
              }},
       Change{"component dropped", [](auto& c) { testing::design_definition(c).instances[0].component.reset(); }},
       Change{"pin name", [](auto& c) { testing::design_definition(c).terminals[0].pin->pin_name.reset(); }},
       Change{"net naming alias", [](auto& c) { testing::design_definition(c).nets[0].naming->aliases.clear(); }},
       Change{"project section", [](auto& c) { testing::design_definition(c).project->entry_path.reset(); }},
       Change{"selected variant made present", [](auto& c) { testing::design_definition(c).selected_variant = ""; }},
       Change{"variant issue", [](auto& c) { testing::design_definition(c).variants[0].issues[0].reason = "Base only"; }},
       Change{"source binding order", [](auto& c) {
                // The swap keeps the contents and alters only their order, so the two bindings
                // must differ from each other for the change to show.
                auto& bindings = testing::compilation_source(c).source_bindings;
                std::swap(bindings[0], bindings[1]);
              }},
       Change{"design source for a system one", [](auto& c) { testing::design_definition(c).source = jo::SystemSource{}; }},
       Change{"realized page", [](auto& c) { testing::realized(c).pages[1].parent.reset(); }},
       Change{"hierarchy link", [](auto& c) { testing::realized(c).hierarchy_links.clear(); }},
       Change{"board", [](auto& c) { testing::design_definition(c).boards.clear(); }},
       Change{"definition issue", [](auto& c) { testing::design_definition(c).issues.clear(); }},
       Change{"issue page", [](auto& c) { c.issues[0].realized_page_ref.reset(); }},
       Change{"issue reason", [](auto& c) { c.issues[0].reason = "pin issue "; }},
       Change{"one more definition", [](auto& c) { c.definitions.push_back(c.definitions[0]); }}});
}

}  // namespace
}  // namespace norvex::design::internal::compilation
