/*
 * Defines the copy, move and destruction of SystemSource, memberwise, in one translation unit, so
 * that users of the header need not generate them.
 */
#include "design/json_output/system_source_types.hpp"

namespace norvex::design::json_output {

SystemSource::SystemSource(const SystemSource& other) = default;
SystemSource::SystemSource(SystemSource&& other) noexcept = default;
SystemSource& SystemSource::operator=(const SystemSource& other) = default;
SystemSource& SystemSource::operator=(SystemSource&& other) noexcept = default;
SystemSource::~SystemSource() = default;

}  // namespace norvex::design::json_output
