#pragma once

// The nets of the design b0 product are read from the legacy net rows made earlier in the same
// run: objects only, every member the types do not model kept as the row's additional
// properties so that it reaches the product unchanged, and no null for any member, the
// optional ones included (an optional member is absent or of its form).

#include <expected>

#include "core/json_read/row_reader.hpp"
#include "design/json_output/design_b0_member_types.hpp"

namespace norvex::core::json_read {

template <>
struct JsonRow<design::json_output::DesignTerminal> {
  static constexpr RowShape shape{"DesignTerminal", design::json_output::DesignTerminal::kKnown,
                                  optional_members({2, 3})};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::DesignTerminal& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.designator, ctx);
      case 1: return read_value(in, r.pin, ctx);
      case 2: return read_present(in, r.pin_name, ctx);
      default: return read_present(in, r.pin_type, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::DesignNameSource> {
  static constexpr RowShape shape{"DesignNameSource", design::json_output::DesignNameSource::kKnown};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::DesignNameSource& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.name, ctx);
      case 1: return read_value(in, r.role, ctx);
      default: return read_value(in, r.source, ctx);
    }
  }
};

template <>
struct JsonRow<design::json_output::DesignNet> {
  static constexpr RowShape shape{"DesignNet", design::json_output::DesignNet::kKnown, optional_members({7, 8, 9})};
  template <class In>
  static bool member(In& in, std::size_t i, design::json_output::DesignNet& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.uid, ctx);
      case 1: return read_value(in, r.name, ctx);
      case 2: return read_value(in, r.auto_named, ctx);
      case 3: return read_value(in, r.source_sheets, ctx);
      case 4: return read_value(in, r.terminals, ctx);
      case 5: return read_value(in, r.graphical, ctx);
      case 6: return read_value(in, r.aliases, ctx);
      case 7: return read_present(in, r.endpoints, ctx);
      case 8: return read_present(in, r.hierarchy_paths, ctx);
      default: return read_present(in, r.name_sources, ctx);
    }
  }
};

}  // namespace norvex::core::json_read

namespace norvex::design::json_input {

// One legacy net row, taken apart by the read.
inline std::expected<json_output::DesignNet, core::json_read::JsonReadError> read_design_net(core::JsonValue& row) {
  return core::json_read::read_json<json_output::DesignNet>(row);
}

}  // namespace norvex::design::json_input
