#pragma once

// A loaded system document: the archive's member table, core.json's values, the logical model
// with its id maps, the document's uniqueId and every diagnostic reading raised. Reading is
// tolerant: only a file that cannot be read fails.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "multiboard/diagnostics/diagnostics.hpp"
#include "multiboard/mbsdoc/container/container_reader.hpp"
#include "multiboard/mbsdoc/logical_model.hpp"
#include "multiboard/mbsdoc/object_id.hpp"
#include "platform/files.hpp"

namespace norvex::multiboard::mbsdoc {

struct MbsDocument {
  std::vector<MbsDocMember> members;
  std::optional<std::string> modified;
  std::optional<std::int32_t> format_version;
  std::vector<MultiboardDiagnostic> diagnostics;
  LogicalGraph graph;
  std::optional<std::string> unique_id;
};

// The document named after the last component of the path; the file system's error when the
// file cannot be read.
platform::IoResult<MbsDocument> open_mbsdoc(const std::filesystem::path& path);
MbsDocument load_mbsdoc(std::string_view bytes, const std::optional<std::string>& document_name);

const LogicalModule* find_module(const MbsDocument& document, const ObjectId& id);
const LogicalConnection* find_connection(const MbsDocument& document, const ObjectId& id);
const LogicalComponent* find_component(const MbsDocument& document, const ObjectId& id);

}  // namespace norvex::multiboard::mbsdoc
