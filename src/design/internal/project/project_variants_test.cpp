/*
 * Short project texts are parsed, read for their variants and compared with results written out by
 * hand. The cases take two separate paths: project_variant_list turns each accepted section into a
 * ProjectVariant, while parse_managed_variations looks up one variant by its description and
 * tallies fields and bytes. Both flatten rows through the same helper, so an expected string fixes
 * field order and spelling as well as values. The two readers differ on purpose-built cases such
 * as the case of a section name or a padded Kind, so an expectation for one says nothing about the
 * other.
 */
#include "design/internal/project/project_variants.hpp"

#include <gtest/gtest.h>

#include "design/internal/project/managed_variations.hpp"
#include "design/internal/project/project_test_support.hpp"

namespace norvex::design::internal::project {
namespace {

// Names and values go out as stored, without trimming or case folding. A row without fields gives
// "", which the row cases below use to tell an empty row from a missing one.
std::string fields(const VariantRow& row) {
  std::string out;
  for (const auto& f : row) out += f.name + "=" + f.value + ";";
  return out;
}

std::vector<ProjectVariant> variants(std::string_view text) { return project_variant_list(parse_test_project(text)).value(); }

// The first five headers are refused: no digits, a letter after the digits, a sign, a lower-case
// name, and a number too large for 64 bits. Leading zeros are accepted and stay in the section
// name, as 007 shows.
TEST(ProjectVariants, OnlyProjectVariantAndDigitsNameAVariant) {
  const auto list = variants(
      "[ProjectVariant]\n[ProjectVariant1a]\n[ProjectVariant+1]\n[projectvariant1]\n"
      "[ProjectVariant99999999999999999999]\n[ProjectVariant007]\nDescription=Lite\nUniqueId=U\nAllowFabrication= TRUE\n"
      "[ProjectVariant2]\nAllowFabrication=no\n");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].section, "ProjectVariant007");
  EXPECT_EQ(list[0].description, "Lite");
  EXPECT_EQ(list[0].unique_id, "U");
  // The value is " TRUE", so padding and upper case are both accepted. The "no" of the second
  // variant is neither a switch word nor an integer and reads as false.
  EXPECT_TRUE(list[0].allow_fabrication);
  EXPECT_EQ(list[1].description, "Unknown");
  EXPECT_FALSE(list[1].allow_fabrication);
}

TEST(ProjectVariants, RowsOfEachFamilyUpToTheirCount) {
  struct Case {
    std::string entries;
    std::vector<std::string> rows;
    std::vector<std::string> dnp;
  };
  // A negative or non-numeric count gives no rows, and a count of 2 leaves Variation3 out.
  // Variation0 and Variation01 are not the keys for 1 and 2, whereas an empty Variation2 still
  // makes one row without fields. Within a row, "Kind=1|KIND=0" keeps the first spelling with the
  // last value, a part without "=" is dropped, and "Name=a=b" splits at the first "=". The dnp
  // list needs Kind to be exactly "1", so " 1" and "01" do not count, and a row without a
  // designator adds "".
  for (const Case& c : std::initializer_list<Case>{
           {"VariationCount=2\nVariation1=Designator=R1|Kind=0\nVariation3=Designator=R3|Kind=1\n",
            {"Designator=R1;Kind=0;"}, {}},
           {"VariationCount=-1\nVariation1=Designator=R1\n", {}, {}},
           {"VariationCount=x\nVariation1=Designator=R1\n", {}, {}},
           {"VariationCount=2\nVariation0=Designator=R0\nVariation01=Designator=R01\nVariation2=\n", {""}, {}},
           {"VariationCount=1\nVariation1=Designator=R1|UniqueId=ABC|Kind=1|AlternatePart=\n",
            {"Designator=R1;UniqueId=ABC;Kind=1;AlternatePart=;"}, {"R1"}},
           {"VariationCount=3\nVariation1=Designator=R1|Kind= 1\nVariation2=Designator=R2|Kind=01\n"
            "Variation3=kind=1|designator=R3\n",
            {"Designator=R1;Kind= 1;", "Designator=R2;Kind=01;", "kind=1;designator=R3;"}, {"R3"}},
           {"VariationCount=1\nVariation1=Kind=1|KIND=0||noequals|Name=a=b\n", {"Kind=0;Name=a=b;"}, {}},
           {"VariationCount=2\nVariation1=Kind=1\nVariation2=Kind=1|Designator=R2\n", {"Kind=1;", "Kind=1;Designator=R2;"},
            {"", "R2"}},
       }) {
    const auto list = variants("[ProjectVariant1]\n" + c.entries);
    ASSERT_EQ(list.size(), 1u);
    std::vector<std::string> rows;
    for (const auto& row : list[0].variations) rows.push_back(fields(row));
    EXPECT_EQ(rows, c.rows) << c.entries;
    EXPECT_EQ(list[0].dnp, c.dnp) << c.entries;
  }
}

// A count is taken as written, but the rows it asks for are bounded by the entries present,
// so an absurd count neither reserves without bound nor walks two billion keys.
TEST(ProjectVariants, AnAbsurdCountCostsOnlyTheEntriesPresent) {
  // The single entry carries the highest number the count allows, so it must be found without
  // stepping through the numbers below it.
  const auto list = variants("[ProjectVariant1]\nVariationCount=2147483647\nVariation2147483647=Kind=1|Designator=R9\n");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].variation_count, 2147483647u);
  ASSERT_EQ(list[0].variations.size(), 1u);
  EXPECT_EQ(list[0].dnp, std::vector<std::string>{"R9"});
}

TEST(ProjectVariants, ParameterOverridesGroupByDesignatorAndName) {
  // Row 1 has Designator=R5, but its ParamDesignator1 entry puts it under R7. Row 2 has no such
  // entry and joins the same group through its own "r7", since case is ignored. Its VALUE then
  // replaces the 10k of Value under the first spelling. Row 3 names no component and gets a group
  // with an empty designator.
  const auto list = variants(
      "[ProjectVariant1]\nParamVariationCount=3\n"
      "ParamVariation1=ParameterName=Value|VariantValue=10k|Designator=R5\nParamDesignator1=R7\n"
      "ParamVariation2=ParameterName=VALUE|VariantValue= 22k |Designator=r7\n"
      "ParamVariation3=ParameterName= Tol |VariantValue=5%\n");
  ASSERT_EQ(list.size(), 1u);
  const ProjectVariant& v = list[0];
  ASSERT_EQ(v.param_variations.size(), 3u);
  EXPECT_EQ(fields(v.param_variations[0]), "ParameterName=Value;VariantValue=10k;Designator=R5;ParamDesignator=R7;");
  ASSERT_EQ(v.parameter_overrides.size(), 2u);
  EXPECT_EQ(v.parameter_overrides[0].designator, "R7");
  // The value keeps its spaces, while the parameter name " Tol " of row 3 loses them.
  EXPECT_EQ(fields(v.parameter_overrides[0].parameters), "Value= 22k ;");
  EXPECT_EQ(v.parameter_overrides[1].designator, "");
  EXPECT_EQ(fields(v.parameter_overrides[1].parameters), "Tol=5%;");
}

// Every line is examined for the current variant, the last two included; the last match wins.
TEST(ProjectCurrentVariant, TheLastCurrentVariantLineWins) {
  struct Case {
    std::string text;
    std::optional<std::string> name;
  };
  // A line before the first section header counts too, and the name is trimmed. In the third case
  // the last line is empty after "=", so the result is none and does not fall back to A.
  for (const Case& c : std::initializer_list<Case>{
           {"[Design]\nCurrentVariant=Lite\n", "Lite"},
           {"CurrentVariant=A\n[Design]\nx=1\ncurrentvariant = B \n", "B"},
           {"[Design]\nCurrentVariant=A\nCurrentVariant=\n", std::nullopt},
           {"[Design]\nCurrentVariants=A\n", std::nullopt},
           {"", std::nullopt},
       }) {
    EXPECT_EQ(project_current_variant(parse_test_project(c.text)), c.name) << c.text;
  }
}

TEST(ParseIniBool, WordsThenIntegers) {
  struct Case {
    std::optional<std::string_view> text;
    bool value;
  };
  // The length 5 is given by hand because a view made from the plain literal would end before the
  // NUL. The word is still recognised with that NUL behind it.
  for (const Case& c : std::initializer_list<Case>{{std::nullopt, false},
                                                   {" TRUE ", true},
                                                   {std::string_view("true\0", 5), true},
                                                   {"False", false},
                                                   {"yes", false},
                                                   {"2", true},
                                                   {"-1", true},
                                                   {"0", false}}) {
    EXPECT_EQ(parse_ini_bool(c.text), c.value) << c.text.value_or("(absent)");
  }
  // The literal is split before "a b" because a hex escape takes in every hex digit that follows,
  // and "a" is one. The characters stripped are U+001F, a space and U+3000 in front, U+00A0 and
  // U+001C behind; the inner space stays.
  EXPECT_EQ(strip_white_space("\x1F \xE3\x80\x80" "a b\xC2\xA0\x1C"), "a b");
}

// "none" means the variant was not found. A variant found without usable variations gives " fields
// 0 bytes 0", with the leading space of an empty list.
std::string managed(std::string_view text, std::string_view name) {
  const auto result = parse_managed_variations(parse_test_project(text), name, DesignLimits{}).value();
  if (!result) return "none";
  std::string out;
  for (const ManagedVariation& v : result->variations) {
    out += v.designator + "{" + fields(v.fields) + "|" + fields(v.parameters) + "}";
  }
  return out + " fields " + std::to_string(result->field_count) + " bytes " + std::to_string(result->string_bytes);
}

// The description must follow its header without a blank line between them, and another line, even
// an empty one, must come after it. The case of the section name, the key and the description is
// ignored, unlike the section name in project_variant_list.
TEST(ManagedVariations, FindsTheVariantByDescription) {
  EXPECT_EQ(managed("[ProjectVariant1]\nDescription=A\n", "A"), "none");
  EXPECT_EQ(managed("[x]\n[ProjectVariant1]\nDescription=A\n", "A"), "none");
  EXPECT_EQ(managed("[projectvariant2]\ndescription=pcb a\n\n", "PCB A"), " fields 0 bytes 0");
  EXPECT_EQ(managed("[ProjectVariant2]\nUniqueID=X\nDescription=B\n\n", "b"), " fields 0 bytes 0");
  EXPECT_EQ(managed("[ProjectVariant2]\n\nDescription=B\n\n", "B"), "none");
}

TEST(ManagedVariations, ReadsVariationLinesAndTheirParameters) {
  const std::string head = "[ProjectVariant1]\nDescription=Lite\n";
  struct Case {
    std::string block;
    std::string result;
  };
  // No VariationCount is needed here, and a variation lacking AlternatePart or with a blank
  // UniqueId is dropped. Kind 7 becomes 0 and loses its alternate part; Kind 2 stays 2 with both
  // AltLibLink entries, but falls to 0 when one is spelled in another case. For the first case the
  // byte tally is 35 for the four field names, 11 for their values and 2 for the designator, which
  // makes 48.
  for (const Case& c : std::initializer_list<Case>{
           {"Variation1=Designator=R1|UniqueId=ABCDEFGH|Kind=1|AlternatePart=\n",
            "R1{Designator=R1;UniqueId=ABCDEFGH;Kind=1;AlternatePart=;|} fields 4 bytes 48"},
           {"Variation1=Designator=R1|UniqueId= |Kind=1|AlternatePart=\n", " fields 0 bytes 0"},
           {"Variation1=Designator=R1|UniqueId=U|Kind=1\n", " fields 0 bytes 0"},
           {"VariationCount=3\nVariation1=Designator=R1|UniqueId=U|Kind=7|AlternatePart=X\n",
            "R1{Designator=R1;UniqueId=U;Kind=0;AlternatePart=;|} fields 4 bytes 41"},
           {"Variation1=Designator=R1|UniqueId=U|Kind=2|AlternatePart=X|AltLibLink_LibraryIdentifier=L|"
            "AltLibLink_DesignItemID=D\n",
            "R1{Designator=R1;UniqueId=U;Kind=2;AlternatePart=X;|} fields 4 bytes 42"},
           {"Variation1=Designator=R1|UniqueId=U|Kind=2|AlternatePart=X|AltLibLink_libraryidentifier=L|"
            "AltLibLink_DesignItemID=D\n",
            "R1{Designator=R1;UniqueId=U;Kind=0;AlternatePart=X;|} fields 4 bytes 42"},
           {"Variation1=Designator=R1|UniqueId=U|Kind= 1|AlternatePart=\n"
            "ParamVariation1=ParameterName=Value|VariantValue=10k\nParamDesignator1=R1\n"
            "ParamVariation2=ParameterName=VALUE|VariantValue=  \nParamDesignator2=r1\n",
            "R1{Designator=R1;UniqueId=U;Kind=1;AlternatePart=;|Value=;} fields 5 bytes 62"},
           // A parameter of XR1 is not one of R1.
           {"Variation1=Designator=R1|UniqueId=U|Kind=1|AlternatePart=\n"
            "ParamVariation1=ParameterName=Value|VariantValue=10k\nParamDesignator1=XR1\n",
            "R1{Designator=R1;UniqueId=U;Kind=1;AlternatePart=;|} fields 4 bytes 41"},
           // The next variation line ends a variation's parameters; a [Parameter_ header does not end the block.
           {"Variation1=Designator=R1|UniqueId=U|Kind=1|AlternatePart=\nVariation2=Designator=R2|UniqueId=V|Kind=1|"
            "AlternatePart=\n[Parameter_1]\nParamVariation1=ParameterName=P|VariantValue=1\nParamDesignator1=R1\n"
            "[Parameter1]\nVariation3=Designator=R3|UniqueId=W|Kind=1|AlternatePart=\n",
            "R1{Designator=R1;UniqueId=U;Kind=1;AlternatePart=;|}R2{Designator=R2;UniqueId=V;Kind=1;AlternatePart=;|} "
            "fields 8 bytes 82"},
       }) {
    EXPECT_EQ(managed(head + c.block, "Lite"), c.result) << c.block;
  }
}

// The digit may come from another script when it lies in the Basic Multilingual Plane, as U+0661
// does; U+1D7CF is refused. The prefix matches in any case, and find_ignore_case gives a byte
// offset, or none when the text is shorter than what is sought.
TEST(ManagedVariations, NumberedKeysTakeDigitsOfAnyScript) {
  EXPECT_TRUE(starts_with_numbered_key("variation1=", "Variation"));
  EXPECT_TRUE(starts_with_numbered_key("Variation\xD9\xA1", "Variation"));  // ARABIC-INDIC DIGIT ONE
  EXPECT_FALSE(starts_with_numbered_key("VariationCount=3", "Variation"));
  EXPECT_FALSE(starts_with_numbered_key("Variation\xF0\x9D\x9F\x8F", "Variation"));  // a digit beyond the BMP
  EXPECT_EQ(find_ignore_case("xx designator=R1", "Designator="), 3u);
  EXPECT_EQ(find_ignore_case("Desig", "Designator="), std::nullopt);
}

}  // namespace
}  // namespace norvex::design::internal::project
