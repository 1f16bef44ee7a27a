#pragma once

// Test helper: sample records of the kinds whose kept fields are written back as they are, with
// keys of every form, odd values and edge cases, for the checks of the written-back rule.

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "sch/fields/raw_fields.hpp"

namespace norvex::sch::testing {

// Values for keys read as numbers, flags and texts: plain ones the writers keep, then odd ones
// and edge cases.
struct WrittenBackValuePool {
  std::vector<std::string> plain;
  std::vector<std::string> odd;
};
inline const WrittenBackValuePool kWrittenBackNumberValues{
    {"0", "1", "2", "3"},
    {"-1",   "100",   "-2",     "4",      "7",     "8",        "9",        "36",         "37",        "127",
     "128",  "255",   "256",    "32767",  "32768", "-32768",   "-32769",   "65536",      "16777215",  "16777216",
     "2147483647", "2147483648", "+5", " 10", "10 ", "010", "-0", "T", "x", ""}};
inline const WrittenBackValuePool kWrittenBackFlagValues{{"T"}, {"F", "t", "TRUE", "1", ""}};
inline const WrittenBackValuePool kWrittenBackTextValues{
    {"R1", "10k", "Value", "a b", "*", "T", "0", " 10k ", " a", "b ", "  R2", "Q  ", "\xb1" "20%", "1\xb5" "F "},
    {" ", "ProbeValueDisplay", "probevaluedisplay", " ProbeValueDisplay ", "50%", "a%UTF8%b", " %UTF8% ", "%", "",
     "x\x08y", " x\x08", "\xe9t\xe9",
     "\t1", "        ", "         ", "abcdefgh%", "abcdefghijkl\x7f", "abc\x1f" "efghijklmnop", "Value\xe9", "    abc",
     "\xa0", " \xa0 ", "x\xa0", "\x81" "a", "\x9d"}};
inline const WrittenBackValuePool kWrittenBackDecimalValues{
    {"0.000000E+000", "1.500000E-009", "0", "-2.5"},
    {"1.000000E+999", "-1E400", "NaN", "Infinity", "x", "", " 0", "0 ", "1e", "+1.0", "1,5", "0x10", "1.0\x7f"}};
// Values of "%UTF8%" twins: UTF-8 texts, then ones whose folding or writing is not plain.
inline const WrittenBackValuePool kWrittenBackTwinValues{
    {"\xCE\xA9" "1", "R1", "\xC3\xA9t\xC3\xA9", "a b"},
    {"", " ", " \xCE\xA9 ", "ProbeValueDisplay", "PROBEVALUEDISPLAY", "50%", "%UTF8%", "a%UTF8%", "x\x08y",
     "a\xC2\xA6" "b", "\xE9"}};

struct WrittenBackCandidateKey {
  std::string key;
  const WrittenBackValuePool* values;
};

inline std::vector<WrittenBackCandidateKey> written_back_candidate_keys(std::initializer_list<const char*> numbers,
                                                                 std::initializer_list<const char*> flags,
                                                                 std::initializer_list<const char*> texts,
                                                                 std::initializer_list<const char*> decimals = {},
                                                                 std::initializer_list<const char*> untwinned_texts = {}) {
  std::vector<WrittenBackCandidateKey> keys;
  for (const char* k : {"OwnerIndex", "IndexInSheet", "OwnerPartId", "OwnerPartDisplayMode", "Color", "AreaColor",
                        "Location.X", "Location.Y"}) {
    keys.push_back({k, &kWrittenBackNumberValues});
  }
  keys.push_back({"UniqueID", &kWrittenBackTextValues});
  keys.push_back({"IsNotAccesible", &kWrittenBackFlagValues});
  for (const char* k : numbers) keys.push_back({k, &kWrittenBackNumberValues});
  for (const char* k : flags) keys.push_back({k, &kWrittenBackFlagValues});
  for (const char* k : texts) {
    keys.push_back({k, &kWrittenBackTextValues});
    keys.push_back({std::string("%UTF8%") + k, &kWrittenBackTwinValues});
  }
  for (const char* k : decimals) keys.push_back({k, &kWrittenBackDecimalValues});
  for (const char* k : untwinned_texts) keys.push_back({k, &kWrittenBackTextValues});
  return keys;
}

// Records too rare among the random ones whose writers change a text that reads as stored:
// a name or twin that names the probe parameter, a designator's backspace, a twin's pipe escape
// or blanks, a padded identifier.
struct WrittenBackEdge {
  std::string_view record;
  std::string text;
};
inline const std::vector<WrittenBackEdge> kWrittenBackEdges{
    {"41", "|RECORD=41|Name=x|%UTF8%Name=ProbeValueDisplay|Text=5"},
    {"41", "|RECORD=41|%UTF8%NAME=probeVALUEdisplay|Text=5"},
    {"41", "|RECORD=41|Name= ProbeValueDisplay |Text=5"},
    {"34", "|RECORD=34|Name=Designator|%UTF8%Text=R\x08" "1|Text=R1"},
    {"34", "|RECORD=34|%UTF8%Text=\x08|Text=R1"},
    {"4", "|RECORD=4|%UTF8%Text= \xCE\xA9 |Text=O"},
    {"4", "|RECORD=4|%UTF8%Text=a\xC2\xA6" "b|Text=ab"},
    {"25", "|RECORD=25|Text=N|%UTF8%Text=\xC2\x8E"},
    {"1", "|RECORD=1|UniqueID= ABC|LibReference=R"},
    // A library name that names a database table is split in two; flags stored false stay so.
    {"1", "|RECORD=1|SourceLibraryName=Parts.DbLib/Resistors|LibReference=R"},
    {"1", "|RECORD=1|SOURCELIBRARYNAME=a.dblib/|DATABASETABLENAME=main"},
    {"1", "|RECORD=1|SourceLibraryName=Parts.DBLib|DatabaseTableName=main|PartIDLocked=F|DesignatorLocked=T"},
    {"1", "|RECORD=1|PartIDLocked=F|NotUseDBTableName=F|NotUseLibraryName=T|AllPinCount=-3"},
    // Kinds of every generation's fields, alone and together, within and past their ranges.
    {"1", "|RECORD=1|LibReference=R|ComponentKind=0|ComponentKindVersion2=5"},
    {"1", "|RECORD=1|LibReference=R|ComponentKind=3|ComponentKindVersion2=6|ComponentKindVersion3=6"},
    {"1", "|RECORD=1|LibReference=R|ComponentKind=7|ComponentKindVersion2=5"},
    {"1", "|RECORD=1|LibReference=R|ComponentKind=2|ComponentKindVersion2=7"},
    {"1", "|RECORD=1|LibReference=R|ComponentKindVersion3=256"},
    {"1", "|RECORD=1|LibReference=R|COMPONENTKIND=6|ComponentKindVersion3=255"},
    // A marker in small letters makes no twin; a key the map gives empty fields, spelled otherwise.
    {"41", "|RECORD=41|%utf8%Text=a|Text=a|Name=N"},
    {"41", "|RECORD=41|%Utf8%TEXT=\xCE\xA9|TEXT=a"},
    // A pin's symbols and line at the edges of their ranges, and placements with and without a
    // margin or colour of their own.
    {"2", "|RECORD=2|Name=A|SymBol_LineWidth=4"},
    {"2", "|RECORD=2|Name=A|SymBol_InnerEdge=37"},
    {"2", "|RECORD=2|Name=A|SymBol_Outer=36|SymBol_LineWidth=3|SymBol_Inner=36|SymBol_OuterEdge=36"},
    {"2", "|RECORD=2|Name=A|PinName_PositionConglomerate=255|Name_CustomFontID=-32768"},
    {"2", "|RECORD=2|Name=A|PinDesignator_PositionConglomerate=17|Designator_CustomFontID=32768"},
    {"2", "|RECORD=2|Name=A|PinName_PositionConglomerate=1|Name_CustomPosition_Margin=5"},
    {"2", "|RECORD=2|Name=A|PINNAME_POSITIONCONGLOMERATE=16|NAME_CUSTOMFONTID=3|Name_CustomColor=255"},
    // A model's data files, each with the entity its reader would otherwise fill in, or not.
    {"45", "|RECORD=45|ModelName=R|DatafileCount=1|ModelDatafileEntity0=R|ModelDatafileKind0=PCBLIB"},
    {"45", "|RECORD=45|ModelName=R|DATAFILECOUNT=2|MODELDATAFILEENTITY1=R|MODELDATAFILEENTITY0=S"},
    {"45", "|RECORD=45|ModelName=R|DatafileCount=2|ModelDatafileEntity0=R|ModelDatafileKind1=PCBLIB"},
    {"45", "|RECORD=45|ModelName=R|DatafileCount=1|ModelDatafileEntity5=R"},
    {"45", "|RECORD=45|ModelName=R|DatafileCount=0|ModelDatafileEntity0=R|ModelDatafile3=x"},
    {"45", "|RECORD=45|%UTF8%ModelName=\xCE\xA9|ModelName=O|ModelType=PCBLIB "},
    // A power port's object definition with a twin its writer drops, and its net name shown or not.
    {"17", "|RECORD=17|Text=GND|ObjectDefinitionId=A1|%UTF8%ObjectDefinitionId=A1|ShowNetName=F"},
    {"17", "|RECORD=17|Text=GND|OBJECTDEFINITIONID=A1|SHOWNETNAME=T"},
    {"41", "|RECORD=41|Name=N|Text=v|NotAllowLibrarySynchronize=F|NOTALLOWDATABASESYNCHRONIZE=T"},
    // A no-ERC marker suppressing some kinds and pairs only, or all of them.
    {"22", "|RECORD=22|Symbol=Thin Cross|IsActive=T|SuppressAll=F|ErrorKindSetToSuppress=\"Nets with no driving source\""},
    {"22", "|RECORD=22|SUPPRESSALL=F|CONNECTIONPAIRSTOSUPPRESS=PNB_PNO|ORIENTATION=1"},
    {"22", "|RECORD=22|SuppressAll=T|Symbol=Checkbox|Orientation=3"},
    {"4", "|RECORD=4|unhandled0=|Text=a"},
    {"4", "|RECORD=4|UNHANDLED0=|TEXT=a"},
};

inline std::string written_back_field_list(const RawFields& fields) {
  std::string out;
  for (const auto& [key, value] : fields.fields()) out += "|" + std::string(key) + "=" + std::string(value);
  return out;
}

struct WrittenBackKindCase {
  const char* record;
  std::vector<WrittenBackCandidateKey> keys;
};

// Every kind whose records may be written back as they are, with the keys its records are made of.
inline const std::vector<WrittenBackKindCase>& written_back_kind_cases() {
  static const std::vector<WrittenBackKindCase> kinds{
      {"1", written_back_candidate_keys({"PartCount", "DisplayModeCount", "CurrentPartId", "DisplayMode", "Orientation",
                                         "PinColor", "Location.X_Frac", "Location.Y_Frac", "AllPinCount",
                                         "ComponentKind", "ComponentKindVersion2", "ComponentKindVersion3"},
                {"IsMirrored", "ShowHiddenFields", "ShowHiddenPins", "DisplayFieldNames", "PinsMoveable",
                 "OverideColors", "DesignatorLocked", "PartIDLocked", "NotUseLibraryName", "NotUseDBTableName",
                 "HasOnlyCurrentPartInfo"},
                {"LibReference", "DesignItemId", "ComponentDescription", "SourceLibraryName", "TargetFileName"}, {},
                {"LibraryPath", "DatabaseTableName", "SheetPartFileName", "VaultGUID", "SymbolItemGUID"})},
      {"2", written_back_candidate_keys({"PinLength", "Electrical", "PinConglomerate", "FormalType", "Location.X_Frac",
                                         "Location.Y_Frac", "PinLength_Frac", "SymBol_Inner", "SymBol_Outer",
                                         "SymBol_InnerEdge", "SymBol_OuterEdge", "SymBol_LineWidth",
                                         "PinName_PositionConglomerate", "PinDesignator_PositionConglomerate",
                                         "Name_CustomPosition_Margin", "Name_CustomFontID", "Designator_CustomFontID",
                                         "NameCustomFontID", "Name_CustomColor"},
                                        {}, {"Name", "Designator", "Description", "SwapIDPart", "SwapIdPin"},
                                        {"PinPropagationDelay"})},
      {"4", written_back_candidate_keys({"FontID", "Orientation", "Justification", "Location.X_Frac", "Location.Y_Frac"},
                                        {"IsMirrored", "IsHidden"}, {"Text", "URL"})},
      {"13", written_back_candidate_keys({"Corner.X", "Corner.Y", "LineWidth", "LineStyle", "LineStyleExt",
                                          "Location.X_Frac", "Location.Y_Frac", "Corner.X_Frac", "Corner.Y_Frac"},
                                         {}, {})},
      {"14", written_back_candidate_keys({"Corner.X", "Corner.Y", "LineWidth", "LineStyle", "Location.X_Frac",
                                          "Location.Y_Frac", "Corner.X_Frac", "Corner.Y_Frac"},
                                         {"IsSolid", "Transparent"}, {})},
      {"26", written_back_candidate_keys({"LineWidth", "LocationCount", "X1", "Y1", "X2", "Y2", "X01", "X0", "X1_Frac",
                                          "Y2_Frac", "X01_Frac", "X1_FRAC"},
                                         {}, {})},
      {"27", written_back_candidate_keys({"LineWidth", "LocationCount", "X1", "Y1", "X2", "Y2", "X3", "Y3", "X1_Frac",
                                          "Y1_Frac", "X2_Frac", "Y2_Frac", "X3_Frac", "Y4_Frac", "X_Frac"},
                                         {}, {})},
      {"6", written_back_candidate_keys({"LineWidth", "LocationCount", "X1", "Y1", "X2", "Y2", "X3", "X1_Frac",
                                         "Y1_Frac", "X2_Frac", "Y2_Frac", "LineStyle", "LineStyleExt", "StartLineShape",
                                         "EndLineShape", "LineShapeSize"},
                                        {}, {})},
      {"25", written_back_candidate_keys({"FontID", "Orientation", "Justification", "Location.X_Frac", "Location.Y_Frac"},
                                         {"IsMirrored", "IsHidden"}, {"Text"})},
      {"17", written_back_candidate_keys({"FontID", "Orientation", "Style", "Justification", "Location.X_Frac",
                                          "Location.Y_Frac"},
                                         {"ShowNetName", "IsMirrored", "IsHidden", "IsCrossSheetConnector"},
                                         {"Text", "URL"}, {}, {"ObjectDefinitionId"})},
      {"29", written_back_candidate_keys({"Size", "Location.X_Frac", "Location.Y_Frac"}, {"Locked"}, {})},
      {"8", written_back_candidate_keys({"Radius", "Radius_Frac", "SecondaryRadius", "SecondaryRadius_Frac",
                                         "LineWidth", "LineStyle", "Location.X_Frac", "Location.Y_Frac"},
                                        {"IsSolid", "Transparent"}, {})},
      {"12", written_back_candidate_keys({"Radius", "Radius_Frac", "SecondaryRadius", "LineWidth", "LineStyle",
                                          "Location.X_Frac", "Location.Y_Frac"},
                                         {"IsSolid"}, {}, {"StartAngle", "EndAngle"})},
      {"34", written_back_candidate_keys({"FontID", "Orientation", "ReadOnlyState", "Justification", "Location.X_Frac",
                                          "Location.Y_Frac"},
                                         {"IsHidden", "IsMirrored", "NotAutoPosition", "OverrideNotAutoPosition"},
                                         {"Text", "Name"})},
      {"41", written_back_candidate_keys(
                 {"FontID", "Orientation", "ReadOnlyState", "ParamType", "Location.X_Frac", "Location.Y_Frac"},
                 {"IsHidden", "IsMirrored", "ShowName", "NotAutoPosition", "NotAllowLibrarySynchronize",
                  "NotAllowDatabaseSynchronize"},
                 {"Text", "Name", "Description"})},
      {"22", written_back_candidate_keys({"Orientation", "Location.X_Frac", "Location.Y_Frac"},
                                         {"IsActive", "SuppressAll"}, {}, {},
                                         {"Symbol", "ErrorKindSetToSuppress", "ConnectionPairsToSuppress"})},
      {"44", written_back_candidate_keys({}, {}, {})},
      {"45", written_back_candidate_keys({"DatafileCount"}, {"IsCurrent", "IntegratedModel", "DatabaseModel",
                                                            "UseComponentLibrary"},
                                         {}, {},
                                         {"Description", "ModelName", "ModelType", "ModelDatafile0", "ModelDatafileEntity0", "ModelDatafileKind0",
                                          "ModelDatafileEntity1", "ModelDatafileEntity01", "ModelVaultGUID",
                                          "ModelLocation"})},
      {"46", written_back_candidate_keys({}, {}, {})},
      {"48", written_back_candidate_keys({}, {}, {})},
  };
  return kinds;
}

// A thousand records of random fields of the kind (plain values mostly, odd ones now and then,
// other spellings, empty fields, duplicates, stray keys), then the kind's rare edge records.
inline std::vector<std::string> written_back_sample_records(const WrittenBackKindCase& kind) {
  std::mt19937 random(15);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::vector<std::string> records;
  for (int round = 0; round < 1000; ++round) {
    // Some records spell every key in capitals, as older writers do, or in small letters (a
    // twin's marker kept as it is).
    const std::size_t spelling = pick(8);
    const auto spelled = [&](std::string key, std::size_t as) {
      const std::size_t from = key.starts_with("%UTF8%") ? 6 : 0;
      std::transform(key.begin() + static_cast<std::ptrdiff_t>(from), key.end(),
                     key.begin() + static_cast<std::ptrdiff_t>(from),
                     [&](unsigned char c) { return as == 0 ? std::toupper(c) : std::tolower(c); });
      return key;
    };
    std::vector<std::string> fields{(spelling < 2 ? spelled("RECORD", spelling) : std::string("RECORD")) + "=" +
                                    (pick(20) == 0 ? "0" : "") + kind.record};
    if (pick(4) != 0) fields.push_back(spelling < 2 ? spelled("OwnerIndex", spelling) + "=0" : "OwnerIndex=0");
    for (const WrittenBackCandidateKey& candidate : kind.keys) {
      if (pick(4) != 0) continue;
      std::string key = spelling < 2 ? spelled(candidate.key, spelling) : candidate.key;
      // Now and then under another spelling.
      if (pick(12) == 0)
        std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
      const auto& values = pick(10) == 0 ? candidate.values->odd : candidate.values->plain;
      fields.push_back(key + "=" + values[pick(values.size())]);
    }
    if (pick(10) == 0) fields.push_back("Extra=1");
    // Empty fields, kept under placeholder keys.
    if (pick(6) == 0) fields.push_back("");
    if (pick(20) == 0) fields.push_back("");
    if (pick(10) == 0) fields.push_back(fields[pick(fields.size())]);  // a duplicate
    std::shuffle(fields.begin() + 1, fields.end(), random);
    std::string text;
    for (const std::string& field : fields) text += "|" + field;
    records.push_back(std::move(text));
  }
  for (const WrittenBackEdge& edge : kWrittenBackEdges) {
    if (edge.record == kind.record) records.push_back(edge.text);
  }
  return records;
}

}  // namespace norvex::sch::testing
