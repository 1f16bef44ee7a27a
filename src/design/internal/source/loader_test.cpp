/*
 * Tests the road from raw design bytes to a LoadedDesign, both for bundles built in memory and for
 * files in a temporary folder. The helpers at the top build small SchDoc files from record texts,
 * and their sheet record takes position 0, so the OwnerIndex numbers in the tests count from
 * there. Sources are normalized and checked first, then each sheet is parsed, and then project and
 * saved-structure names are resolved to indices into the loaded sheets. Those indices feed the
 * hierarchy mode, the compile order and the sheet parameters. In a project a bad sheet becomes a
 * diagnostic, while a standalone load returns an error, so many tests compare the full diagnostic
 * text, order included.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "design/internal/source/loader.hpp"
#include "design/internal/source/loader_diagnostics.hpp"
#include "design/internal/source/native_loader.hpp"
#include "design/internal/source/source_bundle.hpp"
#include "sch/pins/pin.hpp"
#include "sch/primitives/image_record.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"
#include "sch/schdoc/schdoc_writer.hpp"
#include "sch/storage/auxiliary_stream.hpp"

namespace norvex::design::internal::source {
namespace {

namespace fs = std::filesystem;
using sch::schdoc::testing::compound_file;
using sch::schdoc::testing::kSheet;
using sch::schdoc::testing::warehouse;

// The bytes of a SchDoc holding the sheet and these records (OwnerIndex 0 is the sheet).
std::string schdoc(const std::vector<std::string>& records = {}) {
  // The sheet goes in first, so the record at position i of the argument becomes record i + 1 of
  // the file. Every OwnerIndex and every records.at(n) in the tests depends on this shift.
  std::vector<std::string> all{std::string(kSheet)};
  all.insert(all.end(), records.begin(), records.end());
  return compound_file({{"FileHeader", warehouse(all)}});
}

// The two sheets differ in what the loader derives from them when the project gives no hierarchy
// mode: the port alone leads to mode 1, while the owned pair in the second sheet leads to mode 2.
// In that pair, OwnerIndex=1 points at the RECORD=15 entry, which follows the sheet.
const std::string kPortSheet = schdoc({"|RECORD=18|OwnerIndex=0|Name=P1"});
const std::string kHierarchySheet = schdoc({"|RECORD=15|OwnerIndex=0", "|RECORD=16|OwnerIndex=1|Name=E"});

// Writes one line per diagnostic in stored order, so a single string comparison checks severity,
// code, message, count and order together. The source_identity of a diagnostic shows up only as
// far as its message contains it.
std::string diagnostics_text(const LoadedDesign& design) {
  std::string out;
  for (const DesignDiagnostic& d : design.diagnostics) {
    out += std::string(diagnostic_severity_name(d.severity)) + " " + d.code + " " + d.message + "\n";
  }
  return out;
}

TEST(LoaderDiagnostics, OnePerCodeAndCaseFoldedIdentity) {
  LoaderDiagnostics diagnostics;
  LoaderUsage usage{100, 0};
  ASSERT_TRUE(diagnostics.push(DiagnosticSeverity::Error, kUnreadableProjectSchematic, "Sheets/A.S", usage));
  // The identity is charged twice, once inside the message and once on its own: 28 + 10 + 28 + 10
  // = 76.
  EXPECT_EQ(usage.used, 76u);  // message 28 + 10, code 28, identity 10
  // Same code and an identity that differs only in letter case, so the push succeeds but stores
  // nothing and leaves the usage at 76.
  ASSERT_TRUE(diagnostics.push(DiagnosticSeverity::Error, kUnreadableProjectSchematic, "sheets/a.s", usage));
  EXPECT_EQ(usage.used, 76u);
  // The code is part of the key: the same path under another code is a new diagnostic and is
  // charged again.
  ASSERT_TRUE(diagnostics.push(DiagnosticSeverity::Error, kUnresolvedProjectSchematic, "SHEETS/A.S", usage));
  // The two identities are an upper-case and a lower-case accented E in UTF-8, so the folding has
  // to reach beyond ASCII for the second push to be dropped.
  ASSERT_TRUE(diagnostics.push(DiagnosticSeverity::Warning, kUnreferencedSchematicSource, "\xC3\x89.SchDoc", usage));
  ASSERT_TRUE(diagnostics.push(DiagnosticSeverity::Warning, kUnreferencedSchematicSource, "\xC3\xA9.schdoc", usage));
  // Finishing takes the collector as an rvalue, so nothing may be pushed to it afterwards. Five
  // pushes leave three diagnostics, in the order of their first push and with the spelling that
  // came first.
  const auto finished = std::move(diagnostics).finish();
  ASSERT_EQ(finished.diagnostics.size(), 3u);
  EXPECT_EQ(finished.diagnostics[0].message, "design source did not load: Sheets/A.S");
  EXPECT_EQ(finished.diagnostics[1].message, "design source did not resolve: SHEETS/A.S");
  EXPECT_EQ(finished.diagnostics[2].message, "design source is not referenced by project: \xC3\x89.SchDoc");
  EXPECT_EQ(finished.diagnostic_bytes, usage.used);
  // 76 for the first diagnostic, 79 for the second and 91 for the third give 246. The accented
  // letter counts as two bytes, which makes that identity 9 bytes long.
  EXPECT_EQ(finished.diagnostic_bytes, 76u + (31 + 10 + 28 + 10) + (44 + 9 + 29 + 9));
}

TEST(ValidateSourceBundle, RefusesInconsistentBundles) {
  using Sources = std::vector<std::pair<std::string, std::string>>;
  // The first two members are the project's identity and bytes, which must come together. The
  // error is compared as its full structured text, so a changed field name or reason fails the row
  // as well.
  struct Case {
    std::optional<std::string> identity;
    std::optional<std::string> bytes;
    Sources sources;
    std::string error;
  };
  const std::string project_source =
      "InvalidSourceBundle { field: \"project_source\", reason: \"project identity must be present exactly when project "
      "bytes are present\" }";
  const std::string duplicate =
      "InvalidSourceBundle { field: \"source_identity\", reason: \"duplicate normalized source identity under the "
      "portable lowercase comparator\" }";
  const std::string empty =
      "InvalidSourceBundle { field: \"source_identity\", reason: \"source identity normalizes to an empty path\" }";
  // The first two rows give one half of the project without the other. The fourth shows that the
  // project's identity shares one name space with the sheets, so a sheet may not repeat it in
  // another case. Both \".\" and \"a/..\" reduce to nothing and are refused, and the last row is
  // one byte over the 4096 byte limit.
  for (const Case& c : std::initializer_list<Case>{
           {"Main.PrjPcb", std::nullopt, {}, project_source},
           {std::nullopt, "", {}, project_source},
           {std::nullopt, std::nullopt, {{"Sheets/Power.SchDoc", ""}, {"sheets/POWER.schdoc", ""}}, duplicate},
           {"Main.PrjPcb", "", {{"MAIN.prjpcb", ""}}, duplicate},
           {std::nullopt, std::nullopt, {{".", ""}}, empty},
           {std::nullopt, std::nullopt, {{"a/..", ""}}, empty},
           {std::nullopt, std::nullopt, {{std::string(4097, 'x'), ""}},
            "LimitExceeded { phase: \"source_bundle\", resource: \"source_identity_bytes\", actual: 4097, limit: 4096, "
            "source_identity: Some(\"" + std::string(4097, 'x') + "\") }"},
       }) {
    const auto result = validate_source_bundle(c.identity, c.bytes, c.sources, std::nullopt, std::nullopt, {});
    // A fatal assertion leaves the test here, so error() is not asked of a result that holds a
    // value.
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().structured(), c.error);
  }
  // Backslashes become slashes and the \".\" segment goes away, but letter case is kept: folding
  // serves the duplicate check and does not alter the stored identity. The fifth argument comes
  // back as the annotation bytes.
  const auto normalized =
      validate_source_bundle("Boards\\Main.PrjPcb", "", {{"Boards\\.\\Top.SchDoc", "x"}}, std::nullopt, "a", {}).value();
  EXPECT_EQ(normalized.project_identity, "Boards/Main.PrjPcb");
  EXPECT_EQ(normalized.sources[0].first, "Boards/Top.SchDoc");
  EXPECT_EQ(normalized.annotation_bytes, "a");

  // Only the document count is lowered, so three distinct sheets fail on that limit alone. The
  // error names no source because the count belongs to the bundle as a whole.
  project::DesignLimits two;
  two.schematic_documents = 2;
  EXPECT_EQ(validate_source_bundle(std::nullopt, std::nullopt, {{"a", ""}, {"b", ""}, {"c", ""}}, std::nullopt, std::nullopt,
                                   two)
                .error()
                .structured(),
            "LimitExceeded { phase: \"source_bundle\", resource: \"schematic_documents\", actual: 3, limit: 2, "
            "source_identity: None }");
}

TEST(LoadStandaloneSource, OneReadableSchDocAndNothingElse) {
  const std::string refused =
      "InvalidSourceBundle { field: \"standalone_source\", reason: \"standalone loading requires exactly one SchDoc and no "
      "project or auxiliary bytes\" }";
  // The bundle is filled by position: sheets, project identity, project bytes, saved structure,
  // annotation. Both sheets here are readable, so the refusal comes from their number and not from
  // their content.
  DesignSourceBundle two{{{"a.SchDoc", kPortSheet}, {"b.SchDoc", kPortSheet}}, {}, {}, {}, {}};
  EXPECT_EQ(load_standalone_source(two, {}).error().structured(), refused);
  DesignSourceBundle with_annotation{{{"a.SchDoc", kPortSheet}}, {}, {}, {}, "x"};
  EXPECT_EQ(load_standalone_source(with_annotation, {}).error().structured(), refused);

  // The only sheet of a standalone load has nothing to fall back on, so a failed parse is the
  // result's error and names the sheet. In a project the same failure is a diagnostic and the load
  // goes on.
  DesignSourceBundle unreadable{{{"Sheets/Bad.SchDoc", "not a compound file"}}, {}, {}, {}, {}};
  const auto error = load_standalone_source(unreadable, {}).error();
  // Checked fatally because std::get on the next line throws when the variant holds another
  // alternative.
  ASSERT_TRUE(std::holds_alternative<DesignError::Schematic>(error.kind));
  EXPECT_EQ(std::get<DesignError::Schematic>(error.kind).source_identity, "Sheets/Bad.SchDoc");

  DesignSourceBundle one{{{"Sheets/Good.SchDoc", kPortSheet}}, {}, {}, {}, {}};
  const LoadedDesign design = load_standalone_source(one, {}).value();
  // The single sheet at index 0 fills every role: top level, compile order and referenced
  // document. Mode 3 is not derived from the content, since the same port sheet leads to mode 1 in
  // a project.
  EXPECT_EQ(design.top_level_document, 0u);
  EXPECT_EQ(design.effective_hierarchy_mode, 3u);
  EXPECT_EQ(design.compile_order, std::vector<std::size_t>{0});
  EXPECT_EQ(design.referenced_document_copy, std::vector<std::size_t>{0});
  // The document keeps only the last path segment as its file name, while the source identity
  // keeps the folders.
  EXPECT_EQ(design.schematic_sources[0].document.filename, "Good.SchDoc");
  EXPECT_FALSE(design.project || design.raw_options || design.annotation_state);
  EXPECT_TRUE(design.diagnostics.empty());
}

// Every compile types the pins, parameters and designators that take part, so the loaded sheet
// reads them typed, those of a part set aside with them, and never holds their fields' form;
// every other record stays as read. None counts as changed.
TEST(LoadStandaloneSource, HoldsTheRecordsEveryCompileTypesTyped) {
  // With the sheet at 0, the first part is record 1 and its pin, parameter and designator are 2, 3
  // and 4. The second part is record 6, and its pin and parameter are 7 and 8, so OwnerIndex must
  // be 1 or 6. Adding or moving a record shifts these numbers and the index lists below.
  const std::string bytes = schdoc({
      "|RECORD=1|OwnerIndex=0|LibReference=R|PartCount=2|CurrentPartId=1|UniqueID=AAAAAAAA",
      "|RECORD=2|OwnerIndex=1|OwnerPartId=1|Name=A|Designator=1|Location.X=10|Location.Y=20|SwapIDPart=x",
      "|RECORD=41|OwnerIndex=1|Name=Value|Text=10k",
      "|RECORD=34|OwnerIndex=1|Name=Designator|Text=R1",
      "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=0|Y1=0|X2=10|Y2=0",
      "|RECORD=1|OwnerIndex=0|LibReference=S|PartCount=2|CurrentPartId=1|UniqueID=BBBBBBBB|IgnoreOnLoad=T",
      "|RECORD=2|OwnerIndex=6|OwnerPartId=1|Name=B|Designator=1|Location.X=30|Location.Y=20",
      "|RECORD=41|OwnerIndex=6|Name=Value|Text=1k",
  });
  // The plain reader parses the same bytes as a baseline, so any difference found below comes from
  // the loader.
  const auto read = sch::schdoc::parse_schdoc_bytes(bytes);
  ASSERT_TRUE(read.has_value()) << read.error().structured();
  DesignSourceBundle one{{{"Sheet.SchDoc", bytes}}, {}, {}, {}, {}};
  const LoadedDesign design = load_standalone_source(one, {}).value();
  const auto& as_read = read->in(sch::schdoc::Warehouse::FileHeader).records;
  const auto& loaded = design.schematic_sources[0].document.in(sch::schdoc::Warehouse::FileHeader).records;
  ASSERT_EQ(loaded.size(), as_read.size());
  // The five records must start out held as fields. Otherwise the loop below would pass without
  // the loader having typed anything.
  for (std::size_t i : {2u, 3u, 4u, 7u, 8u}) ASSERT_TRUE(as_read[i].held_as_fields()) << i;
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    const bool typed_now = i == 2 || i == 3 || i == 4 || i == 7 || i == 8;
    // For the five listed records the right side is false, and for the rest it is whatever the
    // plain reader gave. This catches a record typed needlessly as well as one left untyped.
    EXPECT_EQ(loaded[i].held_as_fields(), as_read[i].held_as_fields() && !typed_now) << i;
    EXPECT_EQ(loaded[i].may_have_changed(), as_read[i].may_have_changed()) << i;
  }
  // Typing drops the fields' form, so a less common field such as SwapIDPart has to survive in the
  // typed pin.
  EXPECT_EQ(loaded[2].get_if<sch::SchRecordVariant::Pin>()->swap_id_part.value, "x");
}

// The compile road draws no picture: a sheet's pictures are neither inflated nor held, so one
// whose compressed body is damaged (which the full reader refuses) still loads, its row and its
// Image record keeping only the name.
TEST(LoadStandaloneSource, PicturesAreNeitherInflatedNorRefused) {
  // A PNG signature followed by a word is enough, because the tests treat the picture as plain
  // bytes and do not decode it.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "picture";
  const std::vector<sch::AuxiliaryRow> rows{{"logo.png", png, std::nullopt}};
  std::string storage = sch::encode_auxiliary_stream("Icon storage", rows).value();
  bool binary_mode = false;
  sch::BlobBudget budget;
  // Decoded once only to learn how long the compressed body is, so that exactly those bytes can be
  // damaged.
  const auto decoded = sch::decode_auxiliary_stream(storage, "Icon storage", binary_mode, budget).value();
  const std::size_t compressed = decoded.rows.at(0).stored_bytes.value().size();
  // The body of the only row ends the stream, so overwriting the tail with the same number of
  // bytes leaves the row's name and the lengths before it intact. A second row, or a replacement
  // of another length, would damage the framing instead.
  storage.replace(storage.size() - compressed, compressed, std::string(compressed, '\xff'));
  const std::string sheet = compound_file(
      {{"FileHeader", warehouse({std::string(kSheet), "|RECORD=30|OwnerIndex=0|FileName=logo.png|EmbedImage=T"})},
       {"Storage", storage}});
  // Shows that the damage is real: the full reader refuses this sheet, so the successful load
  // below can only come from skipping the picture's body.
  ASSERT_FALSE(sch::schdoc::parse_schdoc_bytes(sheet).has_value());

  // The bundle's last member, the choice of row bodies, is left at its default here. The drawing
  // test below sets it to Inflated.
  DesignSourceBundle bundle{{{"Sheets/Pictures.SchDoc", sheet}}, {}, {}, {}, {}};
  const auto design = load_standalone_source(std::move(bundle), {});
  ASSERT_TRUE(design.has_value()) << design.error().structured();
  const sch::schdoc::SchDocument& document = design->schematic_sources.at(0).document;
  ASSERT_EQ(document.image_storage.size(), 1u);
  EXPECT_EQ(document.image_storage[0].name, "logo.png");
  // Neither the inflated nor the compressed bytes are kept, so the picture cannot be recovered
  // later from this document.
  EXPECT_TRUE(document.image_storage[0].data.empty());
  EXPECT_FALSE(document.image_storage[0].stored_bytes.has_value());
  const auto* image =
      document.in(sch::schdoc::Warehouse::FileHeader).records.at(1).get_if<sch::SchRecordVariant::Image>();
  ASSERT_NE(image, nullptr);
  // The record itself is present while its payload is null, so code that handles documents loaded
  // this way must test the pointer before use.
  EXPECT_EQ(image->payload, nullptr);
}

// A road that draws the sheets reads their pictures whole: the Image record is bound to the
// inflated body, and a damaged body refuses the sheet as the full reader does.
TEST(LoadStandaloneSource, ADrawingRoadInflatesThePictures) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "picture";
  const std::vector<sch::AuxiliaryRow> rows{{"logo.png", png, std::nullopt}};
  const std::string storage = sch::encode_auxiliary_stream("Icon storage", rows).value();
  // Everything but the storage stream is the same for the intact and the damaged sheet, so their
  // different outcomes come from that stream alone.
  const auto sheet_with = [&](const std::string& stored) {
    return compound_file(
        {{"FileHeader", warehouse({std::string(kSheet), "|RECORD=30|OwnerIndex=0|FileName=logo.png|EmbedImage=T"})},
         {"Storage", stored}});
  };
  DesignSourceBundle bundle{{{"Sheets/Pictures.SchDoc", sheet_with(storage)}}, {}, {}, {}, {}, sch::RowBodies::Inflated};
  const auto design = load_standalone_source(std::move(bundle), {});
  ASSERT_TRUE(design.has_value()) << design.error().structured();
  const sch::schdoc::SchDocument& document = design->schematic_sources.at(0).document;
  ASSERT_EQ(document.image_storage.size(), 1u);
  EXPECT_EQ(document.image_storage[0].data, png);
  const auto* image =
      document.in(sch::schdoc::Warehouse::FileHeader).records.at(1).get_if<sch::SchRecordVariant::Image>();
  ASSERT_NE(image, nullptr);
  // Fatal because the next line reads through the pointer.
  ASSERT_NE(image->payload, nullptr);
  EXPECT_EQ(*image->payload, png);

  std::string damaged = storage;
  // The inflated road keeps the compressed bytes beside the inflated ones, so the length to
  // overwrite can be taken from the document just loaded.
  const std::size_t compressed = design->schematic_sources.at(0).document.image_storage[0].stored_bytes.value().size();
  damaged.replace(damaged.size() - compressed, compressed, std::string(compressed, '\xff'));
  DesignSourceBundle refused{{{"Sheets/Pictures.SchDoc", sheet_with(damaged)}}, {}, {}, {}, {}, sch::RowBodies::Inflated};
  // The variable holds the whole result, not only its error, so the checks below first confirm
  // that there is no value.
  const auto error = load_standalone_source(std::move(refused), {});
  ASSERT_FALSE(error.has_value());
  EXPECT_TRUE(std::holds_alternative<DesignError::Schematic>(error.error().kind)) << error.error().structured();
}

TEST(ProjectResolution, PathsOrdersAndModes) {
  // A relative document path is taken from the project's folder, and a project without a folder
  // adds nothing. A path with a drive letter stands as it is. Without a project identity only the
  // slashes change, and a leading \"..\" is kept.
  EXPECT_EQ(resolve_project_document("Boards/Main/Main.PrjPcb", "Sheets/Power.SchDoc"), "Boards/Main/Sheets/Power.SchDoc");
  EXPECT_EQ(resolve_project_document("Main.PrjPcb", "Sheets/Power.SchDoc"), "Sheets/Power.SchDoc");
  EXPECT_EQ(resolve_project_document("Boards/Main.PrjPcb", "C:/Designs/Power.SchDoc"), "C:/Designs/Power.SchDoc");
  EXPECT_EQ(resolve_project_document(std::nullopt, "..\\Shared\\Power.SchDoc"), "../Shared/Power.SchDoc");
  // The first list keeps its order and the second adds only what is not yet there: from {1, 0, 1}
  // the 0 is already present and the second 1 is a repeat, which gives {2, 0, 1}.
  EXPECT_EQ(order_with_saved_structure({2, 0}, {1, 0, 1}), (std::vector<std::size_t>{2, 0, 1}));
  EXPECT_EQ(companion_file_text("Boards/Main.PrjPcb", "Annotation"), "Boards/Main.Annotation");
  // Only the last extension of the file name is replaced, so \"Main.Rev\" keeps its inner dot. The
  // dot in the folder \"a.b\" is no extension, so \"a.b/Main\" gets the new one appended.
  for (const auto& [project, companion] : std::initializer_list<std::pair<const char*, const char*>>{
           {"Boards/Main.PrjPcb", "Boards/Main.PrjPcbStructure"},
           {"Main.PrjPcb", "Main.PrjPcbStructure"},
           {"Main.Rev.PrjPcb", "Main.Rev.PrjPcbStructure"},
           {"a.b/Main", "a.b/Main.PrjPcbStructure"}}) {
    EXPECT_EQ(companion_file_identity(project, "PrjPcbStructure").value(), companion);
  }
}

// A project bundle: the hierarchy mode comes from the project when it gives one, else from the
// referenced documents; the compile order adds the saved order only in the hierarchical modes.
TEST(LoadProjectSource, DerivesTheModeAndTheCompileOrder) {
  const std::string documents = "[Document1]\nDocumentPath=A.SchDoc\n[Document2]\nDocumentPath=B.SchDoc\n";
  // C is listed before B on purpose: C has to be reported and passed over without stopping B from
  // resolving to index 1.
  const std::string structure = "FileName=C.SchDoc\nFileName=B.SchDoc\n";
  struct Case {
    std::string design;
    std::string a;
    std::string b;
    std::uint32_t mode;
    std::vector<std::size_t> order;
  };
  // Without a given mode, a port leads to 1, a hierarchy pair to 2 even beside a port, and blank
  // sheets to 3. The value 0 falls back to this derivation. So does the unreadable first value,
  // and the later HierarchyMode=2 does not replace it, since the result is 3. The values 4 and 7
  // are taken as written.
  for (const Case& c : std::initializer_list<Case>{
           {"", kPortSheet, schdoc(), 1, {0, 1}},
           {"", kPortSheet, kHierarchySheet, 2, {0, 1}},
           {"[Design]\nHierarchyMode=0\n", schdoc(), schdoc(), 3, {0, 1}},
           {"[Design]\nHierarchyMode=x\n[Design]\nHierarchyMode=2\n", schdoc(), schdoc(), 3, {0, 1}},
           {"[Design]\nHierarchyMode=4\n", schdoc(), schdoc(), 4, {0, 1}},
           {"[Design]\nHierarchyMode=7\n", schdoc(), schdoc(), 7, {0, 1}},
       }) {
    // C.SchDoc is loaded but named by no project document: the saved structure cannot bring it in.
    DesignSourceBundle bundle{{{"A.SchDoc", c.a}, {"B.SchDoc", c.b}, {"C.SchDoc", kPortSheet}},
                              "Main.PrjPcb",
                              c.design + documents + "[Document3]\nDocumentPath=C.PcbDoc\n",
                              structure,
                              std::nullopt};
    // C.SchDoc appears under two codes because saved names are matched against the project's
    // referenced documents, not against everything loaded. The PcbDoc entry is no schematic and
    // produces no diagnostic.
    const LoadedDesign design = load_project_source(bundle, {}).value();
    EXPECT_EQ(design.effective_hierarchy_mode, c.mode) << c.design;
    EXPECT_EQ(design.referenced_documents, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(design.saved_structure_order, std::vector<std::size_t>{1});
    // B is the only saved sheet that resolves and the project already lists it, so the order stays
    // {0, 1} in every row, whichever mode applies.
    EXPECT_EQ(design.compile_order, c.order) << c.design;
    EXPECT_EQ(diagnostics_text(design),
              "error unresolved_saved_structure_schematic design source did not resolve: C.SchDoc\n"
              "warning unreferenced_schematic_source design source is not referenced by project: C.SchDoc\n");
  }

  DesignSourceBundle no_project{{{"A.SchDoc", kPortSheet}}, {}, {}, {}, {}};
  EXPECT_EQ(load_project_source(no_project, {}).error().structured(),
            "InvalidSourceBundle { field: \"project_source\", reason: \"project loading requires project identity and "
            "bytes\" }");
}

// A sheet whose Weight leaves records unread still loads, with a warning naming the sheet and
// what was not read; a sheet whose frames do not hold together does not load. Both in a project
// and alone.
TEST(LoadProjectSource, ASheetReadInPartIsAWarningOfTheLoad) {
  // The weight promises one object record while the sheet and the port make two, so the port is
  // the one left unread.
  const std::string header = "|HEADER=Mivron for Windows - Schematic Capture Binary File Version 5.0|Weight=1";
  const std::string short_weight = compound_file({{"FileHeader", sch::schdoc::testing::framed_text_record(header) +
                                                                     sch::schdoc::testing::framed_text_record(kSheet) +
                                                                     sch::schdoc::testing::framed_text_record(
                                                                         "|RECORD=18|OwnerIndex=0|Name=P1")}});
  // Dropping the last byte makes the final frame announce more bytes than remain, which is damage
  // to the framing rather than a wrong count.
  std::string cut = warehouse({std::string(kSheet)});
  cut.resize(cut.size() - 1);
  const std::string damaged = compound_file({{"FileHeader", cut}});
  const std::string documents = "[Document1]\nDocumentPath=A.SchDoc\n[Document2]\nDocumentPath=B.SchDoc\n";
  DesignSourceBundle bundle{{{"A.SchDoc", short_weight}, {"B.SchDoc", damaged}}, "Main.PrjPcb", documents,
                            std::nullopt, std::nullopt};
  const LoadedDesign design = load_project_source(bundle, {}).value();
  // B is reported twice: once when its bytes fail to parse and once when the project's reference
  // finds no loaded sheet for it. Diagnostics of the reading come before those of the resolution.
  EXPECT_EQ(diagnostics_text(design),
            "warning partly_read_schematic_source design source was read in part: FileHeader stream: Weight=1 but 2 "
            "object records follow, 1 not read, in A.SchDoc\n"
            "error unreadable_project_schematic design source did not load: B.SchDoc\n"
            "error unresolved_project_schematic design source did not resolve: B.SchDoc\n");

  // The shortfall stays a warning without a project too, unlike a sheet that fails to parse.
  DesignSourceBundle alone{{{"A.SchDoc", short_weight}}, {}, {}, {}, {}};
  EXPECT_EQ(diagnostics_text(load_standalone_source(alone, {}).value()),
            "warning partly_read_schematic_source design source was read in part: FileHeader stream: Weight=1 but 2 "
            "object records follow, 1 not read, in A.SchDoc\n");
}

// Many sheets, read side by side, of very different sizes so that they finish out of order: the
// documents and the diagnostics come out in the order of the sheets, as read one by one. The
// sheets hold a few MiB together, as a project must for its sheets to be read side by side.
TEST(LoadProjectSource, SheetsReadSideBySideKeepTheirOrder) {
  std::vector<std::pair<std::string, std::string>> sheets;
  std::string documents;
  std::string expected;
  const std::string description(500, 'd');
  for (int i = 0; i < 12; ++i) {
    const std::string name = "S" + std::to_string(i) + ".SchDoc";
    std::vector<std::string> records;
    // The sheets shrink from 1800 records to 150, so the first ones take longest and the later
    // ones tend to finish before them. The readable sheets hold 8550 records with 500 bytes of
    // description each, over 4 MB. Much smaller numbers could leave the sheets below the size at
    // which they are read side by side.
    for (int port = 0; port < (12 - i) * 150; ++port) {
      records.push_back("|RECORD=18|OwnerIndex=0|Name=P" + std::to_string(port) + "|Description=" + description);
    }
    sheets.emplace_back(name, i % 4 == 1 ? std::string("junk") : schdoc(records));
    documents += "[Document" + std::to_string(i + 1) + "]\nDocumentPath=" + name + "\n";
    if (i % 4 == 1) expected += "error unreadable_project_schematic design source did not load: " + name + "\n";
  }
  // Visits sheets 1, 5 and 9, the same ones that hold junk above. A separate loop is needed
  // because all unreadable reports come before the first unresolved one.
  for (int i = 1; i < 12; i += 4) {
    expected += "error unresolved_project_schematic design source did not resolve: S" + std::to_string(i) + ".SchDoc\n";
  }
  DesignSourceBundle bundle{sheets, "Main.PrjPcb", documents, std::nullopt, std::nullopt};
  const LoadedDesign design = load_project_source(bundle, {}).value();
  std::vector<std::string> loaded;
  for (const auto& source : design.schematic_sources) loaded.push_back(source.source_identity);
  std::vector<std::string> readable;
  for (int i = 0; i < 12; ++i) {
    if (i % 4 != 1) readable.push_back("S" + std::to_string(i) + ".SchDoc");
  }
  EXPECT_EQ(loaded, readable);
  EXPECT_EQ(diagnostics_text(design), expected);
}

TEST(LoadProjectSource, SavedStructureNamesResolveOnceAndTheTopLevelMayBeMissing) {
  // Indices count loaded sheets only: Bad.SchDoc drops out, so Sub/Sheet.SchDoc is 0 and
  // Top.SchDoc is 1. Both spellings in the saved structure, the bare file name and the path, lead
  // to index 0, which is kept once.
  DesignSourceBundle bundle{{{"Sub/Sheet.SchDoc", schdoc()}, {"Bad.SchDoc", "junk"}, {"Top.SchDoc", schdoc()}},
                            "Main.PrjPcb",
                            "[Document1]\nDocumentPath=Top.SchDoc\n[Document2]\nDocumentPath=Sub\\Sheet.SchDoc\n"
                            "[Document3]\nDocumentPath=Bad.SchDoc\n",
                            "FileName=Sheet.SchDoc\nFileName=Sub/Sheet.SchDoc\nRecord=TopLevelDocument|FileName=Gone.SchDoc\n",
                            std::nullopt};
  const LoadedDesign design = load_project_source(bundle, {}).value();
  ASSERT_EQ(design.schematic_sources.size(), 2u);
  EXPECT_EQ(design.schematic_sources[1].source_identity, "Top.SchDoc");
  EXPECT_EQ(design.referenced_documents, (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(design.saved_structure_order, std::vector<std::size_t>{0});
  // A top-level name that does not resolve leaves the index empty and does not fail the load. The
  // same name is reported under two codes, as a saved sheet and as the top level.
  EXPECT_EQ(design.top_level_document, std::nullopt);
  EXPECT_EQ(diagnostics_text(design),
            "error unreadable_project_schematic design source did not load: Bad.SchDoc\n"
            "error unresolved_project_schematic design source did not resolve: Bad.SchDoc\n"
            "error unresolved_saved_structure_schematic design source did not resolve: Gone.SchDoc\n"
            "error unresolved_saved_structure_top_level design source did not resolve: Gone.SchDoc\n");
  EXPECT_FALSE(design.annotation_state);
}

TEST(LoadProjectSource, SheetParametersFollowTheCompileOrder) {
  // In A the component is record 3, so the parameter with OwnerIndex=3 belongs to it and not to
  // the sheet. The skipped parameter carries IgnoreOnLoad, and C is loaded but not listed by the
  // project. None of these three may reach the result.
  DesignSourceBundle bundle{
      {{"A.SchDoc", schdoc({"|RECORD=41|OwnerIndex=0|Name=Revision|Text=A", "|RECORD=41|OwnerIndex=0|Name=revision|Text=a",
                            "|RECORD=1|OwnerIndex=0", "|RECORD=41|OwnerIndex=3|Name=Owner|Text=component",
                            "|RECORD=41|OwnerIndex=0|Name=Skipped|Text=x|IgnoreOnLoad=T"})},
       {"B.SchDoc", schdoc({"|RECORD=41|OwnerIndex=0|Name=Revision|Text=B"})},
       {"C.SchDoc", schdoc({"|RECORD=41|OwnerIndex=0|Name=Unlisted|Text=c"})}},
      "Main.PrjPcb",
      "[Document1]\nDocumentPath=A.SchDoc\n[Document2]\nDocumentPath=B.SchDoc\n",
      std::nullopt,
      std::nullopt};
  const LoadedDesign design = load_project_source(bundle, {}).value();
  // A adds Revision=A and then revision=a, which are two entries because case counts. B then
  // overwrites the first value in place, so Revision keeps its position and ends as B.
  EXPECT_EQ(design.raw_options->extra_parameters,
            (std::vector<std::pair<std::string, std::string>>{{"Revision", "B"}, {"revision", "a"}}));
}

// Binary mode keeps the CRLF line ends as given. The stream is a temporary, so it is flushed and
// closed at the end of the statement, before a loader opens the file.
void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Writes a SchDoc through the document writer.
void write_schdoc(const fs::path& path, const std::vector<std::string>& records) {
  fs::create_directories(path.parent_path());
  const auto document = sch::schdoc::parse_schdoc_bytes(schdoc(records)).value();
  // A failed assertion marks the test as failed but returns only from this helper; the calling
  // test goes on.
  ASSERT_TRUE(sch::schdoc::save_schdoc_file(document, path).has_value());
}

// A project folder as the design tool leaves it: the project with its schematic sheets, its
// saved structure and its annotation file, and a few documents that do not load.
TEST(LoadNativeProject, LoadsAProjectFolder) {
  testing::ScopedTempDir dir;
  const fs::path boards = dir.path() / "Boards";
  // Seven references, of which only Top and Power load. The others are a missing file, junk bytes,
  // a folder with a sheet's name, a symbolic link to a sheet, and a PcbDoc that is no schematic.
  write_file(boards / "Main.PrjPcb",
             "[Design]\r\nChannelDesignatorFormatString=$Component_$RoomName\r\n"
             "[Document1]\r\nDocumentPath=Sheets\\Top.SchDoc\r\n[Document2]\r\nDocumentPath=Sheets\\Power.SchDoc\r\n"
             "[Document3]\r\nDocumentPath=Missing.SchDoc\r\n[Document4]\r\nDocumentPath=Broken.SchDoc\r\n"
             "[Document5]\r\nDocumentPath=Folder.SchDoc\r\n[Document6]\r\nDocumentPath=Sheets\\PowerLink.SchDoc\r\n"
             "[Document7]\r\nDocumentPath=Main.PcbDoc\r\n[Parameter1]\r\nName=Revision\r\nValue=A\r\n");
  write_schdoc(boards / "Sheets" / "Top.SchDoc", {"|RECORD=15|OwnerIndex=0", "|RECORD=16|OwnerIndex=1|Name=PWR",
                                                  "|RECORD=41|OwnerIndex=0|Name=Title|Text=Top"});
  write_schdoc(boards / "Sheets" / "Power.SchDoc",
               {"|RECORD=18|OwnerIndex=0|Name=PWR", "|RECORD=41|OwnerIndex=0|Name=Title|Text=Power"});
  // The target is relative to the link's own folder, so it points at the Power sheet written just
  // before. The link is therefore not dangling, and its failure to resolve comes from its being a
  // link.
  fs::create_symlink("Power.SchDoc", boards / "Sheets" / "PowerLink.SchDoc");
  write_file(boards / "Broken.SchDoc", "not a compound file");
  fs::create_directories(boards / "Folder.SchDoc");
  // The file starts with a UTF-8 byte order mark, which has to be skipped for the first record to
  // be recognised as the top-level one. The names carry no folder, so they must be found by file
  // name among the sheets under Sheets.
  write_file(boards / "Main.PrjPcbStructure",
             "\xEF\xBB\xBFRecord=TopLevelDocument|FileName=Top.SchDoc\r\n"
             "Record=SheetSymbol|SourceDocument=Top.SchDoc|FileName=Power.SchDoc|SheetNumber=2\r\n"
             "Record=SheetSymbol|FileName=Extra.SchDoc\r\n");
  write_file(boards / "Main.Annotation",
             "[DesignatorManager]\r\nLogicalDesignator1=R1\r\nUniqueId1=ABCDEFGH\r\nPhysicalDesignator1=R1_A\r\n"
             "[SheetNumberManager]\r\nDocumentName1=Power.SchDoc\r\nSheetNumber1=2\r\n");

  const fs::path root = canonicalize_project_root(dir.path()).value();
  // The project path is given relative to the canonical root, and the identities in the result are
  // relative to it too, with forward slashes.
  const LoadedDesign design = load_native_project(root, "Boards/Main.PrjPcb", {}).value();

  ASSERT_EQ(design.schematic_sources.size(), 2u);
  EXPECT_EQ(design.schematic_sources[0].source_identity, "Boards/Sheets/Top.SchDoc");
  EXPECT_EQ(design.schematic_sources[1].source_identity, "Boards/Sheets/Power.SchDoc");
  EXPECT_EQ(design.schematic_sources[1].document.filename, "Power.SchDoc");
  EXPECT_EQ(design.referenced_documents, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(design.referenced_document_copy, design.referenced_documents);
  EXPECT_EQ(design.saved_structure_order, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(design.compile_order, (std::vector<std::size_t>{0, 1}));
  // The project gives no mode, and the pair in Top.SchDoc leads to mode 2 although Power.SchDoc
  // holds a port.
  EXPECT_EQ(design.effective_hierarchy_mode, 2u);
  EXPECT_EQ(design.top_level_document, 0u);
  // Only Broken.SchDoc was read and failed to parse, so it alone has an unreadable entry. The
  // missing file, the folder and the link go straight to unresolved. Project documents come out in
  // project order, followed by the saved structure's name as it was written.
  EXPECT_EQ(diagnostics_text(design),
            "error unreadable_project_schematic design source did not load: Boards/Broken.SchDoc\n"
            "error unresolved_project_schematic design source did not resolve: Boards/Missing.SchDoc\n"
            "error unresolved_project_schematic design source did not resolve: Boards/Broken.SchDoc\n"
            "error unresolved_project_schematic design source did not resolve: Boards/Folder.SchDoc\n"
            "error unresolved_project_schematic design source did not resolve: Boards/Sheets/PowerLink.SchDoc\n"
            "error unresolved_saved_structure_schematic design source did not resolve: Extra.SchDoc\n");

  ASSERT_TRUE(design.project);
  EXPECT_EQ(design.project->source_identity, "Boards/Main.PrjPcb");
  ASSERT_TRUE(design.saved_structure);
  // Only the record that has a SheetNumber gives a pair; the one for Extra.SchDoc has none.
  EXPECT_EQ(design.saved_structure->sheet_numbers,
            (std::vector<std::pair<std::string, std::string>>{{"Power.SchDoc", "2"}}));
  ASSERT_TRUE(design.annotation_state);
  EXPECT_EQ(design.annotation_state->path, "Boards/Main.Annotation");
  ASSERT_EQ(design.annotation_state->designators.size(), 1u);
  EXPECT_EQ(design.annotation_state->designators[0].physical_designator, "R1_A");
  EXPECT_EQ(design.annotation_state->sheet_numbers.size(), 1u);

  ASSERT_TRUE(design.raw_options);
  EXPECT_EQ(design.raw_options->channel_designator_format, "$Component_$RoomName");
  EXPECT_EQ(design.raw_options->parameters, (std::vector<std::pair<std::string, std::string>>{{"Revision", "A"}}));
  // Top sets Title first and Power, later in the compile order, replaces the value. The project's
  // own Revision stays in its separate list.
  EXPECT_EQ(design.raw_options->extra_parameters, (std::vector<std::pair<std::string, std::string>>{{"Title", "Power"}}));
  // The annotation identity, the diagnostics, the options' texts and the sheet parameters
  // (Title held twice with its first value, then the second value).
  EXPECT_EQ(design.generated_string_bytes, 22 + design.diagnostic_bytes + 20 + 9 + (3 + 10) + 5);
  EXPECT_GT(design.source_counts.document_records, 0u);

  std::vector<SourceView> views;
  // The views are appended in the order of the indices passed in, so view 1 is the second sheet of
  // the compile order.
  extend_source_views(views, design.compile_order, design);
  ASSERT_EQ(views.size(), 2u);
  EXPECT_EQ(*views[1].source_identity, "Boards/Sheets/Power.SchDoc");
}

TEST(LoadNativeProject, RootsFilesAndLimits) {
  testing::ScopedTempDir dir;
  write_file(dir.path() / "file.txt", "x");
  EXPECT_EQ(canonicalize_project_root("").error().structured(),
            "InvalidSourceBundle { field: \"project_root\", reason: \"native project root must be explicit\" }");
  EXPECT_EQ(canonicalize_project_root(dir.path() / "file.txt").error().structured(),
            "InvalidSourceBundle { field: \"project_root\", reason: \"native project root must be a directory\" }");
  // A root that does not exist is an Io error naming the failed operation, whereas a root that
  // exists but is a file is refused as an invalid bundle.
  const auto missing = canonicalize_project_root(dir.path() / "missing").error();
  ASSERT_TRUE(std::holds_alternative<DesignError::Io>(missing.kind));
  EXPECT_EQ(std::get<DesignError::Io>(missing.kind).operation, "canonicalize project root");

  const fs::path root = canonicalize_project_root(dir.path()).value();
  // A standalone document is read without a prior existence test.
  const auto absent = load_native_schematics(root, "Gone.SchDoc", {}).error();
  ASSERT_TRUE(std::holds_alternative<DesignError::Io>(absent.kind));
  EXPECT_EQ(std::get<DesignError::Io>(absent.kind).operation, "read source");
  // Io errors carry the full native path under the root, unlike the limit errors below, which name
  // the identity relative to it.
  EXPECT_EQ(std::get<DesignError::Io>(absent.kind).path, (root / "Gone.SchDoc").string());

  // A project without companion files loads; one larger than the project limit is not read.
  const std::string project_text = "[Document1]\nDocumentPath=Sheet.SchDoc\n";
  write_file(root / "Main.PrjPcb", project_text);
  write_file(root / "Sheet.SchDoc", kPortSheet);
  const LoadedDesign design = load_native_project(root, "Main.PrjPcb", {}).value();
  EXPECT_FALSE(design.saved_structure || design.annotation_state);
  // The project text gives no mode, so the port in its one sheet decides on 1.
  EXPECT_EQ(design.effective_hierarchy_mode, 1u);
  // The project text is 38 bytes long, and the error reports that full size against the limit of
  // 10.
  project::DesignLimits small;
  small.project_bytes = 10;
  EXPECT_EQ(load_native_project(root, "Main.PrjPcb", small).error().structured(),
            "LimitExceeded { phase: \"native_io\", resource: \"project_bytes\", actual: " +
                std::to_string(project_text.size()) + ", limit: 10, source_identity: Some(\"Main.PrjPcb\") }");
  // On the native road the document count is checked in its own phase, and the error names the
  // document that went over the limit. The bundle check above gives no identity.
  project::DesignLimits no_documents;
  no_documents.schematic_documents = 0;
  EXPECT_EQ(load_native_project(root, "Main.PrjPcb", no_documents).error().structured(),
            "LimitExceeded { phase: \"native_io\", resource: \"schematic_documents\", actual: 1, limit: 0, "
            "source_identity: Some(\"Sheet.SchDoc\") }");

  const project::PrjPcbProject project = read_project_file_at_root(root, "Main.PrjPcb", {}).value();
  // The documents are passed as pointers into the project's own list, so the project has to
  // outlive the call. The result holds native paths under the root rather than identities.
  const auto paths = resolve_native_documents(root, project, {&project.numbered_documents[0]}).value();
  EXPECT_EQ(paths, std::vector<fs::path>{root / "Sheet.SchDoc"});
}

}  // namespace
}  // namespace norvex::design::internal::source
