#include "design/internal/components_parts/physical_interfaces.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace norvex::design::internal::components_parts {
namespace {

// An interface whose part names a sheet or a component the sources do not hold is a fault of
// the compile itself; it comes back as an invariant error rather than ending the stage with
// an exception.
TEST(PhysicalComponentInterfaces, APartOutsideItsSourcesIsAnInvariantError) {
  std::vector<assembly_parts::sources::SheetInput> sheets(1);
  sheets[0].local_scalar_source.components.resize(1);
  const std::vector<logical_hierarchy::LogicalDocument> documents;
  const ComponentSignalIndexes signals;
  const project::DesignLimits limits;
  const auto pins = ComponentPinIndex::build(sheets);
  ASSERT_TRUE(pins.has_value());
  const ComponentPinPartSources sources{sheets, documents, signals, limits, *pins};

  struct Case {
    std::uint64_t sheet, component;
    std::string_view reason;
  };
  for (const Case& c : {Case{0, 1, "component pin part component is absent"},
                        Case{1, 0, "component pin part sheet is absent"}}) {
    PhysicalComponentInterface interface;
    interface.document = "physical:0";
    interface.parts.push_back({"physical:0", "U1", c.sheet, 0});
    interface.parts.push_back({"physical:0", "U1", c.sheet, c.component});
    const auto built = build_physical_component_interfaces({interface}, sources);
    ASSERT_FALSE(built.has_value()) << c.reason;
    EXPECT_EQ(built.error().structured(), invariant_failed("compiler_assembly", std::string(c.reason)).structured());
  }
}

}  // namespace
}  // namespace norvex::design::internal::components_parts
