#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/image/image_fixture_test_support.hpp"
#include "core/image/png_codec.hpp"
#include "core/json.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/internal/assembly_parts/written_project_test_support.hpp"
#include "design/internal/compilation_entry/compile_entry.hpp"
#include "prepared_graphics/producer.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"
#include "sch/storage/auxiliary_stream.hpp"
#include "schematic/svg/svg_test_support.hpp"

namespace norvex::prepared_graphics {
namespace {

namespace fs = std::filesystem;
namespace jo = design::internal::json_output;

// A white sheet of the given records with the given storage rows, written through the SchDoc
// writer.
void write_sheet(const fs::path& path, const std::vector<std::string>& records,
                 const std::vector<sch::AuxiliaryRow>& storage = {}) {
  std::vector<std::string> all{std::string(sch::schdoc::testing::kSheet) + "|AreaColor=16777215"};
  all.insert(all.end(), records.begin(), records.end());
  std::map<std::string, std::string> streams{{"FileHeader", sch::schdoc::testing::warehouse(all)}};
  if (!storage.empty()) streams.emplace("Storage", sch::encode_auxiliary_stream("Icon storage", storage).value());
  const auto document = sch::schdoc::parse_schdoc_bytes(sch::schdoc::testing::compound_file(streams));
  ASSERT_TRUE(document.has_value());
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(sch::schdoc::save_schdoc_file(*document, path).has_value());
}

// A 2 x 2 picture: red, green, blue and white.
std::string four_pixels() {
  const std::string pixels("\xff\x00\x00\xff\x00\xff\x00\xff\x00\x00\xff\xff\xff\xff\xff\xff", 16);
  return core::encode_png_rgba8(2, 2, pixels, 1 << 20).value();
}

// An embedded picture and a text frame, after whatever records come before them on Top.
const std::vector<std::string> kPictureAndFrame{
    "|RECORD=30|OwnerIndex=0|Location.X=100|Location.Y=100|Corner.X=200|Corner.Y=200|FileName=logo.png"
    "|EmbedImage=T|KeepAspect=T|UniqueID=IMG",
    "|RECORD=28|OwnerIndex=0|Location.X=300|Location.Y=100|Corner.X=600|Corner.Y=200|Text=Notes on the board"
    "|ShowBorder=T|WordWrap=T|UniqueID=FRAME"};

// A board of Top alone, holding the picture and the frame.
fs::path write_picture_project(const fs::path& root) {
  const fs::path folder = root / "Board";
  design::internal::assembly_parts::write_project_file(folder / "Board.PrjPcb", "[Document1]\r\nDocumentPath=Top.SchDoc\r\n");
  write_sheet(folder / "Top.SchDoc", kPictureAndFrame, {{"logo.png", four_pixels(), std::nullopt}});
  return folder;
}

// Top places Child twice, through the symbols A and B, each with an entry IO; it also holds the
// picture and the frame. Child has the port IO with a wire to it.
fs::path write_symbols_project(const fs::path& root) {
  const fs::path folder = root / "Board";
  design::internal::assembly_parts::write_project_file(folder / "Board.PrjPcb",
                                     "[Design]\r\nHierarchyMode=2\r\n[Document1]\r\nDocumentPath=Top.SchDoc\r\n"
                                     "[Document2]\r\nDocumentPath=Child.SchDoc\r\n");
  std::vector<std::string> top{
      "|RECORD=15|OwnerIndex=0|Location.X=100|Location.Y=500|XSize=100|YSize=80|UniqueID=SYMA",
      "|RECORD=32|OwnerIndex=1|Text=A|Location.X=100|Location.Y=510|UniqueID=NAMEA",
      "|RECORD=33|OwnerIndex=1|Text=Child.SchDoc|Location.X=100|Location.Y=410|UniqueID=FILEA",
      "|RECORD=16|OwnerIndex=1|Name=IO|Side=1|DistanceFromTop=2|UniqueID=ENA",
      "|RECORD=15|OwnerIndex=0|Location.X=400|Location.Y=500|XSize=100|YSize=80|UniqueID=SYMB",
      "|RECORD=32|OwnerIndex=5|Text=B|Location.X=400|Location.Y=510|UniqueID=NAMEB",
      "|RECORD=33|OwnerIndex=5|Text=Child.SchDoc|Location.X=400|Location.Y=410|UniqueID=FILEB",
      "|RECORD=16|OwnerIndex=5|Name=IO|Side=1|DistanceFromTop=2|UniqueID=ENB"};
  top.insert(top.end(), kPictureAndFrame.begin(), kPictureAndFrame.end());
  write_sheet(folder / "Top.SchDoc", top, {{"logo.png", four_pixels(), std::nullopt}});
  write_sheet(folder / "Child.SchDoc",
              {"|RECORD=18|OwnerIndex=0|Name=IO|Location.X=300|Location.Y=300|Width=50|IOType=3|Style=3|UniqueID=PIO",
               "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=200|Y1=300|X2=300|Y2=300|UniqueID=WIRE"});
  return folder;
}

struct PageCounts {
  std::uint64_t commands = 0;
  std::map<std::string, std::uint64_t> kinds;  // commands by kind
  std::uint64_t resources = 0;
  std::map<jo::SourceBindingStatus, std::uint64_t> bindings;
  bool operator==(const PageCounts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PageCounts& counts) {
  out << counts.commands << " commands {";
  for (const auto& [kind, n] : counts.kinds) out << kind << " " << n << ", ";
  out << "} resources " << counts.resources << ", bindings {";
  for (const auto& [status, n] : counts.bindings) {
    out << jo::kSourceBindingStatusNames[static_cast<std::size_t>(status)] << " " << n << ", ";
  }
  return out << "}";
}

PageCounts counts_of(const PreparedSchematicGraphics& graphics) {
  PageCounts counts;
  const auto document = core::parse_json_strict(graphics.paint_ir_json);
  EXPECT_TRUE(document.has_value());
  if (!document) return counts;
  for (const auto& command : document->find("commands")->as_array()) {
    ++counts.commands;
    if (const core::JsonValue* kind = command.find("kind"); kind != nullptr && kind->is_string()) {
      ++counts.kinds[kind->as_string()];
    }
  }
  counts.resources = document->find("resources")->as_array().size();
  for (const auto& binding : graphics.paint_bindings.bindings) ++counts.bindings[binding.source_binding_status];
  return counts;
}

// The picture and the frame of a written board are drawn through the drawing road, which reads
// the picture's body, with exactly the commands, resources and bindings their records make.
TEST(PreparedGraphicsWrittenProject, APictureAndATextFrame) {
  norvex::testing::ScopedTempDir dir;
  const fs::path folder = write_picture_project(dir.path());
  auto compiled = design::internal::compilation::compile_entry_file(folder / "Board.PrjPcb", {}, {}, sch::RowBodies::Inflated);
  ASSERT_TRUE(compiled) << compiled.error().message();
  const auto& pages = compiled->compilation.definitions.front().schematic->pages;
  ASSERT_EQ(pages.size(), 1u);
  const auto drawn = produce_root_design_graphics(*compiled, pages.front().id, {});
  ASSERT_TRUE(drawn) << drawn.error().message();
  EXPECT_EQ(schematic::svg::testing::svg_xml_problems(drawn->svg), "");
  // The page's frame (four rectangles in groups of their own, bound to no record), the sheet with
  // its reference zones (the four columns and four rows, each a divider and a label in both
  // margins), the picture as one image over its one resource, and the frame as its border and its
  // one line of text, each bound to its record.
  using S = jo::SourceBindingStatus;
  PageCounts expected;
  expected.commands = 52;
  expected.kinds = {{"begin_group", 7},           {"draw_image", 1}, {"draw_lines", 16},
                    {"draw_rounded_rectangle", 4}, {"draw_text", 17}, {"end_group", 7}};
  expected.resources = 1;
  expected.bindings = {{S::Exact, 3}, {S::NotApplicable, 4}};
  EXPECT_EQ(counts_of(*drawn), expected);
  const char* keep = std::getenv("NORVEX_KEEP_PAGE_GRAPHICS");
  const auto browser = schematic::svg::testing::browser_check(drawn->svg, keep != nullptr ? fs::path(keep) : dir.path(),
                                                              "PictureAndFrame", 1200, 900);
  if (!browser.skipped) EXPECT_EQ(browser.problem, "");

  // The compile road leaves the body unread, and the picture cannot be drawn from it: the page
  // is drawn with the picture's placeholder, and says so.
  auto unread = design::internal::compilation::compile_entry_file(folder / "Board.PrjPcb", {}, {});
  ASSERT_TRUE(unread) << unread.error().message();
  const auto placeholder = produce_root_design_graphics(*unread, pages.front().id, {});
  ASSERT_TRUE(placeholder) << placeholder.error().message();
  ASSERT_EQ(placeholder->approximated.size(), 1u);
  EXPECT_EQ(placeholder->approximated[0].reason, "unqualified_native_image_error_text");
  EXPECT_EQ(placeholder->paint_ir_json.find("draw_image"), std::string::npos);
  EXPECT_NE(placeholder->paint_bindings_json.find("\"reason\":\"unqualified_native_image_error_text\""),
            std::string::npos);
}

// Each page of the written project (Top once, Child once per placement) is drawn, its products
// checked and looked at, with exactly the commands, resources and bindings its records make.
TEST(PreparedGraphicsWrittenProject, SymbolsAChildPlacedTwicePortsAPictureAndAFrame) {
  norvex::testing::ScopedTempDir dir;
  const fs::path folder = write_symbols_project(dir.path());
  auto compiled = design::internal::compilation::compile_entry_file(folder / "Board.PrjPcb", {}, {}, sch::RowBodies::Inflated);
  ASSERT_TRUE(compiled) << compiled.error().message();
  const auto& pages = compiled->compilation.definitions.front().schematic->pages;
  ASSERT_EQ(pages.size(), 3u);

  const char* keep = std::getenv("NORVEX_KEEP_PAGE_GRAPHICS");
  const fs::path shots = keep != nullptr ? fs::path(keep) : dir.path();
  std::map<std::string, PageCounts> counts;
  std::map<std::string, std::string> child_products;
  std::vector<schematic::svg::testing::BrowserPage> looks;
  for (const auto& page : pages) {
    const std::string name = fs::path(page.document_path).stem().string();
    SCOPED_TRACE(name);
    const auto drawn = produce_root_design_graphics(*compiled, page.id, {});
    EXPECT_TRUE(drawn) << drawn.error().message();
    if (!drawn) continue;
    EXPECT_EQ(schematic::svg::testing::svg_xml_problems(drawn->svg), "");
    EXPECT_EQ(drawn->paint_bindings.scope.page_ref, page.physical_document_key);
    const std::string shot = name + "_" + std::to_string(counts.size());
    counts[shot] = counts_of(*drawn);
    std::cout << shot << ": " << counts[shot] << "\n";
    looks.push_back({drawn->svg, shot, 1200, 900});
    if (name == "Child") child_products[page.physical_document_key] = drawn->paint_ir_json;
  }
  // Every page as a browser shows it, all from one start of the browser.
  const auto looked = schematic::svg::testing::browser_check_pages(looks, shots);
  for (std::size_t i = 0; i < looked.size(); ++i) {
    if (!looked[i].skipped) EXPECT_EQ(looked[i].problem, "") << looks[i].name;
  }
  // The two placements of Child are two pages of one document: drawn alike, each bound to its
  // own physical document.
  ASSERT_EQ(child_products.size(), 2u);
  using S = jo::SourceBindingStatus;
  // Top: the page's frame and zones, the picture and the text frame as on the board of Top alone, and each
  // symbol in its group (its box) with one group per child: the entry (its shape's fill and
  // outline and its name), the sheet name and the file name, each bound to its record.
  PageCounts top;
  top.commands = 80;
  top.kinds = {{"begin_group", 15}, {"draw_image", 1},  {"draw_lines", 16}, {"draw_polygons", 4},
               {"draw_rounded_rectangle", 6}, {"draw_text", 23}, {"end_group", 15}};
  top.resources = 1;
  top.bindings = {{S::Exact, 11}, {S::NotApplicable, 4}};
  EXPECT_EQ(counts["Top_0"], top);
  // Child: the page's frame and zones, the port (its fill, outline and name) and the wire.
  PageCounts child;
  child.commands = 53;
  child.kinds = {{"begin_group", 7}, {"draw_lines", 17}, {"draw_polygons", 2}, {"draw_rounded_rectangle", 3},
                 {"draw_text", 17}, {"end_group", 7}};
  child.bindings = {{S::Exact, 3}, {S::NotApplicable, 4}};
  EXPECT_EQ(counts["Child_1"], child);
  EXPECT_EQ(counts["Child_2"], child);
}

// The draw_image command of a drawn page, and the page's resources.
struct DrawnPicture {
  std::vector<double> destination;
  std::vector<double> source_pixel;
  std::vector<std::pair<std::int64_t, std::int64_t>> resources;  // width and height of each
};

DrawnPicture picture_of(const PreparedSchematicGraphics& graphics) {
  DrawnPicture picture;
  const auto document = core::parse_json_strict(graphics.paint_ir_json);
  EXPECT_TRUE(document.has_value());
  if (!document) return picture;
  const auto numbers = [](const core::JsonValue& list) {
    std::vector<double> out;
    for (const auto& v : list.as_array()) out.push_back(v.as_number().to_double());
    return out;
  };
  for (const auto& command : document->find("commands")->as_array()) {
    if (command.find("kind")->as_string() != "draw_image") continue;
    picture.destination = numbers(*command.find("destination_mil"));
    picture.source_pixel = numbers(*command.find("source_pixel"));
  }
  for (const auto& resource : document->find("resources")->as_array()) {
    picture.resources.emplace_back(static_cast<std::int64_t>(resource.find("width_px")->as_number().to_double()),
                                   static_cast<std::int64_t>(resource.find("height_px")->as_number().to_double()));
  }
  return picture;
}

// The one page of a board of Top alone, drawn through the drawing road.
SchematicGraphicsResult<PreparedSchematicGraphics> draw_top(const fs::path& folder) {
  auto compiled = design::internal::compilation::compile_entry_file(folder / "Board.PrjPcb", {}, {}, sch::RowBodies::Inflated);
  EXPECT_TRUE(compiled) << compiled.error().message();
  if (!compiled) return std::unexpected(graphics_message_error("the board did not compile"));
  const auto& pages = compiled->compilation.definitions.front().schematic->pages;
  EXPECT_EQ(pages.size(), 1u);
  return produce_root_design_graphics(*compiled, pages.front().id, {});
}

// The picture record of kPictureAndFrame, linked to `file_name` instead of embedded.
std::string linked_picture(std::string_view file_name) {
  return "|RECORD=30|OwnerIndex=0|Location.X=100|Location.Y=100|Corner.X=200|Corner.Y=200|FileName=" +
         std::string(file_name) + "|KeepAspect=T|UniqueID=IMG";
}

// A linked picture is drawn from its file when the file lies inside the project's folder, found
// by the name beside the sheet or by the trail of a name absolute on the machine that drew it;
// anything else is refused as that picture's own, and nothing outside the folder is read: the
// page is drawn with the picture's placeholder, recorded with that refusal.
TEST(PreparedGraphicsWrittenProject, ALinkedPictureIsReadFromInsideTheProjectsFolderOnly) {
  norvex::testing::ScopedTempDir dir;
  const fs::path folder = dir.path() / "Board";
  const fs::path pictures = folder / "pictures";
  fs::create_directories(pictures / "folder.png");
  design::internal::assembly_parts::write_project_file(pictures / "logo.png", four_pixels());
  design::internal::assembly_parts::write_project_file(pictures / "notes.png", "not a picture");
  design::internal::assembly_parts::write_project_file(dir.path() / "outside.png", four_pixels());
  fs::create_symlink("logo.png", pictures / "alias.png");
  fs::create_symlink(dir.path() / "outside.png", pictures / "out.png");
  ASSERT_EQ(::mkfifo((pictures / "pipe.png").c_str(), 0600), 0);
  design::internal::assembly_parts::write_project_file(folder / "Board.PrjPcb", "[Document1]\r\nDocumentPath=Top.SchDoc\r\n");

  constexpr std::string_view kLoader = "unqualified_linked_image_loader";
  const struct {
    const char* name;
    std::string file_name;
    std::string_view refusal;  // empty: drawn; else the placeholder's reason
  } cases[] = {
      {"beside the sheet", "pictures\\logo.png", ""},
      {"absolute on the drawing machine", "D:\\Elsewhere\\Board\\pictures\\logo.png", ""},
      {"a link inside the folder", "pictures\\alias.png", ""},
      {"missing", "pictures\\missing.png", kLoader},
      {"outside the folder", "..\\outside.png", kLoader},
      {"a link out of the folder", "pictures\\out.png", kLoader},
      {"a pipe", "pictures\\pipe.png", kLoader},
      {"a folder", "pictures\\folder.png", kLoader},
      {"not a picture", "pictures\\notes.png", "unqualified_native_nonbitmap_image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_sheet(folder / "Top.SchDoc", {linked_picture(c.file_name)});
    const auto drawn = draw_top(folder);
    ASSERT_TRUE(drawn) << drawn.error().message();
    if (!c.refusal.empty()) {
      ASSERT_EQ(drawn->approximated.size(), 1u);
      EXPECT_EQ(drawn->approximated[0].reason, c.refusal);
      EXPECT_EQ(drawn->paint_ir_json.find("draw_image"), std::string::npos);
      continue;
    }
    EXPECT_TRUE(drawn->approximated.empty());
    EXPECT_EQ(schematic::svg::testing::svg_xml_problems(drawn->svg), "");
    const DrawnPicture picture = picture_of(*drawn);
    EXPECT_EQ(picture.source_pixel, (std::vector<double>{0, 0, 2, 2}));
    EXPECT_EQ(picture.resources, (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 2}}));
  }
}

// A sheet whose embedded picture decodes to more bytes than a page may hold is drawn, the
// picture reduced to fit yet in the place and at the size a small picture of its shape takes.
TEST(PreparedGraphicsWrittenProject, APictureOverThePageBudgetIsDrawnReducedInItsPlace) {
  norvex::testing::ScopedTempDir dir;
  // Kept, the board is left with its large picture, to be drawn by the program itself.
  const char* keep = std::getenv("NORVEX_KEEP_PAGE_GRAPHICS");
  const fs::path folder = (keep != nullptr ? fs::path(keep) : dir.path()) / "OverBudgetBoard";
  design::internal::assembly_parts::write_project_file(folder / "Board.PrjPcb", "[Document1]\r\nDocumentPath=Top.SchDoc\r\n");
  std::vector<DrawnPicture> drawn_pictures;
  for (const std::string& picture : {four_pixels(), core::testing::halves_png(6000, 6000)}) {
    write_sheet(folder / "Top.SchDoc", {kPictureAndFrame.front()}, {{"logo.png", picture, std::nullopt}});
    const auto drawn = draw_top(folder);
    ASSERT_TRUE(drawn) << drawn.error().message();
    EXPECT_EQ(schematic::svg::testing::svg_xml_problems(drawn->svg), "");
    drawn_pictures.push_back(picture_of(*drawn));
    if (keep != nullptr) {
      const auto browser = schematic::svg::testing::browser_check(drawn->svg, fs::path(keep), "ReducedPicture", 1200, 900);
      if (!browser.skipped) EXPECT_EQ(browser.problem, "");
    }
  }
  const DrawnPicture& small = drawn_pictures[0];
  const DrawnPicture& reduced = drawn_pictures[1];
  EXPECT_EQ(reduced.destination, small.destination);
  EXPECT_EQ(reduced.source_pixel, (std::vector<double>{0, 0, 5792, 5792}));
  EXPECT_EQ(reduced.resources, (std::vector<std::pair<std::int64_t, std::int64_t>>{{5792, 5792}}));
}

}  // namespace
}  // namespace norvex::prepared_graphics
