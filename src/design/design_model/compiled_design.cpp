#include "design/design_model/compiled_design.hpp"

namespace norvex::design::compiled_design {

CompiledNetRow::CompiledNetRow(const CompiledNetRow& other) = default;
CompiledNetRow::CompiledNetRow(CompiledNetRow&& other) noexcept = default;
CompiledNetRow& CompiledNetRow::operator=(const CompiledNetRow& other) = default;
CompiledNetRow& CompiledNetRow::operator=(CompiledNetRow&& other) noexcept = default;
CompiledNetRow::~CompiledNetRow() = default;

CompiledDesign::CompiledDesign(const CompiledDesign& other) = default;
CompiledDesign::CompiledDesign(CompiledDesign&& other) noexcept = default;
CompiledDesign& CompiledDesign::operator=(const CompiledDesign& other) = default;
CompiledDesign& CompiledDesign::operator=(CompiledDesign&& other) noexcept = default;
CompiledDesign::~CompiledDesign() = default;

}  // namespace norvex::design::compiled_design
