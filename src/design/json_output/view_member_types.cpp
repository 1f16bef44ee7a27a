/*
 * Defines the copy, move and destruction of DesignSource, memberwise, in one translation unit, so
 * that users of the header need not generate them.
 */
#include "design/json_output/view_member_types.hpp"

namespace norvex::design::json_output {

DesignSource::DesignSource(const DesignSource& other) = default;
DesignSource::DesignSource(DesignSource&& other) noexcept = default;
DesignSource& DesignSource::operator=(const DesignSource& other) = default;
DesignSource& DesignSource::operator=(DesignSource&& other) noexcept = default;
DesignSource::~DesignSource() = default;

}  // namespace norvex::design::json_output
