#pragma once

// The service through which the system net graph reaches the compile products of a board
// project: asked with a project path text, it answers with that prepared board or a failure
// text. The system's prepared boards answer it (system/instances.hpp).

#include <expected>
#include <string>
#include <string_view>

#include "multiboard/project/system_net_records.hpp"

namespace norvex::multiboard::netlist {

class ChildCompileLookup {
 public:
  virtual ~ChildCompileLookup() = default;
  virtual std::expected<const project::PreparedChildDefinition*, std::string> compile(std::string_view project_path) = 0;
};

}  // namespace norvex::multiboard::netlist
