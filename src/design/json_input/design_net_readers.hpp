#pragma once

// How the nets of the design b0 document are read from the JSON values their builders make:
// objects only, the members a row does not name kept as its additional properties in name
// order, each hierarchy path an array of level objects.

#include "core/json_read/row_reader.hpp"
#include "design/json_output/design_b0_members.hpp"

namespace norvex::core::json_read {

namespace jo = design::json_output;

template <>
struct JsonRow<jo::DesignTerminal> {
  static constexpr RowShape shape{"DesignTerminal", jo::DesignTerminal::kKnown, optional_members({2, 3})};
  template <class In>
  static bool member(In& in, std::size_t i, jo::DesignTerminal& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.designator, ctx);
      case 1: return read_value(in, r.pin, ctx);
      case 2: return read_present(in, r.pin_name, ctx);
      default: return read_present(in, r.pin_type, ctx);
    }
  }
};

template <>
struct JsonRow<jo::DesignNameSource> {
  static constexpr RowShape shape{"DesignNameSource", jo::DesignNameSource::kKnown};
  template <class In>
  static bool member(In& in, std::size_t i, jo::DesignNameSource& r, ReadContext& ctx) {
    switch (i) {
      case 0: return read_value(in, r.name, ctx);
      case 1: return read_value(in, r.role, ctx);
      default: return read_value(in, r.source, ctx);
    }
  }
};

template <>
struct JsonRow<jo::DesignNet> {
  static constexpr RowShape shape{"DesignNet", jo::DesignNet::kKnown, optional_members({7, 8, 9})};
  template <class In>
  static bool member(In& in, std::size_t i, jo::DesignNet& r, ReadContext& ctx) {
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

// One design net from the JSON object a builder made, which the read takes apart; the reader's
// message on failure ("missing field `uid`", "duplicate field `name`", a wrong kind).
inline std::expected<json_output::DesignNet, core::json_read::JsonReadError> deserialize_design_net(core::JsonValue& value) {
  return core::json_read::read_json<json_output::DesignNet>(value);
}

}  // namespace norvex::design::json_input
