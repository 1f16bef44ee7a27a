#pragma once

// The synthetic designs the product benchmarks run on.

#include <cstddef>
#include <cstdint>
#include <string>

#include "design/model.hpp"

namespace norvex::bench {

namespace compiled_design = norvex::design::internal::compiled_design;

// One sheet, `components` two-pin parts with four parameters each, and a net between each pair
// carrying its two pins (with locations), a net label and a wire.
compiled_design::CompiledDesign flat_design(std::size_t components);

// A project whose one variant varies the comment of every tenth part of flat_design and leaves
// every hundredth out; each variation is followed by the parameters it varies.
std::string variant_project(std::size_t components);

// A top sheet whose one sheet symbol REPEAT(CH,1,channels) places a child sheet once per
// channel; each instance has a link from a sheet entry of the symbol to a port of the child.
compiled_design::CompiledDesign repeated_design(std::int64_t channels);

}  // namespace norvex::bench
