#include "schematic/document/paint_ir/paint_ir.hpp"

namespace norvex::schematic::paint_ir {

const std::optional<PaintSource>* command_source(const PaintCommand& command) {
  return std::visit(
      [](const auto& kind) -> const std::optional<PaintSource>* {
        if constexpr (requires { kind.source; }) {
          return &kind.source;
        } else {
          return nullptr;
        }
      },
      command.kind);
}

}  // namespace norvex::schematic::paint_ir
