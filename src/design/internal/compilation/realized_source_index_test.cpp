/*
 * Checks the index's look-ups and the key comparison against answers worked out without them: a
 * stepped list of nets, a table of kind pairs, and a plain scan over the keys' JSON texts. The two
 * index tests take a small compilation, put their own rows into its design source and only then
 * build the index on its first definition. The index keeps pointers and views into that
 * definition, so the compilation has to stay alive and unchanged for as long as the index is
 * asked.
 */
#include "design/internal/compilation/realized_source_index.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/internal/compilation/compilation_test_support.hpp"

namespace norvex::design::internal::compilation {
namespace {

namespace jo = json_output;
using K = jo::SchematicObjectKind;

// A field has one context for each place its sheet is drawn; a look-up by page gives that
// page's contexts alone, in their order, whatever the number of other places.
TEST(RealizedSourceIndex, GivesAFieldsContextsOfOnePageInOrder) {
  CompilationC0 c = testing::small_compilation();
  std::vector<jo::CompilationFieldContext> contexts;
  // The pages take turns, so one page's contexts never lie side by side: PD2 gets N2, N6, N10 and
  // so on up to N38, and a look-up has to gather them from across the field.
  for (int i = 0; i < 40; ++i) contexts.push_back({"PD" + std::to_string(i % 4), "N" + std::to_string(i), "IN", false});
  testing::compilation_source(c).fields = {{testing::record_key(K::SheetEntry, "SE1"), jo::SourceFieldName::Name, "IN", {}},
                                           {testing::record_key(K::SheetEntry, "SE2"), jo::SourceFieldName::Name, "IN",
                                            std::move(contexts)}};
  const RealizedSourceIndex index(c.definitions[0]);
  const auto nets_on = [&](std::size_t field, std::string_view page) {
    std::vector<std::string> nets;
    index.visit_field_contexts(field, page, [&](const jo::CompilationFieldContext& context) {
      nets.emplace_back(std::string_view(context.net_ref));
    });
    return nets;
  };
  std::vector<std::string> expected;
  for (int i = 2; i < 40; i += 4) expected.push_back("N" + std::to_string(i));
  EXPECT_EQ(nets_on(1, "PD2"), expected);
  EXPECT_TRUE(nets_on(1, "PD9").empty());
  // Contexts are grouped by field position together with page, so field 0, which has none, must
  // not receive those field 1 has on PD2.
  EXPECT_TRUE(nets_on(0, "PD2").empty());
}

// Keys are equal as their texts are: a record kind counts by the name it is written with, and
// every code past the names is written with the last one.
TEST(SourceKeyEqual, ComparesRecordKindsByTheirWrittenNames) {
  const K last = static_cast<K>(std::size(jo::kSchematicObjectKindNames) - 1);
  // The first code without a name of its own; it is written with the last name, so it must equal
  // `last` and differ from Pin.
  const K past = static_cast<K>(std::size(jo::kSchematicObjectKindNames));
  const K further = static_cast<K>(std::size(jo::kSchematicObjectKindNames) + 7);
  const struct {
    K a, b;
    bool equal;
  } cases[] = {{K::Pin, K::Pin, true},   {K::Pin, K::Port, false}, {past, further, true},
               {last, past, true},       {K::Pin, past, false}};
  for (const auto& c : cases) {
    // The last three digits of the trace are the code of b, those before them the code of a.
    SCOPED_TRACE(static_cast<int>(c.a) * 1000 + static_cast<int>(c.b));
    const jo::SchematicSourceKey a = testing::record_key(c.a, "U1");
    const jo::SchematicSourceKey b = testing::record_key(c.b, "U1");
    EXPECT_EQ(SourceKeyEqual{}(&a, &b), c.equal);
    EXPECT_EQ(source_key_text(a) == source_key_text(b), c.equal);
    // Equal keys must hash alike or a table would miss them; unequal keys may share a hash, so
    // nothing is asked of those.
    if (c.equal) EXPECT_EQ(SourceKeyHash{}(&a), SourceKeyHash{}(&b));
  }
}

// The index finds rows by the numbers it gives their keys' texts: a look-up gives exactly the
// rows whose key and context read as the asked ones, in row order, whether the texts are the
// rows' own copies or others, one after another through one numbering or each alone, and none
// for a key holding a text no row holds.
TEST(RealizedSourceIndex, FindsTheRowsWhoseKeysReadAsTheAskedKey) {
  const auto uid = [](std::optional<std::string> owner, K kind, std::string id, std::string document = "a.SchDoc") {
    return jo::SchematicSourceKey{std::move(document), jo::PersistedUidLocator{std::move(owner), kind, std::move(id)}};
  };
  const auto ordinal = [](std::optional<std::string> owner, K kind, std::int64_t at) {
    return jo::SchematicSourceKey{"a.SchDoc", jo::SourceOrdinalLocator{std::move(owner), kind, at}};
  };
  const K last = static_cast<K>(std::size(jo::kSchematicObjectKindNames) - 1);
  const K past = static_cast<K>(std::size(jo::kSchematicObjectKindNames) + 3);
  // Neighbouring rows differ in one part that the numbers must keep apart. No owner is 0 while an
  // empty owner is its number plus one; an id of 8 bytes is kept as bytes while one of 9 is
  // numbered; "P1" and "P1" with a trailing zero byte fill the value alike and differ only in
  // id_size. Rows 0 and 10 are the same key, so both positions must come back.
  const std::vector<jo::SchematicSourceKey> rows = {
      uid("OWNER-A", K::Pin, "P1"), uid("OWNER-A", K::Pin, "P2"), uid("OWNER-B", K::Pin, "P1"),
      uid(std::nullopt, K::Pin, "P1"), uid("", K::Pin, "P1"), uid("OWNER-A", K::Pin, "P1", "b.SchDoc"),
      uid("OWNER-A", K::Port, "P1"), ordinal(std::nullopt, K::Pin, 1), ordinal("P1", K::Pin, 1),
      ordinal(std::nullopt, last, 7), uid("OWNER-A", K::Pin, "P1"), ordinal(std::nullopt, K::Pin, 2),
      uid("OWNER-A", K::Pin, "01234567"), uid("OWNER-A", K::Pin, "012345678"),
      uid("OWNER-A", K::Pin, "0123456789ABCDEF"), uid("OWNER-A", K::Pin, "0123456789ABCDEFG"),
      uid("OWNER-A", K::Pin, std::string("P1\0", 3))};
  std::vector<jo::SchematicSourceKey> asked = rows;
  asked.push_back(uid("OWNER-C", K::Pin, "P1"));
  asked.push_back(uid("OWNER-A", K::Pin, "P9"));
  asked.push_back(uid("OWNER-A", K::Pin, "P1", "c.SchDoc"));
  // Not a miss: this code is written with the last name, so the key reads as row 9 and must find
  // it.
  asked.push_back(ordinal(std::nullopt, past, 7));
  asked.push_back(ordinal(std::nullopt, K::Pin, 3));
  // Each text here is held by some row, yet no row joins them this way, so the key gets numbers
  // and still finds nothing.
  asked.push_back(ordinal("OWNER-A", K::Pin, 1));
  asked.push_back(uid("OWNER-A", K::Pin, "01234568"));
  asked.push_back(uid("OWNER-A", K::Pin, "012345679"));
  asked.push_back(uid("OWNER-A", K::Pin, "0123456789ABCDEH"));
  asked.push_back(uid("OWNER-A", K::Pin, "0123456789ABCDEFH"));
  asked.push_back(uid("OWNER-A", K::Pin, std::string("P1\0\0", 4)));

  CompilationC0 c = testing::small_compilation();
  auto& source = testing::compilation_source(c);
  // Found positions are compared with positions in `rows`, so the lists must hold these rows
  // alone.
  source.fields.clear();
  source.source_bindings.clear();
  const std::string contexts[] = {"PD1", "PD2"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Even rows go to PD1 and odd ones to PD2: the key of rows 0 and 10 has both its bindings on
    // PD1 and none on PD2.
    source.fields.push_back({rows[i], jo::SourceFieldName::Name, "V", {}});
    source.source_bindings.push_back({rows[i], contexts[i % 2], {}, {}});
  }
  const RealizedSourceIndex index(c.definitions[0]);
  const auto positions = [](std::span<const std::size_t> found) {
    return std::vector<std::size_t>(found.begin(), found.end());
  };
  // Kept across all the asked keys, so its memos carry over from one key to the next; the look-ups
  // by whole key start a new numbering each time.
  SourceKeyNumbering numbering(index);
  for (const jo::SchematicSourceKey& key : asked) {
    SCOPED_TRACE(source_key_text(key));
    std::vector<std::size_t> same_key;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (source_key_text(rows[i]) == source_key_text(key)) same_key.push_back(i);
    }
    EXPECT_EQ(positions(index.fields(key)), same_key);
    const std::optional<SourceKeyNumbers> numbers = numbering.key(key);
    // Holds one way only: a key without rows may still get numbers, as the one with id P9 does,
    // because short ids are never looked up as texts.
    if (!same_key.empty()) EXPECT_TRUE(numbers.has_value());
    EXPECT_EQ(numbers ? positions(index.fields(*numbers)) : std::vector<std::size_t>{}, same_key);
    // PD3 is on no row, so it has no number. These views are of literals, which outlive
    // `numbering` as its memos require.
    for (const std::string_view context : {std::string_view("PD1"), std::string_view("PD2"), std::string_view("PD3")}) {
      std::vector<std::size_t> claimed;
      for (std::size_t i : same_key) {
        if (contexts[i % 2] == context) claimed.push_back(i);
      }
      // A temporary copy is enough here, as the numbering made inside this call ends with it.
      EXPECT_EQ(positions(index.bindings(key, std::string(context))), claimed) << context;
      const std::optional<std::uint32_t> number = numbering.context(context);
      EXPECT_EQ(numbers && number ? positions(index.bindings(*numbers, *number)) : std::vector<std::size_t>{}, claimed)
          << context;
    }
  }
}

}  // namespace
}  // namespace norvex::design::internal::compilation
