#include "cli/commands/split/split_schlib_road.hpp"

namespace norvex::cli {

std::expected<SplitTally, std::string> split_schlib_road(const std::filesystem::path&, const std::filesystem::path&,
                                                         const std::string&,
                                                         const std::optional<std::vector<std::string>>&) {
  return std::unexpected(std::string("SchLib split is not available in this build"));
}

}  // namespace norvex::cli
