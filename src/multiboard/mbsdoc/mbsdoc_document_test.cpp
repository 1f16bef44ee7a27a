/*
 * Checks loading and lookups end to end on archives built in memory, and on one written to a
 * temporary directory. The first test loads one three-module system and follows it from the member
 * table through the graph to the lookups, links and conflicts. The others cover input with content
 * problems, ids without a scope, and the name and errors that come from a path. Ids and positions
 * differ throughout: the module with id 2 sits at position 1.
 */
#include "multiboard/mbsdoc/mbsdoc_document.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/testing_temp_dir.hpp"
#include "multiboard/mbsdoc/logical_test_support.hpp"
#include "multiboard/mbsdoc/lookups.hpp"
#include "multiboard/mbsdoc/system_document_test_support.hpp"

namespace norvex::multiboard::mbsdoc {
namespace {

// Renders the diagnostics in their stored order, so comparing with a full list also catches an
// extra, missing or reordered one.
std::vector<std::string> document_lines(const MbsDocument& document) {
  std::vector<std::string> lines;
  for (const MultiboardDiagnostic& d : document.diagnostics) lines.push_back(d.line());
  return lines;
}

TEST(MbsDocument, LoadsASystemStoredOrDeflated) {
  // Both archive forms must give the same document; apart from the trace label, only the
  // compression method checked below depends on the flag.
  for (bool deflate : {false, true}) {
    SCOPED_TRACE(deflate ? "deflated" : "stored");
    const MbsDocument document =
        load_mbsdoc(testing::system_archive(testing::three_module_system(), deflate), std::string("System.MbsDoc"));
    EXPECT_EQ(document_lines(document),
              (std::vector<std::string>{
                  "unknown_field: unknown field 'foo' on module (1 occurrence)",
                  "unknown_type: __logicalFutureConnection at /connections/2 is not modeled; connectivity is "
                  "incomplete",
              }));
    for (const MultiboardDiagnostic& d : document.diagnostics) EXPECT_EQ(d.document, "System.MbsDoc");
    ASSERT_EQ(document.members.size(), 7u);
    EXPECT_EQ(document.members[3].kind, MbsDocMemberKind::Logical);
    // In a ZIP archive 8 is deflate and 0 is stored.
    EXPECT_EQ(document.members[3].method, deflate ? 8 : 0);
    EXPECT_EQ(document.members[6].page_id, 1);
    EXPECT_EQ(document.format_version, 2);
    EXPECT_EQ(document.modified, "2026-01-02T03:04:05");
    EXPECT_EQ(document.unique_id, "SYS");

    const LogicalGraph& graph = document.graph;
    EXPECT_EQ(graph.scope, "SYS");
    EXPECT_FALSE(graph.complete);  // the unmodelled connection
    ASSERT_EQ(graph.modules.size(), 3u);
    // The first and third modules come from the same source project, so one project can be placed
    // more than once in a system.
    EXPECT_EQ(graph.modules[0].external_source->source_project, graph.modules[2].external_source->source_project);
    ASSERT_EQ(graph.connections.size(), 2u);
    EXPECT_EQ(graph.connections[0].kind, LogicalConnectionKind::wire);
    EXPECT_EQ(graph.connections[1].kind, LogicalConnectionKind::harness);
    EXPECT_EQ(graph.unmodeled_objects.size(), 1u);

    // Lookups by ObjectId and by key text.
    EXPECT_EQ(find_module(document, ObjectId{"SYS", {2}}), &graph.modules[1]);
    EXPECT_EQ(find_connection(document, ObjectId{"SYS", {5}}), &graph.connections[1]);
    // This component belongs to a connection, so the lookup has to choose the owner list by kind;
    // searching the modules alone would miss it.
    EXPECT_EQ(find_component(document, ObjectId{"SYS", {5, 51}}), &graph.connections[1].components[0]);
    // No object has id 8, and an unknown id gives null rather than a failure.
    EXPECT_EQ(find_module(document, ObjectId{"SYS", {8}}), nullptr);
    const LogicalPin* pin = find_pin_by_key(graph, "SYS\\3\\31\\311");
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->name, "1");
    // Goes from pin 513 to its entry's id and from there to the entry, the second one of the
    // harness.
    EXPECT_EQ(find_entry_of_pin(graph, "SYS\\5\\51\\513"), &graph.connections[1].entries[1]);
    EXPECT_EQ(find_entry_by_key(graph, "SYS\\2\\22"), &graph.modules[1].entries[0]);
    EXPECT_EQ(graph.modules[1].entries[0].pins,
              (std::vector<ObjectId>{{"SYS", {2, 21, 211}}, {"SYS", {2, 21, 212}}}));
    EXPECT_EQ(graph.modules[0].entries[0].linked_component, (ObjectId{"SYS", {1, 11}}));

    // The wire joins module 1 to module 3; the harness joins module 2 to its first entry and
    // that entry to its second inside the harness.
    EXPECT_EQ(graph.pin_pair_links.at("SYS\\1\\11\\111"), (std::vector<ObjectId>{{"SYS", {3, 31, 311}}}));
    // Harness pin 511 has two partners: pin 211 of module 2 outside and pin 513 of its own
    // component inside. The entry links below repeat this one level up, with entry 52 joined to 22
    // and 53.
    EXPECT_EQ(graph.pin_pair_links.at("SYS\\5\\51\\511"),
              (std::vector<ObjectId>{{"SYS", {2, 21, 211}}, {"SYS", {5, 51, 513}}}));
    EXPECT_EQ(graph.entry_links.at("SYS\\5\\52"), (std::vector<ObjectId>{{"SYS", {2, 22}}, {"SYS", {5, 53}}}));
    const LogicalPinPair* internal = find_connection_pin_target(graph, "SYS\\5\\70\\71\\72");
    ASSERT_NE(internal, nullptr);
    EXPECT_EQ(internal->pin2.pin, (ObjectId{"SYS", {5, 51, 513}}));
    EXPECT_EQ(graph.connections[1].connection_entries_connections[0].physical_connections[0].kind,
              PhysicalConnectionKind::internal);
    // The internal link is the first of connection_entries_connections, yet its position is 1,
    // because positions run along the connection's whole chain and another link comes before it.
    EXPECT_EQ(graph.pin_pair_index.at("SYS\\5\\70\\71\\72").entries_connection, 1u);

    // The conflict has to lead back to the object it concerns, here pin 111 of component 11 in
    // module 1.
    ASSERT_EQ(graph.conflicts.size(), 1u);
    EXPECT_EQ(graph.conflicts[0].current_value, "SIG");
    EXPECT_EQ(graph.conflicts[0].object->id, (ObjectId{"SYS", {1, 11, 111}}));
  }
}

TEST(MbsDocument, ContentProblemsNeverFailTheLoad) {
  // The three inputs are no bytes at all, bytes that are no archive, and an archive around a
  // default Json value. Each must still return a document that reports its problems.
  for (const std::string& bytes : {std::string(), std::string("not an archive"), testing::system_archive(
                                                                                      testing::Json(), false)}) {
    const MbsDocument document = load_mbsdoc(bytes, std::nullopt);
    EXPECT_FALSE(document.diagnostics.empty());
    EXPECT_FALSE(document.graph.complete);
    EXPECT_EQ(document.graph.scope, "");
    EXPECT_FALSE(document.unique_id.has_value());
    // No name was passed in, so the diagnostics must carry none instead of an empty one.
    for (const MultiboardDiagnostic& d : document.diagnostics) EXPECT_FALSE(d.document.has_value());
  }
  // Without a name and a uniqueId, key texts start with the backslash of the first id.
  const MbsDocument unnamed = load_mbsdoc(
      testing::system_archive(testing::obj({{"modules", testing::arr({testing::obj({{"id", testing::num(4)}})})}}),
                              false),
      std::nullopt);
  EXPECT_EQ(format_object_id(unnamed.graph.modules.at(0).id), "\\4");
  EXPECT_NE(find_module_by_key(unnamed.graph, "\\4"), nullptr);
}

TEST(MbsDocument, OpensAFileUnderItsFileName) {
  ::norvex::testing::ScopedTempDir dir;
  const auto path = dir.path() / "Named.MbsDoc";
  {
    // The inner block closes the stream, so that the bytes are written out before open_mbsdoc
    // reads the file.
    std::ofstream out(path, std::ios::binary);
    out << testing::system_archive(testing::obj({{"modules", testing::arr({testing::obj({{"id", testing::num(1)}})})}}),
                                   true);
  }
  auto document = open_mbsdoc(path);
  ASSERT_TRUE(document.has_value());
  // The system has no uniqueId, so the file name, without its directory, becomes the scope of the
  // ids.
  EXPECT_EQ(document->graph.scope, "Named.MbsDoc");
  EXPECT_EQ(document_lines(*document), (std::vector<std::string>{
                                     "unique_id_missing: logical.json has no uniqueId; ids are scoped by 'Named.MbsDoc'"}));
  EXPECT_EQ(document->diagnostics[0].document, "Named.MbsDoc");
  EXPECT_FALSE(open_mbsdoc(dir.path() / "missing.MbsDoc").has_value());
  // A directory exists but cannot be read as a file, so it ends in an error just as the missing
  // path does.
  EXPECT_FALSE(open_mbsdoc(dir.path()).has_value());
}

}  // namespace
}  // namespace norvex::multiboard::mbsdoc
