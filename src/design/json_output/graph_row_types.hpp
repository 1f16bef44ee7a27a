/*
 * Plain structs hold the rows, and a constexpr describe overload for each pairs its JSON names
 * with pointers to its members. The RowOf type alone selects the overload, so describing a row
 * needs no row object. The description decides the order in the JSON, whatever the order in the
 * struct. A member added to a struct takes part in its equality at once, but reaches the JSON only
 * when its description lists it too. Rows refer to one another by id text and not by pointer, so
 * finding the row meant is left to their users.
 */
#pragma once

// The rows of the compiled schematic graph a0 and the physical page metadata beside it. Every
// graph row is written as "type" (its constant tag), its members in order (an absent optional
// reference leaves no trace), then "source_identity"; the same writer runs on every sink.
// The types and the members of their JSON form, for the stages that build and read them;
// graph_rows.hpp writes them and json_input/graph_row_readers.hpp reads them.
// The rows that stand on a page (components, local nets, terminals, drawing links) are many to a
// page: their page reference is a shared text, the rows of one page holding one copy of its id.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/json_output/graph_row_id.hpp"
#include "design/json_output/graph_text.hpp"
#include "design/json_output/page_numbering_fields.hpp"
#include "design/json_output/source_key_types.hpp"
#include "design/json_output/row_fields.hpp"
#include "core/shared_text.hpp"

namespace norvex::design::json_output {

struct GraphUnitDefinition {
  GraphRowId id;
  std::string display_name;
  // Order counts: equality compares the lists element by element, so the refs {a, b} and {b, a}
  // make two rows unequal.
  std::vector<std::string> page_definition_refs;
  GraphSourceIdentity source_identity;
  // Compares each member, the id and the source identity among them, so two rows alike in content
  // but with different ids are unequal.
  bool operator==(const GraphUnitDefinition&) const = default;
};

// A page names its unit here, while the unit lists its pages in page_definition_refs. These are
// separate stored texts, so changing a page's id means changing the unit's list as well.
struct GraphPageDefinition {
  GraphRowId id;
  std::string unit_definition_ref;
  std::string display_name;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphPageDefinition&) const = default;
};

// The display_name is the occurrence's own, apart from that of the definition it refers to:
// changing one leaves the other as it was.
struct GraphUnitOccurrence {
  GraphRowId id;
  std::string unit_definition_ref;
  std::string display_name;
  std::vector<std::string> page_occurrence_refs;
  std::optional<std::string> parent_hierarchy_occurrence_ref;  // absent on the root
  GraphSourceIdentity source_identity;
  bool operator==(const GraphUnitOccurrence&) const = default;
};

struct GraphPageOccurrence {
  GraphRowId id;
  std::string page_definition_ref;
  std::string unit_occurrence_ref;
  std::string display_name;
  // Equality goes by the characters, so "1" and "01" are different sheet numbers.
  std::string sheet_number;  // a text, never a number
  // The initial 0 gives a default-built row a defined value; without it the integer would be
  // indeterminate, and comparing or writing it undefined.
  std::int64_t instance_order = 0;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphPageOccurrence&) const = default;
};

// The parent side is named twice, by its unit and by its page, the child side by its unit alone.
struct GraphHierarchyOccurrence {
  GraphRowId id;
  std::string parent_unit_occurrence_ref;
  std::string parent_page_occurrence_ref;
  std::string child_unit_occurrence_ref;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphHierarchyOccurrence&) const = default;
};

struct GraphComponentOccurrence {
  GraphRowId id;
  core::SharedText page_occurrence_ref;
  // The three designators are independent texts: none is worked out from another here, so whoever
  // changes one decides about the other two.
  std::string source_designator;
  std::string physical_designator;
  std::string display_designator;
  std::int64_t unit = 0;
  std::int64_t body_style = 0;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphComponentOccurrence&) const = default;
};

struct GraphLocalNetOccurrence {
  GraphRowId id;
  core::SharedText page_occurrence_ref;
  std::string display_name;
  std::string qualified_name;
  std::vector<std::string> aliases;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphLocalNetOccurrence&) const = default;
};

struct GraphTerminalOccurrence {
  GraphRowId id;
  core::SharedText page_occurrence_ref;
  GraphRowId local_net_occurrence_ref;
  // A row id takes 40 bytes (39 of text and the length byte), and the optional adds its flag,
  // usually rounded up to 48 by the 8-byte alignment. That room is used even when there is no
  // component, in exchange for no allocation when there is one.
  std::optional<GraphRowId> component_occurrence_ref;
  // An absent reference is not the same as an empty text: std::nullopt and "" compare unequal, so
  // a builder with no pin to name should leave the optional unset.
  std::optional<std::string> design_component_pin_ref;
  std::optional<std::string> design_net_ref;
  std::string role;
  std::string name;
  std::string pin_designator;
  // A diagnostic such as "design_net_unresolved" is found in GraphText's fixed table and held as a
  // pointer; a text outside the table costs an allocation for each entry.
  std::vector<GraphText> resolution_diagnostics;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphTerminalOccurrence&) const = default;
};

// The terminal references are plain strings while a terminal's id is a GraphRowId; the two compare
// directly, since a row id's equality takes whatever reads as a std::string_view.
struct GraphHierarchyTerminalBinding {
  GraphRowId id;
  std::string hierarchy_occurrence_ref;
  std::string parent_terminal_occurrence_ref;
  std::string child_terminal_occurrence_ref;
  std::optional<std::string> design_net_ref;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphHierarchyTerminalBinding&) const = default;
};

// A link from a graph row to an element of its page's drawing ("artifact_key" is always
// "sch.dwg_scene").
struct GraphGraphicalArtifactLink {
  GraphRowId id;
  core::SharedText page_occurrence_ref;
  // A type such as "sch.terminal_occurrence" is one of GraphText's fixed texts, so links that
  // carry it copy no characters.
  GraphText target_type;
  // The id alone does not tell which kind of row it names; target_type has to be read with it.
  GraphRowId target_ref;
  std::string element_id;
  GraphSourceIdentity source_identity;
  bool operator==(const GraphGraphicalArtifactLink&) const = default;
};

// The physical numbering of one page occurrence, written with its page first; no tag, no source
// identity.
struct PhysicalPageMetadata : NativePageAttributes {
  std::string page_occurrence_ref;
  // The defaulted comparison takes in the NativePageAttributes base before the page reference, so
  // it needs the base to be comparable too.
  bool operator==(const PhysicalPageMetadata&) const = default;
};

// ---- The members of the JSON form of each record, in their order (row_fields.hpp)

constexpr auto describe(RowOf<GraphUnitDefinition>) {
  using R = GraphUnitDefinition;
  // The tag is a constant of the description with no member behind it, so a row cannot carry a
  // wrong one and equality does not look at it.
  return row_fields("GraphUnitDefinition", constant("type", "sch.unit_definition"), field("id", &R::id),
                    field("display_name", &R::display_name), field("page_definition_refs", &R::page_definition_refs),
                    field("source_identity", &R::source_identity));
}

constexpr auto describe(RowOf<GraphPageDefinition>) {
  using R = GraphPageDefinition;
  // A new member goes before source_identity, which closes each graph row.
  return row_fields("GraphPageDefinition", constant("type", "sch.page_definition"), field("id", &R::id),
                    field("unit_definition_ref", &R::unit_definition_ref), field("display_name", &R::display_name),
                    field("source_identity", &R::source_identity));
}

constexpr auto describe(RowOf<GraphUnitOccurrence>) {
  using R = GraphUnitOccurrence;
  // For the root, source_identity follows page_occurrence_refs directly.
  return row_fields("GraphUnitOccurrence", constant("type", "sch.unit_occurrence"), field("id", &R::id),
                    field("unit_definition_ref", &R::unit_definition_ref), field("display_name", &R::display_name),
                    field("page_occurrence_refs", &R::page_occurrence_refs),
                    omitted("parent_hierarchy_occurrence_ref", &R::parent_hierarchy_occurrence_ref),
                    field("source_identity", &R::source_identity));
}

constexpr auto describe(RowOf<GraphPageOccurrence>) {
  using R = GraphPageOccurrence;
  // The compiler checks the member pointers but not the quoted names: renaming a struct member
  // leaves the JSON as it was, while changing a quoted name changes the format for writer and
  // reader together.
  return row_fields("GraphPageOccurrence", constant("type", "sch.page_occurrence"), field("id", &R::id),
                    field("page_definition_ref", &R::page_definition_ref),
                    field("unit_occurrence_ref", &R::unit_occurrence_ref), field("display_name", &R::display_name),
                    field("sheet_number", &R::sheet_number), field("instance_order", &R::instance_order),
                    field("source_identity", &R::source_identity));
}

constexpr auto describe(RowOf<GraphHierarchyOccurrence>) {
  using R = GraphHierarchyOccurrence;
  // None of these references is optional, so one left unset is an empty text in the row and not an
  // absence.
  return row_fields("GraphHierarchyOccurrence", constant("type", "sch.hierarchy_occurrence"), field("id", &R::id),
                    field("parent_unit_occurrence_ref", &R::parent_unit_occurrence_ref),
                    field("parent_page_occurrence_ref", &R::parent_page_occurrence_ref),
                    field("child_unit_occurrence_ref", &R::child_unit_occurrence_ref),
                    field("source_identity", &R::source_identity));
}

constexpr auto describe(RowOf<GraphComponentOccurrence>) {
  using R = GraphComponentOccurrence;
  // The entries carry their types through the member pointers: a SharedText, strings and integers
  // are listed alike, and a changed member type needs support in the writer and reader, not an
  // edit here.
  return row_fields("GraphComponentOccurrence", constant("type", "sch.component_occurrence"), field("id", &R::id),
                    field("page_occurrence_ref", &R::page_occurrence_ref),
                    field("source_designator", &R::source_designator),
                    field("physical_designator", &R::physical_designator),
                    field("display_designator", &R::display_designator), field("unit", &R::unit),
                    field("body_style", &R::body_style), field("source_identity", &R::source_identity));
}

constexpr auto describe(RowOf<GraphLocalNetOccurrence>) {
  using R = GraphLocalNetOccurrence;
  // The aliases are a plain list, not an optional, so a net without any holds an empty list.
  return row_fields("GraphLocalNetOccurrence", constant("type", "sch.local_net_occurrence"), field("id", &R::id),
                    field("page_occurrence_ref", &R::page_occurrence_ref), field("display_name", &R::display_name),
                    field("qualified_name", &R::qualified_name), field("aliases", &R::aliases),
                    field("source_identity", &R::source_identity));
}

constexpr auto describe(RowOf<GraphTerminalOccurrence>) {
  using R = GraphTerminalOccurrence;
  // Twelve members at most, counting the tag: with all three optional references absent nine
  // remain, and role follows local_net_occurrence_ref.
  return row_fields("GraphTerminalOccurrence", constant("type", "sch.terminal_occurrence"), field("id", &R::id),
                    field("page_occurrence_ref", &R::page_occurrence_ref),
                    field("local_net_occurrence_ref", &R::local_net_occurrence_ref),
                    omitted("component_occurrence_ref", &R::component_occurrence_ref),
                    omitted("design_component_pin_ref", &R::design_component_pin_ref),
                    omitted("design_net_ref", &R::design_net_ref), field("role", &R::role), field("name", &R::name),
                    field("pin_designator", &R::pin_designator),
                    field("resolution_diagnostics", &R::resolution_diagnostics),
                    field("source_identity", &R::source_identity));
}

constexpr auto describe(RowOf<GraphHierarchyTerminalBinding>) {
  using R = GraphHierarchyTerminalBinding;
  // Seven members with the tag, or six when design_net_ref is absent.
  return row_fields("GraphHierarchyTerminalBinding", constant("type", "sch.hierarchy_terminal_binding"),
                    field("id", &R::id), field("hierarchy_occurrence_ref", &R::hierarchy_occurrence_ref),
                    field("parent_terminal_occurrence_ref", &R::parent_terminal_occurrence_ref),
                    field("child_terminal_occurrence_ref", &R::child_terminal_occurrence_ref),
                    omitted("design_net_ref", &R::design_net_ref), field("source_identity", &R::source_identity));
}

constexpr auto describe(RowOf<GraphGraphicalArtifactLink>) {
  using R = GraphGraphicalArtifactLink;
  // Two constants here: artifact_key stands between target_ref and element_id in the JSON, though
  // the struct holds nothing for it.
  return row_fields("GraphGraphicalArtifactLink", constant("type", "sch.graphical_artifact_link"),
                    field("id", &R::id), field("page_occurrence_ref", &R::page_occurrence_ref),
                    field("target_type", &R::target_type), field("target_ref", &R::target_ref),
                    constant("artifact_key", "sch.dwg_scene"), field("element_id", &R::element_id),
                    field("source_identity", &R::source_identity));
}

constexpr auto describe(RowOf<PhysicalPageMetadata>) {
  // The page field is put in front of the base's own field list, so the page comes first although
  // the base comes first in the struct. The base's member pointers work on the derived record, and
  // a field added to the description of NativePageAttributes appears here without an edit.
  return row_fields_from("PhysicalPageMetadata",
                         field_list(field("page_occurrence_ref", &PhysicalPageMetadata::page_occurrence_ref)),
                         kRowFields<NativePageAttributes>.fields);
}

}  // namespace norvex::design::json_output
