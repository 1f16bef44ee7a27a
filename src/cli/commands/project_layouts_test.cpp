// A board project file may be laid out in ways no saved project shows: its document sections
// numbered with a gap or sparsely, named in lower case, a header indented, its lines ended by CR
// alone, or its text in UTF-16. Whatever document one command reads from such a file, every
// command reads: compile's sheets and boards, design's board documents, extract's sheets and
// boards and the refactor's sources, run as the program on a project our writers make and on the
// real project.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/commands/compile/unusual_projects_test_support.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/json.hpp"
#include "core/testing_corpus.hpp"
#include "core/testing_temp_dir.hpp"
#include "pcb/pcblib/board_fixture_test_support.hpp"
#include "pcb/pcblib/pcblib_test_support.hpp"
#include "platform/files.hpp"
#include "refactor/source/admitted_project.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using norvex::testing::ProgramResult;
using norvex::testing::run_program_process;

using Names = std::set<std::string>;

std::string file_name(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path.substr(path.rfind('/') + 1);
}

std::string joined(const Names& names) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}

// The documents each road took from the project, by file name.
struct Roads {
  std::string compile_sheets;
  std::string compile_boards;
  std::optional<std::int64_t> hierarchy_mode;
  std::string design_documents;
  std::string extract_documents;
  std::string refactor_documents;
};

void expect_roads(const Roads& roads, const Roads& expected, const char* what) {
  EXPECT_EQ(roads.compile_sheets, expected.compile_sheets) << what;
  EXPECT_EQ(roads.compile_boards, expected.compile_boards) << what;
  EXPECT_EQ(roads.hierarchy_mode, expected.hierarchy_mode) << what;
  EXPECT_EQ(roads.design_documents, expected.design_documents) << what;
  EXPECT_EQ(roads.extract_documents, expected.extract_documents) << what;
  EXPECT_EQ(roads.refactor_documents, expected.refactor_documents) << what;
}

core::JsonValue read_json(const fs::path& path) {
  auto value = core::parse_json_strict(platform::read_file(path).value_or(""));
  EXPECT_TRUE(value.has_value()) << path;
  return value ? std::move(*value) : core::JsonValue();
}

Roads run_roads(const fs::path& folder, const std::string& project, const fs::path& work) {
  Roads roads;
  const fs::path input = folder / project;
  ProgramResult compiled = run_program_process({"compile", input.string(), "-o", (work / "c.json").string()});
  EXPECT_EQ(compiled.status, 0) << compiled.err;
  const core::JsonValue compilation = read_json(work / "c.json");
  if (const core::JsonValue* definitions = compilation.find("definitions"); definitions && definitions->is_array()) {
    const core::JsonValue& root = definitions->as_array().front();
    Names sheets, boards;
    for (const core::JsonValue& page : root.find("schematic")->find("pages")->as_array()) {
      sheets.insert(file_name(page.find("document_path")->as_string()));
    }
    for (const core::JsonValue& board : root.find("boards")->as_array()) {
      boards.insert(file_name(board.find("document_path")->as_string()));
    }
    roads.compile_sheets = joined(sheets);
    roads.compile_boards = joined(boards);
    roads.hierarchy_mode = root.find("source")->find("compile_context")->find("hierarchy_mode_value")->as_i64();
  }

  ProgramResult reviewed = run_program_process({"design", input.string(), "-o", (work / "review").string()});
  EXPECT_EQ(reviewed.status, 0) << reviewed.err;
  const core::JsonValue manifest = read_json(work / "review" / "design_review_manifest.json");
  if (const core::JsonValue* artifacts = manifest.find("artifacts")) {
    Names documents;
    for (const core::JsonValue& artifact : artifacts->as_array()) {
      const core::JsonValue* path = artifact.find("document_path");
      if (path && path->is_string()) documents.insert(file_name(path->as_string()));
    }
    roads.design_documents = joined(documents);
  }

  ProgramResult extracted = run_program_process({"extract", input.string(), "-o", (work / "extracted").string()});
  EXPECT_EQ(extracted.status, 0) << extracted.err;
  Names extract_documents;
  for (const std::string_view lead : {"Extracting symbols from: ", "Extracting footprints from: "}) {
    for (std::size_t at = extracted.err.find(lead); at != std::string::npos; at = extracted.err.find(lead, at + 1)) {
      const std::size_t begin = at + lead.size();
      extract_documents.insert(file_name(extracted.err.substr(begin, extracted.err.find('\n', begin) - begin)));
    }
  }
  roads.extract_documents = joined(extract_documents);

  auto admitted = refactor::admit_project_sources(input);
  EXPECT_TRUE(admitted.has_value());
  if (admitted) {
    Names documents;
    for (const refactor::AdmittedSource& source : admitted->sources) documents.insert(file_name(source.path.string()));
    for (const auto& [path, bytes] : admitted->local_files) {
      if (path.extension() == ".PcbDoc") documents.insert(file_name(path.string()));
    }
    roads.refactor_documents = joined(documents);
  }
  return roads;
}

// The sections of a project file, each a header and its lines, as they are laid out.
struct Section {
  std::string header;
  std::vector<std::string> lines;
};

std::string layout_text(const std::vector<Section>& sections, std::string_view line_end) {
  std::string text;
  for (const Section& section : sections) {
    text += section.header;
    text += line_end;
    for (const std::string& line : section.lines) {
      text += line;
      text += line_end;
    }
  }
  return text;
}

std::string utf16le(std::string_view ascii) {
  std::string out = "\xFF\xFE";
  for (const char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

struct Layout {
  const char* what;
  std::function<std::string(std::vector<Section>)> make;
};

// Each layout from the sections of a project whose [Document1], [Document2], ... are written
// in order with CR LF line ends.
std::vector<Layout> layouts() {
  const auto renumbered = [](std::function<std::string(int)> header) {
    return [header](std::vector<Section> sections) {
      int n = 0;
      for (Section& section : sections) {
        if (section.header.starts_with("[Document")) section.header = header(++n);
      }
      return layout_text(sections, "\r\n");
    };
  };
  return {
      {"CR LF", [](std::vector<Section> s) { return layout_text(s, "\r\n"); }},
      {"LF", [](std::vector<Section> s) { return layout_text(s, "\n"); }},
      {"bare CR", [](std::vector<Section> s) { return layout_text(s, "\r"); }},
      {"UTF-16", [](std::vector<Section> s) { return utf16le(layout_text(s, "\r\n")); }},
      {"a gap after the first document",
       renumbered([](int n) { return "[Document" + std::to_string(n == 1 ? 1 : n + 1) + "]"; })},
      {"sparse numbers", renumbered([](int n) { return "[Document" + std::to_string(n * 10) + "]"; })},
      {"lower-case names", renumbered([](int n) { return "[document" + std::to_string(n) + "]"; })},
      {"every second header indented", renumbered([](int n) {
         return std::string(n % 2 == 0 ? "  " : "") + "[Document" + std::to_string(n) + "]";
       })},
  };
}

// The sections of a project file as written with CR LF line ends.
std::vector<Section> sections_of(std::string_view text) {
  std::vector<Section> sections;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (line.ends_with('\r')) line.pop_back();
    start = end + 1;
    if (line.starts_with("[") || sections.empty()) {
      sections.push_back({line, {}});
    } else {
      sections.back().lines.push_back(line);
    }
  }
  return sections;
}

TEST(ProjectLayouts, EveryCommandReadsTheDocumentsOfEveryLayout) {
  const norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  const std::vector<Section> sections{{"[Design]", {"HierarchyMode=1"}},
                                      {"[Document1]", {"DocumentPath=A.SchDoc", "DocumentUniqueId=AAAA"}},
                                      {"[Document2]", {"DocumentPath=B.SchDoc"}},
                                      {"[Document3]", {"DocumentPath=Board.PcbDoc"}}};
  // A board of one footprint, so that extract has a library to make of it.
  pcb::testing::BoardComponent part;
  part.pattern = "PAD1";
  part.designator = "U1";
  part.primitives = {pcb::pcblib::testing::pad("1", 0)};
  pcb::testing::BoardDescription described;
  described.components = {part};
  auto board = pcb::testing::write_board(described);
  ASSERT_TRUE(board.has_value());
  const Roads expected{"A.SchDoc B.SchDoc", "Board.PcbDoc", 1, "A.SchDoc B.SchDoc Board.PcbDoc",
                       "A.SchDoc B.SchDoc Board.PcbDoc", "A.SchDoc B.SchDoc Board.PcbDoc"};
  int n = 0;
  for (const Layout& layout : layouts()) {
    const fs::path folder = base / std::to_string(++n);
    unusual_projects::write_sheet(folder / "A.SchDoc", "ADOCID", unusual_projects::grounded_part(1, "1", "C1", 100));
    unusual_projects::write_sheet(folder / "B.SchDoc", "BDOCID", unusual_projects::grounded_part(1, "2", "C2", 100));
    norvex::testing::write_test_file(folder / "Board.PcbDoc", *board);
    unusual_projects::write_text_file(folder / "Board.PrjPcb", layout.make(sections));
    fs::create_directory(base / ("work" + std::to_string(n)));
    const Roads roads = run_roads(folder, "Board.PrjPcb", base / ("work" + std::to_string(n)));
    expect_roads(roads, expected, layout.what);
  }
}

// The real project in each layout: every road takes the documents it takes from the project as
// saved. Each layout is a case of its own, so that ctest can run them in several entries beside
// each other; the saved project's roads are taken once in each process, before its first layout.
class RealProjectLayouts : public ::testing::TestWithParam<std::size_t> {
 protected:
  static void SetUpTestSuite() {
    folder_ = new norvex::testing::ScopedTempDir();
    base_ = new fs::path(fs::canonical(folder_->path()));
    fs::create_directory(*base_ / "saved");
    saved_ = new Roads(run_roads(norvex::testing::corpus_project_folder(), norvex::testing::kCorpusProjectFile,
                                 *base_ / "saved"));
  }
  static void TearDownTestSuite() {
    delete saved_;
    delete base_;
    delete folder_;
  }

  static inline norvex::testing::ScopedTempDir* folder_ = nullptr;
  static inline fs::path* base_ = nullptr;
  static inline Roads* saved_ = nullptr;
};

TEST_P(RealProjectLayouts, EveryCommandReadsTheDocumentsOfTheLayout) {
  const fs::path saved = norvex::testing::corpus_project_folder();
  const std::string project = norvex::testing::kCorpusProjectFile;
  const std::string text = platform::read_file(saved / project).value_or("");
  ASSERT_FALSE(text.empty());
  ASSERT_FALSE(saved_->compile_boards.empty());
  const std::vector<Layout> all = layouts();
  const Layout& layout = all.at(GetParam());
  const fs::path folder = *base_ / std::to_string(GetParam());
  fs::copy(saved, folder, fs::copy_options::recursive);
  fs::remove(folder / project);
  norvex::testing::write_test_file(folder / project, layout.make(sections_of(text)));
  const fs::path work = *base_ / ("work" + std::to_string(GetParam()));
  fs::create_directory(work);
  const Roads roads = run_roads(folder, project, work);
  expect_roads(roads, *saved_, layout.what);
}

INSTANTIATE_TEST_SUITE_P(EachLayout, RealProjectLayouts, ::testing::Range<std::size_t>(0, layouts().size()));

}  // namespace
}  // namespace norvex::cli
