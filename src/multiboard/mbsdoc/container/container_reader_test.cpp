/*
 * Runs the container reader on archives built in memory from lists of member specs and compares
 * what it reports with whole text lines. Each test goes through `read`, which calls the reader
 * with a fixed document name, flattens the sink into lines and returns them beside the container.
 * Since complete lists are compared in order, an extra, lost or reordered diagnostic fails a test
 * just as a changed message does. Changing a message or the order of steps in the reader therefore
 * means changing the expectations here.
 */
#include "multiboard/mbsdoc/container/container_reader.hpp"

#include <gtest/gtest.h>

#include <initializer_list>

#include "multiboard/mbsdoc/container/member_reader.hpp"
#include "multiboard/mbsdoc/container/zip_writer_test_support.hpp"

namespace norvex::multiboard::mbsdoc {
namespace {

using testing::write_zip;
using testing::ZipArchiveSpec;
using testing::ZipMemberSpec;

// Each diagnostic as "severity code: message [subject] (detail)".
std::vector<std::string> container_lines(const MbsDocDiagnosticSink& sink) {
  std::vector<std::string> lines;
  for (const MultiboardDiagnostic& d : sink.diagnostics) {
    // line() already supplies "code: message"; the severity goes in front.
    std::string line = std::string(severity_name(d.severity)) + " " + d.line();
    // An unset subject or detail adds no brackets, so an expected line also states which of the
    // two were set.
    if (d.subject) line += " [" + *d.subject + "]";
    if (d.detail) line += " (" + *d.detail + ")";
    lines.push_back(line);
  }
  return lines;
}

struct Read {
  MbsDocContainer container;
  std::vector<std::string> lines;
};

Read read(const std::string& archive) {
  MbsDocDiagnosticSink sink;
  // The lines start empty and are filled after the reader has returned, when the sink is complete.
  Read out{read_mbsdoc_container(archive, std::string("s.MbsDoc"), sink), {}};
  out.lines = container_lines(sink);
  // The document name is checked here for each diagnostic, which is why the lines can leave it
  // out.
  for (const MultiboardDiagnostic& d : sink.diagnostics) EXPECT_EQ(d.document, "s.MbsDoc");
  return out;
}

// The four optional members, so that a test sees only the diagnostics it is about.
std::vector<ZipMemberSpec> with_optional_members(std::vector<ZipMemberSpec> members) {
  // Appended behind the test's own members, so an index into the resulting table counts from the
  // start of the test's list.
  for (const char* name : {"styles.json", "parameters.json", "options.json", "defaults.json"}) {
    members.push_back({.name = name, .content = "{}"});
  }
  return members;
}

ZipMemberSpec core_json(std::string text) { return {.name = "core.json", .content = std::move(text)}; }
ZipMemberSpec logical_json(std::string text) { return {.name = "logical.json", .content = std::move(text)}; }

TEST(MbsDocContainer, EmptyAndForeignArchives) {
  // An archive without members is still a ZIP archive, so container_not_zip is absent. core.json
  // and logical.json come first because their reads report them; the other four follow in the
  // order of the known member table.
  EXPECT_EQ(read(write_zip({})).lines, (std::vector<std::string>{
                                           "warning container_member_missing: required member 'core.json' is missing [core.json]",
                                           "fatal container_member_missing: required member 'logical.json' is missing [logical.json]",
                                           "warning container_member_missing: expected member 'styles.json' is missing [styles.json]",
                                           "warning container_member_missing: expected member 'parameters.json' is missing [parameters.json]",
                                           "warning container_member_missing: expected member 'options.json' is missing [options.json]",
                                           "warning container_member_missing: expected member 'defaults.json' is missing [defaults.json]",
                                       }));
  // The leading letters PK are not enough: without an end record the reader stops with one fatal
  // line and reports no missing members.
  const Read foreign = read("PK but not an archive");
  EXPECT_EQ(foreign.lines, (std::vector<std::string>{"fatal container_not_zip: not a ZIP archive: End of Central "
                                                     "Directory record could not be found."}));
  EXPECT_TRUE(foreign.container.members.empty());
}

TEST(MbsDocContainer, MemberTableRepeatsCasesPagesAndFolders) {
  // The indices checked further down count from this list: 0 is 'docs/core.json', 8 the first
  // 'page_3.json', 13 the member with the backslash.
  const Read r = read(write_zip({.members = with_optional_members({
                                     {.name = "docs/core.json", .content = "{version: 2}"},
                                     core_json("{version: 1}"),
                                     logical_json("{}"),
                                     {.name = "Logical.json"},
                                     {.name = "notes.txt"},
                                     {.name = "notes.txt"},
                                     {.name = "page_1.json"},
                                     {.name = "page_01.json"},
                                     {.name = "page_3.json"},
                                     {.name = "page_3.json"},
                                     {.name = "my_page_x.json"},
                                     {.name = "page_2147483648.json"},
                                     {.name = "Page_1.json"},
                                     {.name = "sub\\core.json", .host_system = 3},
                                 })}));
  // Lines follow member order. 'Logical.json' earns two, one for its case and one for being
  // unknown, while the second 'notes.txt' earns just the one for a repeat. The second
  // 'page_3.json' is told as a repeated page id, not as a repeated path. 'my_page_x.json' and
  // 'page_2147483648.json' pass without a line, as a page without an id is not reported.
  EXPECT_EQ(r.lines,
            (std::vector<std::string>{
                "warning container_member_not_at_root: 'docs/core.json' is used as 'core.json' although it is not at "
                "the archive root [docs/core.json]",
                "warning container_member_duplicate: member 'core.json' repeats 'core.json'; the first occurrence is "
                "used [core.json]",
                "warning container_member_duplicate: member 'Logical.json' differs from 'logical.json' only by case "
                "[Logical.json]",
                "info container_member_unknown: unrecognized member 'Logical.json' is ignored [Logical.json]",
                "info container_member_unknown: unrecognized member 'notes.txt' is ignored [notes.txt]",
                "warning container_member_duplicate: member 'notes.txt' repeats 'notes.txt'; the first occurrence is "
                "used [notes.txt]",
                "warning container_member_duplicate: page member 'page_01.json' repeats page id 1; Norvex loads both "
                "pages [page_01.json]",
                "warning container_member_duplicate: page member 'page_3.json' repeats page id 3; Norvex loads both "
                "pages [page_3.json]",
                "warning container_member_duplicate: member 'Page_1.json' differs from 'page_1.json' only by case "
                "[Page_1.json]",
                "info container_member_unknown: unrecognized member 'Page_1.json' is ignored [Page_1.json]",
                "info container_member_unknown: unrecognized member 'sub/core.json' is ignored [sub/core.json]",
            }));
  // The folder copy is the one read.
  EXPECT_EQ(r.container.format_version, 2);
  const auto& members = r.container.members;
  EXPECT_EQ(members[0].kind, MbsDocMemberKind::Core);
  // 'core.json' at the root came second, so it is the repeat even though the first one sits in a
  // folder.
  EXPECT_TRUE(members[1].is_repeat);
  EXPECT_EQ(members[8].page_id, 3);
  EXPECT_EQ(members[10].kind, MbsDocMemberKind::Page);
  EXPECT_FALSE(members[10].page_id.has_value());
  // 2147483648 is one more than a signed 32-bit number can hold.
  EXPECT_FALSE(members[11].page_id.has_value());
  EXPECT_EQ(members[13].path, "sub/core.json");
}

// Covers the ways a version can be given, and what is kept and reported for each.
TEST(MbsDocContainer, VersionOfCoreJson) {
  struct Case {
    std::string core;
    std::optional<std::int32_t> version;
    std::vector<std::string> lines;
  };
  const std::string not_integer = "error version_unsupported: core.json version ";
  // Version 3 is both kept and reported, and -5 passes because there is no lower bound besides the
  // 32-bit range. 4294967296 is 2^32, which fits 64 bits but not 32. With "[1]" the parse itself
  // is refused, so no second line about a missing version follows.
  for (const Case& c : std::initializer_list<Case>{
           {"{version: 3}", 3,
            {"error version_unsupported: format version 3 is newer than the supported version 2 [core.json] (3)"}},
           {"{version: '2'}", 2, {}},
           {"{version: ' 2 '}", 2, {}},
           {"{version: -5}", -5, {}},
           {"{Version: 1, version: 2}", 2, {}},
           {"{version: 2.0}", std::nullopt, {not_integer + "2.0 is not a 32-bit integer [core.json] (2.0)"}},
           {"{version: null}", std::nullopt, {not_integer + "None is not a 32-bit integer [core.json] (None)"}},
           {"{version: 4294967296}", std::nullopt,
            {not_integer + "4294967296 is not a 32-bit integer [core.json] (4294967296)"}},
           {"{modified: 'x'}", std::nullopt, {"warning version_missing: core.json has no version [core.json]"}},
           {"[1]", std::nullopt,
            {"error json_malformed: 'core.json' is not valid JSON: the root is not a JSON object [core.json]"}},
       }) {
    const Read r = read(write_zip({.members = with_optional_members({core_json(c.core), logical_json("{}")})}));
    EXPECT_EQ(r.container.format_version, c.version) << c.core;
    EXPECT_EQ(r.lines, c.lines) << c.core;
  }
  // Neither the number nor the null after it replaces the string 'a'.
  const Read modified = read(write_zip(
      {.members = with_optional_members({core_json("{version: 2, modified: 'a', MODIFIED: 5, modified: null}"),
                                         logical_json("{}")})}));
  EXPECT_EQ(modified.container.modified, "a");
}

TEST(MbsDocContainer, MembersThatCannotBeReadOrParsed) {
  // 65 levels, one more than the depth of 64 named in the expected message.
  const std::string nested = std::string(65, '[') + std::string(65, ']');
  struct Case {
    ZipMemberSpec logical;
    std::string line;
  };
  const std::string unreadable = "fatal container_member_unreadable: member 'logical.json' cannot be read: ";
  // Methods 1 and 12 are refused before the local header is looked at, method 9 after it, which is
  // why method 9 with a corrupt header shows the header error. A compressed size of 1000 runs past
  // the end of this small archive. "not deflate" begins with 'n', 0x6E, whose low three bits read
  // as a block of the reserved type 3. A declared size of 6 leaves "{a: 12", and a size of 0
  // leaves an empty text without a root.
  for (const Case& c : std::initializer_list<Case>{
           {{.name = "logical.json", .content = "{}", .method = 1}, unreadable + "compression method 1 is not supported [logical.json]"},
           {{.name = "logical.json", .content = "{}", .method = 12}, unreadable + "The archive entry was compressed using BZip2. [logical.json]"},
           {{.name = "logical.json", .content = "{}", .method = 9}, unreadable + "Deflate64 (method 9) members are not supported yet [logical.json]"},
           {{.name = "logical.json", .content = "{}", .method = 9, .corrupt_local_header = true},
            unreadable + "A local file header is corrupt. [logical.json]"},
           {{.name = "logical.json", .content = "{}", .compressed_field = 1000}, unreadable + "A local file header is corrupt. [logical.json]"},
           {{.name = "logical.json", .content = "{}", .disk_number_start = 1},
            unreadable + "Split or spanned archives are not supported. [logical.json]"},
           {{.name = "logical.json", .content = "not deflate", .method = 8},
            unreadable + "corrupt deflate data: invalid block type [logical.json]"},
           {{.name = "logical.json", .content = "[1]"},
            "fatal json_malformed: 'logical.json' is not valid JSON: the root is not a JSON object [logical.json]"},
           {{.name = "logical.json", .content = nested},
            "fatal json_malformed: 'logical.json' is not valid JSON: The reader's MaxDepth of 64 has been exceeded. "
            "[logical.json] (max_depth 64)"},
           // Cut at the declared size: the JSON reader then finds the text unfinished.
           {{.name = "logical.json", .content = "{a: 12345}", .deflate = true, .uncompressed_field = 6},
            "fatal json_malformed: 'logical.json' is not valid JSON: Unexpected end when reading JSON. Position 6. "
            "[logical.json]"},
           {{.name = "logical.json", .content = "{a: 1}", .deflate = true, .uncompressed_field = 0},
            "fatal json_malformed: 'logical.json' is not valid JSON: the root is not a JSON object [logical.json]"},
       }) {
    const Read r = read(write_zip({.members = with_optional_members({core_json("{version: 2}"), c.logical})}));
    // One failure gives exactly one line; the reader does not add a report of a missing member on
    // top.
    EXPECT_EQ(r.lines, std::vector<std::string>{c.line}) << c.line;
    EXPECT_FALSE(r.container.logical_root.has_value());
  }
}

TEST(MbsDocContainer, DeclaredSizesBeyondTheMemberLimitAreRefusedBeforeDecoding) {
  // A ZIP64 size of 2^63 - 1 and a deflate stream that could expand a thousandfold: refused,
  // not decoded into whatever memory there is.
  const std::string huge = testing::le64(0x7FFFFFFFFFFFFFFF);
  // In ZIP, 0xFFFFFFFF in the 32-bit size field means that the real size stands in the ZIP64 extra
  // block, here 2^63 - 1.
  const Read r = read(write_zip({.members = with_optional_members(
                                     {core_json("{version: 2}"),
                                      {.name = "logical.json", .content = std::string(100000, ' ') + "{}", .deflate = true,
                                       .uncompressed_field = 0xFFFFFFFF,
                                       .central_extra = testing::zip64_extra_block(huge)}})}));
  // The limit in the message is 256 MiB: 256 * 1024 * 1024 = 268435456.
  EXPECT_EQ(r.lines, (std::vector<std::string>{
                         "fatal container_member_unreadable: member 'logical.json' cannot be read: declared size "
                         "9223372036854775807 exceeds the member limit 268435456 (decompressed_blob_bytes) [logical.json]"}));
  // A stored member is read as exactly its stored bytes, whatever size it declares.
  const Read stored = read(write_zip({.members = with_optional_members(
                                          {core_json("{version: 2}"),
                                           {.name = "logical.json", .content = "{a: 1}", .uncompressed_field = 0xFFFFFFFF,
                                            .central_extra = testing::zip64_extra_block(huge)}})}));
  // The size held against the limit is that of the six stored bytes, so the huge declared size
  // causes no diagnostic at all.
  EXPECT_TRUE(stored.lines.empty());
  ASSERT_TRUE(stored.container.logical_root.has_value());
}

TEST(MbsDocContainer, VersionTwoContentInAVersionOneDocument) {
  struct Case {
    std::string core;
    std::string logical;
    std::vector<std::string> lines;
  };
  // The first row has one list wrapped in '$values' and one bare array, counted as 2 and 1. The
  // other rows stay silent: an empty list is no content, and version 2 may hold these lists.
  for (const Case& c : std::initializer_list<Case>{
           {"{version: 1}", "{placeableComponents: {'$type': 'x', '$values': [{}, {}]}, virtualModules: [{}]}",
            {"warning v2_content_in_v1: version 1 document has 2 placeableComponents [logical.json] (placeableComponents)",
             "warning v2_content_in_v1: version 1 document has 1 virtualModules [logical.json] (virtualModules)"}},
           {"{version: 1}", "{placeableComponents: []}", {}},
           {"{version: 2}", "{placeableComponents: [{}]}", {}},
       }) {
    const Read r = read(write_zip({.members = with_optional_members({core_json(c.core), logical_json(c.logical)})}));
    EXPECT_EQ(r.lines, c.lines) << c.logical;
  }
}

}  // namespace
}  // namespace norvex::multiboard::mbsdoc
