// The special strings of a title block on boards written by our own writers, drawn through the
// whole drawing road of a prepared project: the project file's parameters reach the page, and
// each special string prints as the suite prints it, or its label is drawn as its placeholder
// and recorded with the reason.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/internal/assembly_parts/written_project_test_support.hpp"
#include "design/internal/compilation_entry/compile_entry.hpp"
#include "prepared_graphics/producer.hpp"

namespace norvex::prepared_graphics {
namespace {

namespace fs = std::filesystem;

// The project's parameters, as a board project keeps them in its file.
constexpr std::string_view kProject =
    "[Document1]\r\nDocumentPath=Sheet1.SchDoc\r\n"
    "[Parameter1]\r\nName=PrjRev\r\nValue=03\r\n"
    "[Parameter2]\r\nName=PrjName\r\nValue=Test Board\r\n";

// A title block as a sheet template brings it (labels inside a Template, slots 2 to 5) and as one
// copied onto the sheet as plain objects (slots 6 and 7), over the sheet's Parameters: Title
// filled, SheetNumber without a Text, Revision a single space (kept as it is read only in a
// record with a UTF-8 twin), DocumentNumber empty.
std::vector<std::string> title_block(const std::vector<std::string>& more) {
  std::vector<std::string> records{
      "|RECORD=39|OwnerIndex=0|FileName=Letter.SchDot",
      "|RECORD=4|OwnerIndex=1|Location.X=700|Location.Y=60|Text==Title",
      "|RECORD=4|OwnerIndex=1|Location.X=700|Location.Y=40|Text==SheetNumber",
      "|RECORD=4|OwnerIndex=1|Location.X=760|Location.Y=40|Text==Revision",
      "|RECORD=4|OwnerIndex=1|Location.X=700|Location.Y=20|Text==PrjRev",
      "|RECORD=4|OwnerIndex=0|Location.X=800|Location.Y=40|Text==DocumentNumber",
      "|RECORD=4|OwnerIndex=0|Location.X=800|Location.Y=20|Text==prjname",
      "|RECORD=41|OwnerIndex=0|Name=Title|Text=Main Board",
      "|RECORD=41|OwnerIndex=0|Name=SheetNumber",
      "|RECORD=41|OwnerIndex=0|Name=Revision|Text= |%UTF8%Text= ",
      "|RECORD=41|OwnerIndex=0|Name=DocumentNumber|Text="};
  records.insert(records.end(), more.begin(), more.end());
  return records;
}

// The texts the page draws, in drawing order, and the objects it draws approximately; or the
// refusal's message.
struct PageTexts {
  std::vector<std::string> texts;
  std::string refusal;
  std::vector<schematic::ApproximatedObject> approximated;
};

PageTexts draw_board(const fs::path& root, const std::vector<std::string>& records) {
  const fs::path folder = root / "Board";
  design::internal::assembly_parts::write_project_file(folder / "Board.PrjPcb", kProject);
  design::internal::assembly_parts::write_project_sheet(folder / "Sheet1.SchDoc", records, "|ShowTemplateGraphics=T|ReferenceZonesOn=F");
  PageTexts out;
  auto compiled = design::internal::compilation::compile_entry_file(folder / "Board.PrjPcb", {}, {}, sch::RowBodies::Inflated);
  if (!compiled) return {{}, "compile: " + compiled.error().message()};
  const auto& pages = compiled->compilation.definitions.front().schematic->pages;
  if (pages.size() != 1) return {{}, "pages: " + std::to_string(pages.size())};
  const auto drawn = produce_root_design_graphics(*compiled, pages.front().id, {});
  if (!drawn) return {{}, drawn.error().message()};
  out.approximated = drawn->approximated;
  const auto document = core::parse_json_strict(drawn->paint_ir_json);
  if (!document) return {{}, "paint IR is not JSON"};
  for (const auto& command : document->find("commands")->as_array()) {
    const core::JsonValue* kind = command.find("kind");
    if (kind != nullptr && kind->is_string() && kind->as_string() == "draw_text") {
      out.texts.push_back(command.find("text")->as_string());
    }
  }
  return out;
}

TEST(WrittenSpecialStrings, TitleBlockValuesComeFromTheSheetAndTheProject) {
  norvex::testing::ScopedTempDir dir;
  const PageTexts page = draw_board(dir.path(), title_block({}));
  ASSERT_EQ(page.refusal, "");
  // As the suite prints it: the filled Title, the project's revision, a single space where the
  // Revision is blank, the project's name for the plain label, and nothing at all where
  // SheetNumber and DocumentNumber are empty.
  EXPECT_EQ(page.texts, (std::vector<std::string>{"Main Board", " ", "03", "Test Board"}));
}

TEST(WrittenSpecialStrings, ValuesThatCannotBeShownExactlyAreTheirLabelsPlaceholder) {
  struct Case {
    const char* label;
    const char* parameter;
    const char* reason;
    std::vector<std::string> texts;  // what the page still shows
  };
  const std::vector<std::string> all{"Main Board", " ", "03", "Test Board"};
  for (const Case& c : std::vector<Case>{
           {"=Approved", "|RECORD=41|OwnerIndex=0|Name=Approved|Text=*",
            "unqualified_prepared_document_recursive_or_lower_scope", all},
           {"=Checked", "|RECORD=41|OwnerIndex=0|Name=Checked|Text==Title",
            "unqualified_prepared_document_recursive_or_lower_scope", all},
           // A sheet parameter of the project parameter's name hides it from the template's label too.
           {"=PrjRev", "|RECORD=41|OwnerIndex=0|Name=PrjRev|Text=",
            "unqualified_prepared_document_recursive_or_lower_scope", {"Main Board", " ", "Test Board"}},
           {"=Engineer", "", "unqualified_prepared_parameter_lower_scope_or_expression", all},
       }) {
    SCOPED_TRACE(c.label);
    norvex::testing::ScopedTempDir dir;
    std::vector<std::string> more{std::string("|RECORD=4|OwnerIndex=0|Location.X=900|Location.Y=20|Text=") + c.label};
    if (*c.parameter != '\0') more.emplace_back(c.parameter);
    const PageTexts page = draw_board(dir.path(), title_block(more));
    ASSERT_EQ(page.refusal, "");
    EXPECT_EQ(page.approximated.size(), 1 + all.size() - c.texts.size());
    for (const auto& object : page.approximated) {
      EXPECT_EQ(object.reason, c.reason);
      ASSERT_TRUE(object.source.has_value());
      EXPECT_EQ(object.source->record_kind, schematic::paint_ir::PaintRecordKind::Label);
    }
    EXPECT_EQ(page.texts, c.texts);
  }
}

}  // namespace
}  // namespace norvex::prepared_graphics
