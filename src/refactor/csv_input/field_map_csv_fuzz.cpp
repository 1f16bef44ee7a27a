// Fuzz target: the field map a user gives the refactor. Any bytes are read as the CSV file (its
// header and records) and, when they are strict JSON, as a filled-in rename template (flattened
// into rows); the rows are resolved against one board project whose compile a stand-in
// gives: two nets and two authored fields, document references taken as written. A field map
// gives plans or its first error, never a crash or a hang. The project file lies in a folder
// made for the run and removed at its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "design/budgets.hpp"
#include "refactor/csv_input/field_map_csv.hpp"
#include "refactor/csv_input/field_map_template.hpp"
#include "refactor/input/parse_document.hpp"

namespace {

namespace fs = std::filesystem;
using namespace norvex::refactor;

struct ProjectFolder {
  ProjectFolder() {
    std::string pattern = (fs::temp_directory_path() / "field-map-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern;
    std::ofstream(folder / "Board.PrjPcb") << "[Design]\r\n";
  }
  ~ProjectFolder() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path folder;
};

AuthoredFieldFact fact(std::string kind, std::string uid, std::string field, std::string value, std::string net) {
  AuthoredFieldFact out;
  out.document_path = "Sheet.SchDoc";
  out.record_kind = std::move(kind);
  out.unique_id = std::move(uid);
  out.field = std::move(field);
  out.raw_value = value;
  out.contexts.push_back({std::move(net), "", std::move(value), false});
  return out;
}

class StandInServices final : public FieldMapProjectServices {
 public:
  std::expected<CompiledFieldMapProject, RefactorError> admit_and_compile(const fs::path& canonical_project) override {
    CompiledFieldMapProject compiled;
    compiled.project_folder = canonical_project.parent_path();
    compiled.nets = {{"net:1", "VCC"}, {"net:2", std::nullopt}};
    compiled.fields = {fact("net_label", "L1", "Text", "VCC", "net:1"), fact("port", "P1", "Name", "IO", "net:2")};
    return compiled;
  }
  std::expected<fs::path, RefactorError> resolve_project_source_path(const fs::path&,
                                                                     std::string_view reference) const override {
    const fs::path relative = fs::path(std::string(reference)).lexically_normal();
    if (relative.empty() || relative.is_absolute()) return std::unexpected(RefactorError::rejected("no such document"));
    return relative;
  }
  std::expected<void, RefactorError> check_sources_unchanged(const fs::path&) override { return {}; }
};

void resolve(const ProjectFolder& project, const std::vector<FieldMapRow>& rows) {
  StandInServices services;
  const std::vector<fs::path> allowed{project.folder / "Board.PrjPcb"};
  auto plans = resolve_field_map_rows(project.folder / "map.csv", rows, allowed, "CSV", 2, services);
  if (!plans) (void)plans.error().message();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ProjectFolder project;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto rows = parse_field_map_csv_rows(bytes)) {
    resolve(project, *rows);
  } else {
    (void)rows.error().message();
  }
  if (!norvex::design::validate_strict_json(bytes, norvex::design::ContractLimits{})) return 0;
  if (auto rename_template = parse_document<norvex::review_documents::SystemRenameTemplate>(bytes)) {
    resolve(project, rename_template_rows(*rename_template));
  }
  return 0;
}
