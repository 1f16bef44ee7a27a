/*
 * Renders the rows of a System rename template as pretty-printed JSON, either as a template to
 * fill in or as an inspection report, and can write the text to a new file. One DocumentWriter
 * serves both: it walks from the document down through system nets and board nets to naming
 * objects, and form_ picks the top-level order and whether the fields for new names appear. Nested
 * objects and arrays start at the inner level of their container, which keeps the indentation
 * right.
 */
#include "cli/refactor/template/template_json.hpp"

#include <optional>
#include <span>
#include <string_view>

#include "cli/refactor/template/template_file.hpp"
#include "core/json_writer.hpp"
#include "platform/forward_error.hpp"

namespace norvex::cli::refactor::template_output {

namespace rd = review_documents;

namespace {

// The inspection form's schema name lives here, while the template form takes its own from
// review_documents.
constexpr std::string_view kInspectionSchema = "norvex_skelder.system_net_inspection.a0";

// Template adds new_netname and new_value for the user to fill in; Inspection leaves both out.
enum class Form { Template, Inspection };

// Holds a sink over the caller's string, so that string must outlive the writer, and its text can
// be relied on only after document() has flushed.
class DocumentWriter {
 public:
  using Sink = core::JsonBufferedStringSink;
  using Container = core::JsonContainerWriter<Sink>;

  DocumentWriter(std::string& out, Form form) : sink_(out), form_(form) {}

  void document(const rd::SystemRenameTemplate& rows) {
    Container top(sink_, Container::Kind::Object, core::JsonLayout::Pretty, 0);
    top.open();
    // The forms differ in order as well as content: the inspection starts with its schema and
    // lists system_nets before the unresolved parts, while the template puts the schema after
    // issues and system_nets last. A new top-level member meant for both has to be added to both
    // branches.
    if (form_ == Form::Inspection) {
      text_member(top, "schema", kInspectionSchema);
      text_member(top, "project", rows.project);
      bool_member(top, "complete", rows.complete);
      system_nets_member(top, rows.system_nets);
      endpoints_member(top, "unresolved_endpoints", rows.unresolved_endpoints);
      connections_member(top, "unresolved_connections", rows.unresolved_connections);
      texts_member(top, "issues", rows.issues);
    } else {
      text_member(top, "project", rows.project);
      bool_member(top, "complete", rows.complete);
      endpoints_member(top, "unresolved_endpoints", rows.unresolved_endpoints);
      connections_member(top, "unresolved_connections", rows.unresolved_connections);
      texts_member(top, "issues", rows.issues);
      text_member(top, "schema", rd::kSystemRenameTemplateA0Schema);
      system_nets_member(top, rows.system_nets);
    }
    top.close();
    // The final line break goes straight to the sink once the top object is closed; the flush then
    // moves what is still buffered into the string.
    sink_.write("\n");
    sink_.flush();
  }

 private:
  void text(std::string_view value) { core::write_json_string(sink_, value); }
  // An absent value is written as null, so the member stays in the object and readers find the
  // same names each time.
  void nullable(const std::optional<std::string>& value) {
    if (value) {
      text(*value);
    } else {
      sink_.write("null");
    }
  }

  void text_member(Container& object, std::string_view name, std::string_view value) {
    object.next_member(name);
    text(value);
  }
  void nullable_member(Container& object, std::string_view name, const std::optional<std::string>& value) {
    object.next_member(name);
    nullable(value);
  }
  void bool_member(Container& object, std::string_view name, bool value) {
    object.next_member(name);
    sink_.write(value ? "true" : "false");
  }

  // An array member whose items `item` writes, each `level` levels in.
  template <class T, class Item>
  void array_member(Container& object, std::string_view name, std::span<const T> items, Item item) {
    // The name must be written before the array opens, since both use the same sink and text lands
    // in call order.
    object.next_member(name);
    Container array(sink_, Container::Kind::Array, core::JsonLayout::Pretty, object.inner_level());
    // An empty list is announced on opening; the loop then writes no item.
    array.open(items.empty());
    for (const T& value : items) {
      array.next_item();
      // The item gets the level inside the array, to use for an object of its own.
      item(value, array.inner_level());
    }
    array.close();
  }

  void texts_member(Container& object, std::string_view name, std::span<const std::string> values) {
    // Strings have no inner lines to indent, so the level is ignored.
    array_member(object, name, values, [this](const std::string& value, std::size_t) { text(value); });
  }

  void endpoint(const rd::InspectionEndpoint& e, std::size_t level) {
    Container object(sink_, Container::Kind::Object, core::JsonLayout::Pretty, level);
    object.open();
    nullable_member(object, "module", e.module);
    nullable_member(object, "board", e.board);
    nullable_member(object, "connector", e.connector);
    nullable_member(object, "port", e.port);
    nullable_member(object, "pin", e.pin);
    nullable_member(object, "pin_name", e.pin_name);
    nullable_member(object, "board_net", e.board_net);
    // The enum's number is the index into the name table, so the two must keep the same order and
    // the table must cover each value.
    text_member(object, "binding", rd::kInspectionBindingNames[static_cast<std::size_t>(e.binding)]);
    nullable_member(object, "reason", e.reason);
    object.close();
  }
  void endpoints_member(Container& object, std::string_view name, std::span<const rd::InspectionEndpoint> values) {
    array_member(object, name, values, [this](const rd::InspectionEndpoint& e, std::size_t level) { endpoint(e, level); });
  }

  void signal(const rd::InspectionSignal& s, std::size_t level) {
    Container object(sink_, Container::Kind::Object, core::JsonLayout::Pretty, level);
    object.open();
    text_member(object, "kind", s.kind);
    nullable_member(object, "name", s.name);
    // Indexed by enum value as with binding: a value added to the enum needs its name at the same
    // place in the table.
    text_member(object, "name_origin", rd::kSignalNameOriginNames[static_cast<std::size_t>(s.name_origin)]);
    endpoints_member(object, "endpoints", s.endpoints);
    object.close();
  }
  void connection(const rd::InspectionConnection& c, std::size_t level) {
    Container object(sink_, Container::Kind::Object, core::JsonLayout::Pretty, level);
    object.open();
    nullable_member(object, "designator", c.designator);
    text_member(object, "kind", c.kind);
    // The span is spelled out because array_member deduces T from a span argument, and deduction
    // does not apply the conversion from the container.
    array_member(object, "signals", std::span<const rd::InspectionSignal>(c.signals),
                 [this](const rd::InspectionSignal& s, std::size_t inner) { signal(s, inner); });
    object.close();
  }
  void connections_member(Container& object, std::string_view name,
                          std::span<const rd::InspectionConnection> values) {
    array_member(object, name, values,
                 [this](const rd::InspectionConnection& c, std::size_t level) { connection(c, level); });
  }

  void naming_object(const rd::RenameTemplateObject& o, std::size_t level) {
    Container object(sink_, Container::Kind::Object, core::JsonLayout::Pretty, level);
    object.open();
    text_member(object, "sheet", o.sheet);
    text_member(object, "kind", o.kind);
    text_member(object, "field", o.field);
    text_member(object, "value", o.value);
    nullable_member(object, "object_uid", o.object_uid);
    nullable_member(object, "owner_uid", o.owner_uid);
    texts_member(object, "review", o.review);
    // In the template form this is written even when still empty, which gives the user a place to
    // fill in.
    if (form_ == Form::Template) text_member(object, "new_value", o.new_value);
    object.close();
  }
  void board_net(const rd::RenameTemplateBoardNet& b, std::size_t level) {
    Container object(sink_, Container::Kind::Object, core::JsonLayout::Pretty, level);
    object.open();
    text_member(object, "instance_id", b.instance_id);
    nullable_member(object, "module", b.module);
    text_member(object, "board", b.board);
    text_member(object, "project", b.project);
    text_member(object, "net_id", b.net_id);
    text_member(object, "net_name", b.net_name);
    texts_member(object, "aliases", b.aliases);
    bool_member(object, "auto_named", b.auto_named);
    texts_member(object, "review", b.review);
    endpoints_member(object, "connector_pins", b.connector_pins);
    // Written ahead of naming_objects, so the net's new name is met before the list of objects
    // that may need new values.
    if (form_ == Form::Template) text_member(object, "new_netname", b.new_netname);
    array_member(object, "naming_objects", std::span<const rd::RenameTemplateObject>(b.naming_objects),
                 [this](const rd::RenameTemplateObject& o, std::size_t inner) { naming_object(o, inner); });
    object.close();
  }
  void system_net(const rd::RenameTemplateSystemNet& n, std::size_t level) {
    Container object(sink_, Container::Kind::Object, core::JsonLayout::Pretty, level);
    object.open();
    text_member(object, "system_net_id", n.system_net_id);
    texts_member(object, "names", n.names);
    connections_member(object, "connections", n.connections);
    // The lambda captures this, so the nested calls go on writing to the same sink in the same
    // form.
    array_member(object, "board_nets", std::span<const rd::RenameTemplateBoardNet>(n.board_nets),
                 [this](const rd::RenameTemplateBoardNet& b, std::size_t inner) { board_net(b, inner); });
    object.close();
  }
  void system_nets_member(Container& object, std::span<const rd::RenameTemplateSystemNet> values) {
    array_member(object, "system_nets", values,
                 [this](const rd::RenameTemplateSystemNet& n, std::size_t level) { system_net(n, level); });
  }

  Sink sink_;
  Form form_;
};

std::string render(const rd::SystemRenameTemplate& rows, Form form) {
  std::string out;
  // The temporary writer ends with this statement, while out still exists; document() has flushed
  // by then, so out is whole when returned.
  DocumentWriter(out, form).document(rows);
  return out;
}

std::expected<std::size_t, RefactorError> write_document(const std::filesystem::path& path,
                                                         const rd::SystemRenameTemplate& rows, Form form) {
  // The text is rendered in full before write_new_file is called, so no file is begun from a
  // half-built document. The count returned is of system nets, not of board nets or fields.
  if (auto written = write_new_file(path, render(rows, form)); !written) return platform::forward_error(written);
  return rows.system_nets.size();
}

}  // namespace

std::string rename_template_json(const rd::SystemRenameTemplate& rows) { return render(rows, Form::Template); }

std::string system_net_inspection_json(const rd::SystemRenameTemplate& rows) {
  return render(rows, Form::Inspection);
}

std::expected<std::size_t, RefactorError> write_rename_template_json_file(const std::filesystem::path& path,
                                                                          const rd::SystemRenameTemplate& rows) {
  return write_document(path, rows, Form::Template);
}

std::expected<std::size_t, RefactorError> write_system_net_inspection_file(const std::filesystem::path& path,
                                                                           const rd::SystemRenameTemplate& rows) {
  return write_document(path, rows, Form::Inspection);
}

}  // namespace norvex::cli::refactor::template_output
