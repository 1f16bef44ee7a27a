#include "schematic/document/paint_ir/paint_ir.hpp"

namespace norvex::schematic::paint_ir {

const SharedPaintSource* command_source(const PaintCommand& command) {
  return std::visit(
      [](const auto& kind) -> const SharedPaintSource* {
        if constexpr (requires { kind.source; }) {
          return &kind.source;
        } else {
          return nullptr;
        }
      },
      command.kind);
}

}  // namespace norvex::schematic::paint_ir
