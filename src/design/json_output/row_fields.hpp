#pragma once

// The design products' rows are described with the member rows every component uses
// (core/json_rows/row_fields.hpp); their descriptions stand in this namespace.

#include "core/json_rows/row_fields.hpp"

namespace norvex::design::json_output {

using core::json_rows::all_fields;
using core::json_rows::computed;
using core::json_rows::ComputedField;
using core::json_rows::constant;
using core::json_rows::ConstantField;
using core::json_rows::derived;
using core::json_rows::derived_omitted;
using core::json_rows::DescribedRow;
using core::json_rows::enum_name;
using core::json_rows::extra;
using core::json_rows::ExtraFields;
using core::json_rows::field;
using core::json_rows::Field;
using core::json_rows::field_at;
using core::json_rows::field_count;
using core::json_rows::field_list;
using core::json_rows::field_type;
using core::json_rows::FieldList;
using core::json_rows::inlined;
using core::json_rows::InNameOrder;
using core::json_rows::kRowFields;
using core::json_rows::NamedPairs;
using core::json_rows::NamedEnum;
using core::json_rows::NamedForms;
using core::json_rows::nullable;
using core::json_rows::omitted;
using core::json_rows::omitted_nullable;
using core::json_rows::OptionalField;
using core::json_rows::row_fields;
using core::json_rows::row_fields_from;
using core::json_rows::RowFields;
using core::json_rows::RowOf;
using core::json_rows::WhenAbsent;

}  // namespace norvex::design::json_output
