// Opening checks and the resolution of each module to its board project, over a PrjMbd read
// from memory and a system document written by the loader's test writers.

#include "multiboard/project/resolution.hpp"

#include <gtest/gtest.h>

#include "multiboard/mbsdoc/logical_test_support.hpp"
#include "multiboard/mbsdoc/system_document_test_support.hpp"
#include "multiboard/project/opening.hpp"
#include "multiboard/project/system_identity.hpp"

namespace norvex::multiboard::project {
namespace {

using namespace mbsdoc::testing;

// Checks, over files held in memory, how modules find their board projects, and pins a few opening
// and identity results. Each resolution test lays files into the probe, parses a PrjMbd text
// against it, loads a system document built from SourceTexts through module, and compares what
// Fixture::resolve gives. Results come back in module order, so position i answers for module id i
// + 1. A null SourceTexts pointer leaves its key out of the JSON, which is a different input from
// a blank text.
struct SourceTexts {
  const char* source_project = nullptr;
  const char* project_name = nullptr;
  const char* project_guid = nullptr;
  const char* board_file = nullptr;
};

// Without texts the module has no source object at all; with texts the object is written even when
// all four pointers are null, holding just its sourceType.
Json module(std::int64_t id, std::optional<SourceTexts> texts) {
  Json::Object members = {{"$type", str("__logicalModule")}, {"id", num(id)}};
  if (texts) {
    Json::Object source = {{"sourceType", str("Local")}};
    if (texts->source_project) source.emplace_back("sourceProject", str(texts->source_project));
    if (texts->project_name) source.emplace_back("projectName", str(texts->project_name));
    if (texts->project_guid) source.emplace_back("projectGuid", str(texts->project_guid));
    if (texts->board_file) source.emplace_back("boardFileName", str(texts->board_file));
    members.emplace_back("source", Json::object(std::move(source)));
  }
  return Json::object(std::move(members));
}

struct Fixture {
  prjmbd::MemoryFileProbe probe;
  prjmbd::PrjMbdProject prjmbd;
  mbsdoc::MbsDocument document;
  // Fill prjmbd and document first: the system member is dereferenced, so the PrjMbd must list a
  // system document. The context points into prjmbd and probe and is rebuilt on each call, so a
  // file added between two calls shows in the second.
  std::vector<ModuleResolution> resolve() {
    const PrjMbdMember* system = system_design_member(prjmbd);
    const ResolutionContext context = resolution_context(prjmbd, *system, probe);
    std::vector<ModuleResolution> out;
    for (const auto& m : document.graph.modules) out.push_back(resolve_module_project(context, m));
    return out;
  }
};

// Joins code and message into one text, so comparing whole vectors also catches extra, lost or
// reordered diagnostics.
std::vector<std::string> lines(const ModuleResolution& resolution) {
  std::vector<std::string> out;
  for (const auto& d : resolution.diagnostics) out.push_back(std::string(diagnostic_code_name(d.code)) + ": " + d.message);
  return out;
}

TEST(ChildProjectResolution, EachRuleGivesItsOutcomeAndItsDiagnostics) {
  Fixture f;
  for (const char* file : {"/w/System/System.MbsDoc", "/w/Power/Power.PrjPcb", "/w/Harness/Cable.PrjHar",
                           "/w/Sensor/Sensor.PrjPcb", "/w/Other/power.prjpcb", "/w/Radio/Radio.PrjPcb"}) {
    f.probe.add_file(file);
  }
  f.prjmbd = prjmbd::parse_prjmbd(
      "[Document1]\nDocumentPath=System\\System.MbsDoc\n[Document2]\nDocumentPath=Power\\Power.PrjPcb\n"
      "[Document3]\nDocumentPath=Harness\\Cable.PrjHar\n[Document4]\nDocumentPath=Sensor\\Sensor.PrjPcb\n"
      "[Document5]\nDocumentPath=Other\\power.prjpcb\n[Document6]\nDocumentPath=Radio\\Radio.PrjPcb\n"
      "ManagedProjectGUID={AB-12}\n",
      std::string("/w"), std::string("System.PrjMbd"), f.probe);
  SourceTexts by_path, by_stem, stale, guid, blank;
  // The system document lies in System, so ..\Power\Power.PrjPcb read from there becomes
  // Power/Power.PrjPcb, the path of Document2. Document5 shares the stem, yet a path that names a
  // board member settles it.
  by_path.source_project = "..\\Power\\Power.PrjPcb";
  // Power matches the stems of both Document2 and Document5, since case is ignored, and two
  // matches choose neither.
  by_stem.project_name = "Power";
  // This path finds Document3, but a harness project is no board project, so the stem Sensor
  // decides and gives Document4.
  stale.source_project = "..\\Harness\\Cable.PrjHar";
  stale.project_name = "Sensor";
  // Differs from Document6's ManagedProjectGUID only in case, so the GUID does link the two; the
  // module still stays unresolved.
  guid.project_guid = "{ab-12}";
  // Spaces alone count as no source, with the same outcome as the module that has no source
  // object.
  blank.source_project = "  ";
  f.document = mbsdoc::load_mbsdoc(
      system_archive(obj({{"uniqueId", str("SYS")},
                          {"modules", arr({module(1, by_path), module(2, by_stem), module(3, stale), module(4, guid),
                                           module(5, std::nullopt), module(6, blank)})}}),
                     false),
      "System.MbsDoc");
  const auto resolutions = f.resolve();
  ASSERT_EQ(resolutions.size(), 6u);

  struct Expected {
    ResolutionOutcome outcome;
    const char* resolved_section;
    std::vector<std::string> lines;
  };
  const Expected expected[] = {
      {ResolutionOutcome::resolved, "Document2", {}},
      {ResolutionOutcome::ambiguous, nullptr,
       {"module_source_ambiguous: project-name stem matches several board members: Document2, Document5"}},
      {ResolutionOutcome::resolved, "Document4",
       {"module_source_stale: sourceProject is not a member; resolved by project_name_stem to Document4"}},
      {ResolutionOutcome::unresolved, nullptr,
       {"module_source_guid_unproven: only a GUID links this module to Document6; GUID resolution is not proven and is "
        "not used",
        "module_source_unresolved: module source matches no board-project member"}},
      {ResolutionOutcome::no_source, nullptr,
       {"module_source_empty: module has no child project source; nothing to resolve"}},
      {ResolutionOutcome::no_source, nullptr,
       {"module_source_empty: module has no child project source; nothing to resolve"}},
  };
  for (std::size_t i = 0; i < resolutions.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(resolutions[i].outcome, expected[i].outcome);
    if (expected[i].resolved_section) {
      ASSERT_TRUE(resolutions[i].resolved);
      EXPECT_EQ(resolutions[i].resolved->section, expected[i].resolved_section);
    } else {
      EXPECT_FALSE(resolutions[i].resolved);
    }
    EXPECT_EQ(lines(resolutions[i]), expected[i].lines);
  }
  EXPECT_EQ(resolutions[0].method, ResolutionMethod::source_project);
  EXPECT_EQ(resolutions[0].source_project_path, "Power/Power.PrjPcb");
  // The harness member the path found stays on record beside the Sensor board that was resolved.
  EXPECT_EQ(resolutions[2].source_project_member->kind, prjmbd::PrjMbdMemberKind::harness_project);
  EXPECT_EQ(resolutions[1].diagnostics[0].document, "System.MbsDoc");
  // A module id is the document's uniqueId, a backslash and the local id, here SYS and 2.
  EXPECT_EQ(resolutions[1].diagnostics[0].module_id, "SYS\\2");
}

TEST(ChildProjectResolution, TheBoardFileMustLieInTheChildFolderAndExist) {
  Fixture f;
  f.probe.add_file("/w/System.MbsDoc");
  f.probe.add_file("/w/Power/Power.PrjPcb");
  f.prjmbd = prjmbd::parse_prjmbd("[Document1]\nDocumentPath=System.MbsDoc\n[Document2]\nDocumentPath=Power\\Power.PrjPcb\n",
                                  std::string("/w"), std::string("System.PrjMbd"), f.probe);
  SourceTexts outside, above, missing;
  // All three resolve to Document2 by stem without a diagnostic, so the single one each reports
  // concerns its board file.
  outside.project_name = above.project_name = missing.project_name = "Power";
  outside.board_file = "Other\\Board.PcbDoc";
  // Begins with the child folder's name but climbs out: into Power, back to the root, then above
  // it. A comparison of raw text prefixes would accept it.
  above.board_file = "Power\\..\\..\\Board.PcbDoc";
  missing.board_file = "Power\\Board.PcbDoc";
  f.document = mbsdoc::load_mbsdoc(
      system_archive(obj({{"uniqueId", str("SYS")}, {"modules", arr({module(1, outside), module(2, above), module(3, missing)})}}),
                     false),
      "System.MbsDoc");
  const auto resolutions = f.resolve();
  const char* reasons[] = {"outside_project_folder", "outside_project_folder", "missing"};
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(resolutions[i].diagnostics.size(), 1u) << i;
    EXPECT_EQ(resolutions[i].diagnostics[0].detail, reasons[i]);
  }
  // The four backslashes here are two in the message, because the quoted text shows its own
  // backslash escaped.
  EXPECT_EQ(resolutions[0].diagnostics[0].message,
            "boardFileName 'Other\\\\Board.PcbDoc' does not match the child project folder of Document2 "
            "(outside_project_folder)");
  EXPECT_EQ(resolutions[2].board_file_path, "Power/Board.PcbDoc");
  // The value no means the probe was asked and lacks the file, unlike not_examined.
  EXPECT_EQ(resolutions[2].board_file_on_disk, Examined::no);

  f.probe.add_file("/w/Power/Board.PcbDoc");
  EXPECT_TRUE(f.resolve()[2].diagnostics.empty());
}

TEST(SystemOpening, AMemberUniqueIdTheDocumentLacksIsReported) {
  PrjMbdMember member;
  member.section = "Document1";
  member.document_unique_id = "X";
  mbsdoc::MbsDocument document;
  auto found = check_system_unique_id("System.PrjMbd", &member, &document);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].message, "Document1 DocumentUniqueId X differs from the MbsDoc uniqueId None");
  EXPECT_EQ(found[0].subject, "Document1");
  // Only case separates x from X, and that is no difference; the missing id above counts as one
  // and prints as None.
  document.unique_id = "x";
  EXPECT_TRUE(check_system_unique_id("System.PrjMbd", &member, &document).empty());
}

TEST(SystemIdentities, PathsWithoutVerbatimPrefixesAndCaseFoldedDefinitions) {
  EXPECT_EQ(without_verbatim_prefix("\\\\?\\UNC\\server\\share\\Board.PrjPcb"), "\\\\server\\share\\Board.PrjPcb");
  // The literal UUID pins namespace, prefix, tag and folding together; a change to any of them
  // would give known boards new identities.
  EXPECT_EQ(definition_identity("C:\\Work\\Board.PrjPcb"), "942807d3-b20a-592a-a87d-a3217e2c900f");
  EXPECT_EQ(definition_identity("c:\\work\\board.prjpcb"), "942807d3-b20a-592a-a87d-a3217e2c900f");
  // The sharp s folds to the two letters ss, so a folding that maps one character to one would
  // keep these paths apart.
  EXPECT_EQ(definition_identity("/w/Stra\u00dfe.PrjPcb"), definition_identity("/w/STRASSE.prjpcb"));
}

}  // namespace
}  // namespace norvex::multiboard::project
