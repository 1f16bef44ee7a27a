#pragma once

#include <string>

namespace norvex::refactor {

// The canonical name one net of a board project is to carry after the refactor, with the name
// the decision expects it to carry now (the two may be equal).
struct NetNameDecision {
  std::string net_id;
  std::string current_name;
  std::string decided_name;
  bool operator==(const NetNameDecision&) const = default;
};

}  // namespace norvex::refactor
