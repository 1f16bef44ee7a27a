// The review of a System whose board projects could not all be prepared, run as the program on
// a system tree written by our own writers: each such board is a line on standard error, an
// issue of the manifest, and its pages are listed unavailable with the cause instead of being
// left out of the inventory.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "cli/commands/design_review/review_bundle_test_support.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/json.hpp"
#include "core/testing_temp_dir.hpp"
#include "multiboard/system/system_fixture_test_support.hpp"

namespace norvex::design_review {
namespace {

namespace fs = std::filesystem;
using testing::slurp;
using norvex::testing::run_program_process;

TEST(UnpreparedBoardReview, TheBoardsPagesAreListedUnavailableWithTheCause) {
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  const auto fixture = multiboard::system::testing::write_system_fixture(base);
  // Sensor's project file is sound but its one sheet is not a sheet; Power's project is gone.
  const fs::path sensor_sheet = fixture.root / "Sensor" / "Sensor.SchDoc";
  std::ofstream(sensor_sheet, std::ios::binary | std::ios::trunc) << "not a sheet";
  const fs::path power = fixture.root / "Power" / "Power.PrjPcb";
  fs::remove(power);

  auto review = run_program_process({"dr", fixture.prjmbd.string(), "-o", (base / "out").string()});
  ASSERT_EQ(review.status, 0) << review.err;
  const std::string power_cause = "No such file or directory (os error 2)";
  EXPECT_NE(review.err.find("Board project left out of the system: " + power.string() + ": " + power_cause + "\n"),
            std::string::npos)
      << review.err;
  const std::string sensor_line = "Board project left out of the system: " + (fixture.root / "Sensor" / "Sensor.PrjPcb").string() + ": ";
  ASSERT_NE(review.err.find(sensor_line), std::string::npos) << review.err;

  auto manifest = core::parse_json_strict(slurp(base / "out" / "design_review_manifest.json"));
  ASSERT_TRUE(manifest.has_value());
  // The unavailable schematic pages on the System root, by document, with their reasons.
  std::map<std::string, std::string> unprepared;
  for (const auto& artifact : manifest->find("artifacts")->as_array()) {
    if (artifact.find("kind")->as_string() != "schematic_graphics" || artifact.find("instance_path") != nullptr) continue;
    EXPECT_EQ(artifact.find("definition_ref")->as_string(), "system");
    EXPECT_EQ(artifact.find("status")->as_string(), "unavailable");
    unprepared[artifact.find("document_path")->as_string()] = artifact.find("reason")->as_string();
  }
  ASSERT_EQ(unprepared.size(), 3u);
  // Power's project cannot be read, so the project stands for its pages; Sensor's lists its sheet.
  EXPECT_EQ(unprepared[power.string()], "Board project " + power.string() + " could not be prepared: " + power_cause);
  // Radio's project, which the PrjMbd lists and no module resolves to, is not there either.
  const std::string radio = (fixture.root / "Radio" / "Radio.PrjPcb").string();
  EXPECT_EQ(unprepared[radio], "Board project " + radio + " could not be prepared: " + power_cause);
  EXPECT_TRUE(unprepared[sensor_sheet.string()].starts_with("Board project " + (fixture.root / "Sensor" / "Sensor.PrjPcb").string() +
                                                            " could not be prepared: "))
      << unprepared[sensor_sheet.string()];
  const auto& issues = manifest->find("issues")->as_array();
  const std::string power_issue =
      "Board project " + power.string() + " could not be prepared: " + power_cause + "; its pages are unavailable.";
  EXPECT_TRUE(std::any_of(issues.begin(), issues.end(), [&](const auto& issue) { return issue.as_string() == power_issue; }));
  // Beside the findings of the fixture's own system document, one issue for each board left out.
  EXPECT_EQ(std::count_if(issues.begin(), issues.end(),
                          [](const auto& issue) { return issue.as_string().find(" could not be prepared: ") != std::string::npos; }),
            3);
}

}  // namespace
}  // namespace norvex::design_review
