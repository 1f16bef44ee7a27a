#pragma once

// The service through which the system net graph reaches the compile products of a board
// project: asked with a project path text, it answers with that prepared board or why there is
// none. The system's prepared boards answer it (system/instances.hpp).

#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "multiboard/project/system_net_records.hpp"

namespace norvex::multiboard::netlist {

// Why a module's board gives no join index. The child compile diagnostic tells it in brackets:
// "missing" when the member has no file on disk, "compile" when the board was not prepared or
// its pins name nets its compile does not have.
struct ChildCompileError {
  struct NoDiskPath {};
  struct NotPrepared {};
  // A pin of a component row names a net that is no flat net of the board.
  struct PinOffFlatNets {};
  std::variant<NoDiskPath, NotPrepared, PinOffFlatNets> kind;

  std::string message() const;
  std::string structured() const;
};

class ChildCompileLookup {
 public:
  virtual ~ChildCompileLookup() = default;
  virtual std::expected<const project::PreparedChildDefinition*, ChildCompileError> compile(
      std::string_view project_path) = 0;
};

}  // namespace norvex::multiboard::netlist
