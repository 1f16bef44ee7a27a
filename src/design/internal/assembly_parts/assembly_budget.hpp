#pragma once

#include "design/internal/assembly_parts/public_rows/assembly_budget.hpp"

namespace norvex::design::internal::assembly_parts {

// The public rows' one assembly budget, under the name the stages of this folder use.
using StringBudget = public_rows::AssemblyBudget;
using public_rows::copy_optional_string_with_budget;
using public_rows::copy_string_with_budget;
using public_rows::copy_strings_with_budget;

}  // namespace norvex::design::internal::assembly_parts
