#pragma once

// Building a system-net inspection from a prepared System: the partitions of the system nets
// with the board nets they join, the exact connector bindings, the review groups of the pins
// that did not join, the System's intermediary pins and the coverage diagnostics with their ids
// rewritten as board, module, connector and pin names. Reads only; fails as a whole, with the
// system error of its own refusal or of the step that failed.
// Takes: the PreparedSystem, the System document's logical graph (when there is one), the System
// document's member path, and the check of the System source inventory. Gives: the inspection.

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "design/errors.hpp"
#include "multiboard/mbsdoc/logical_model.hpp"
#include "multiboard/system/system_errors.hpp"
#include "system_nets/system_net_inspection.hpp"
#include "system_nets/system_net_views.hpp"

namespace norvex::multiboard::project {
struct PreparedChildDefinition;
struct PreparedSystem;
}  // namespace norvex::multiboard::project

namespace norvex::system_nets {

// Whether the System source inventory would be admitted for a refactor: none when it is, else
// the refusal's text.
using SourceInventoryCheck = std::function<std::optional<std::string>(const multiboard::project::PreparedSystem&)>;

// "{designator} / {board}" or the board alone, the board being the stem of the prepared child's
// project file; "prepared definition unavailable" for an unknown definition.
multiboard::system::SystemCommandResult<std::string> board_instance_label(
    std::span<const multiboard::project::PreparedChildDefinition> children, std::string_view definition_id,
    const std::optional<std::string>& designator);

// The final name without the text from its last "." on; a name without a dot, or whose only dot
// leads, stays whole. Invalid UTF-8 reads as U+FFFD.
std::string file_stem_text(std::string_view path);

multiboard::system::SystemCommandResult<IntermediaryPinSet> collect_intermediary_pins(
    const multiboard::project::PreparedSystem& system, const multiboard::mbsdoc::LogicalGraph* graph,
    const std::optional<std::filesystem::path>& system_document_path);

multiboard::system::SystemCommandResult<SystemNetInspection> build_system_net_inspection(
    const multiboard::project::PreparedSystem& system, const multiboard::mbsdoc::LogicalGraph* graph,
    const std::optional<std::filesystem::path>& system_document_path, const SourceInventoryCheck& admit_sources);

}  // namespace norvex::system_nets
