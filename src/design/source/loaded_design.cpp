/*
 * Moves and destroys a loaded design member by member; optionals moved from stay engaged.
 */
#include "design/source/loaded_design.hpp"

namespace norvex::design::source {

LoadedDesign::LoadedDesign(LoadedDesign&& other) noexcept = default;
LoadedDesign& LoadedDesign::operator=(LoadedDesign&& other) noexcept = default;
LoadedDesign::~LoadedDesign() = default;

}  // namespace norvex::design::source
