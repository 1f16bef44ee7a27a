/*
 * Small companion texts are parsed with default limits, and the resulting lists are compared as
 * joined strings, so their order is tested too. The last test looks saved identities up in parsed
 * projects, first by full path and then by file name alone.
 */
#include "design/internal/project/saved_structure.hpp"

#include <gtest/gtest.h>

namespace norvex::design::internal::project {
namespace {

SavedStructure parse_structure(std::string_view text) { return parse_saved_structure(text, DesignLimits{}).value(); }

// The ";" after each item keeps an empty list, "", apart from a list holding one empty string,
// ";".
std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += item + ";";
  return out;
}

TEST(SavedStructure, ReadsDocumentsSheetNumbersAndTheTopLevel) {
  struct Case {
    std::string text;
    std::string documents;
    std::string sheet_numbers;
    std::optional<std::string> top;
  };
  // Of two top-level lines the later wins, and its backslash becomes a slash. On a line with both
  // keys the sheet number goes to the FileName document, B and not A, and a blank number is not
  // recorded. The repeated line "a.schdoc" adds no document because A.SchDoc is already listed. A
  // PcbDoc or SchDocx name yields nothing, even with a sheet number or the top-level record.
  for (const Case& c : std::initializer_list<Case>{
           {"", "", "", std::nullopt},
           {"\xEF\xBB\xBF", "", "", std::nullopt},
           {" \r\n\t\n", "", "", std::nullopt},
           {"Record=TopLevelDocument|FileName=Main.SchDoc\r\nRECORD=topleveldocument|FILENAME=Sub\\Top.SchDoc\n",
            "Main.SchDoc;Sub/Top.SchDoc;", "", "Sub/Top.SchDoc"},
           {"SourceDocument=A.SchDoc|FileName=B.SchDoc|SheetNumber=2\nFileName=a.schdoc|SheetNumber= \n",
            "A.SchDoc;B.SchDoc;", "B.SchDoc=2;", std::nullopt},
           {"FileName=Board.PcbDoc|SheetNumber=1\nFileName=Notes.SchDocx|Record=TopLevelDocument\nFileName\n", "", "",
            std::nullopt},
           {"FileName=x=y.SchDoc|FileName=Last.SchDoc|SheetNumber=1|SheetNumber=3\n", "Last.SchDoc;", "Last.SchDoc=3;",
            std::nullopt},
           {"FileName=x=y.SchDoc\n", "x=y.SchDoc;", "", std::nullopt},
           {"FileName=S\xFFt.SchDoc\r", "S\uFFFDt.SchDoc;", "", std::nullopt},
           // Lines ended by CR alone.
           {"Record=TopLevelDocument|FileName=Main.SchDoc\rFileName=B.SchDoc|SheetNumber=2\r", "Main.SchDoc;B.SchDoc;",
            "B.SchDoc=2;", "Main.SchDoc"},
       }) {
    const SavedStructure s = parse_structure(c.text);
    EXPECT_EQ(joined(s.schematic_documents), c.documents) << c.text;
    std::string numbers;
    for (const auto& [file, number] : s.sheet_numbers) numbers += file + "=" + number + ";";
    EXPECT_EQ(numbers, c.sheet_numbers) << c.text;
    EXPECT_EQ(s.top_level_document, c.top) << c.text;
  }
}

// A recognised key a line gives again keeps its last value and is listed once for that line,
// as its first repeat spells it; other keys, and keys of other lines, are no repeat.
TEST(SavedStructure, ListsTheKeysALineGivesTwice) {
  struct Case {
    std::string text;
    std::string repeated;
    std::string documents;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"FileName=A.SchDoc|FILENAME=B.SchDoc|filename=C.SchDoc\n", "FILENAME of line 1;", "C.SchDoc;"},
           {"Other=1|Other=2|FileName=A.SchDoc\nFileName=A.SchDoc\n", "", "A.SchDoc;"},
           {"\nFileName=A.SchDoc|SheetNumber=1\r\nSheetNumber=2|FileName=B.SchDoc|SheetNumber=3|FileName=C.SchDoc\n",
            "SheetNumber of line 3;FileName of line 3;", "A.SchDoc;C.SchDoc;"},
       }) {
    const SavedStructure s = parse_structure(c.text);
    EXPECT_EQ(joined(s.repeated_keys), c.repeated) << c.text;
    EXPECT_EQ(joined(s.schematic_documents), c.documents) << c.text;
  }
}

TEST(SavedStructure, FindsTheProjectDocumentByPathOrUniqueFileName) {
  const PrjPcbProject project =
      parse_project_file("[Document1]\nDocumentPath=Sub\\Sheet.SchDoc\n[Document2]\nDocumentPath=Main.SchDoc\n"
                         "[Document3]\nDocumentPath=Board.PcbDoc\n",
                         std::nullopt, DesignLimits{})
          .value();
  // Returns the section name instead of a pointer, so a failed expectation shows which document
  // was found.
  auto found = [&](std::string_view path) -> std::string {
    const ProjectDocument* d = find_saved_structure_document(project.documents, path);
    return std::string(d ? d->section : "none");
  };
  EXPECT_EQ(found("sub/SHEET.schdoc"), "Document1");
  // No document has this path, since the sheet lies in Sub, so the match comes from the file name.
  EXPECT_EQ(found("sheet.schdoc"), "Document1");
  EXPECT_EQ(found("Other/Sheet.SchDoc"), "none");
  // The path exists in the project, but a document that is not a SchDoc is passed over.
  EXPECT_EQ(found("Board.PcbDoc"), "none");

  const PrjPcbProject twice =
      parse_project_file("[Document1]\nDocumentPath=A\\Sheet.SchDoc\n[Document2]\nDocumentPath=B\\Sheet.SchDoc\n",
                         std::nullopt, DesignLimits{})
          .value();
  // Both folders hold a Sheet.SchDoc, so the bare name gives null and not the first of them.
  EXPECT_EQ(find_saved_structure_document(twice.documents, "Sheet.SchDoc"), nullptr);
}

}  // namespace
}  // namespace norvex::design::internal::project
