/*
 * Carries out the reading and writing of one described field, choosing the steps by the form in
 * its Spec. The templates in the header turn a record's member pointers into plain slots and call
 * these two functions once per table entry, so the code here needs no record type. Reading fills
 * the value and presence slots or returns a refusal; writing takes only values, as presence plays
 * no part in it.
 */
#include "sch/primitives/described_fields.hpp"

namespace norvex::sch::described {

// The slots a form uses must be set. Presence may be null for integers and flags, but coordinates,
// points and line widths write through it unchecked.
SchResult<void> read_field(const RawFields& working, const Spec& spec, const Targets& targets) {
  switch (spec.form) {
    case Form::kInteger: {
      const auto text = working.get(spec.key);
      // Text that does not parse gives 0 yet still counts as present.
      const std::int64_t value = text ? parse_trimmed_i64(*text).value_or(0) : 0;
      // With a maximum of 3, both -1 and 4 are refused before the slot is touched, while an absent
      // key passes as 0. A maximum of -1 turns the check off.
      if (spec.maximum >= 0 && (value < 0 || value > spec.maximum)) {
        return std::unexpected(invalid_geometry_value(spec.key.key, spec.reason));
      }
      *targets.integer = value;
      if (targets.present) *targets.present = text.has_value();
      return {};
    }
    case Form::kFlag: {
      const auto text = working.get(spec.key);
      *targets.flag = text && *text == "T";
      if (targets.present) *targets.present = text.has_value();
      return {};
    }
    case Form::kCoord: {
      const CoordRead read = read_coord_keys(working, spec.key, spec.fraction_key);
      *targets.coord = SchCoord{read.whole, read.fraction};
      *targets.present = read.present || (spec.presence == Presence::kEitherKey && working.contains(spec.fraction_key));
      return {};
    }
    case Form::kPoint: {
      const PointRead read = read_point_with_presence(working, spec.key.key);
      *targets.point = read.point;
      *targets.present = read.x_present;
      *targets.y_present = read.y_present;
      return {};
    }
    case Form::kDecimal: *targets.decimal = read_decimal_field(working, spec.key.key); return {};
    case Form::kLineWidth: {
      // The width comes from its own parser, which is not given the key in the Spec.
      auto width = parse_line_width(working);
      if (!width) return platform::forward_error(width);
      *targets.integer = width->width;
      *targets.present = width->present;
      return {};
    }
  }
  return {};
}

SchResult<void> write_field(const WriteContext& context, RawFields& out, const Spec& spec, const Sources& sources) {
  switch (spec.form) {
    // Line widths were checked on reading and are written like any other integer.
    case Form::kInteger:
    case Form::kLineWidth:
      write_changed_integer_field(context, out, spec.key.key, spec.upper_key, *sources.integer);
      return {};
    case Form::kFlag: write_changed_bool_field(context, out, spec.key.key, spec.upper_key, *sources.flag); return {};
    case Form::kCoord:
      return write_coord_field(context, out, spec.key.key, "", sources.coord->whole, sources.coord->fraction);
    case Form::kPoint: return write_point_field(context, out, spec.key.key, *sources.point);
    case Form::kDecimal:
      write_decimal_field(context.from_record, context.upper_case_keys, out, spec.key.key, sources.decimal->value,
                          sources.decimal->text_as_read);
      return {};
  }
  return {};
}

}  // namespace norvex::sch::described
