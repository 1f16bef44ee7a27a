#include "design/internal/prepared_identity/prepared_identity.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <set>
#include <utility>

#include "core/checked_reserve.hpp"
#include "core/json_ascii_text.hpp"
#include "core/position_slots.hpp"
#include "design/internal/budget.hpp"
#include "core/seeded_hash.hpp"
#include "design/internal/prepared_identity/identity_text.hpp"
#include "design/internal/row_groups.hpp"
#include "design/internal/source/source_fields.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/memory.hpp"
#include "sch/record/record_common.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::prepared_identity {

namespace {

using ChannelIndexMap = std::map<std::string, std::optional<std::int64_t>, std::less<>>;
using compiled_design::CompiledDesign;
using compiled_design::CompiledPhysicalDocumentRow;
using prepared_parent_interface::TerminalPartitions;
using prepared_parent_interface::TerminalKey;

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
constexpr std::string_view kPhase = "prepared_design";
// The most room for a net's identity text (and list of identities) kept for the next net.
constexpr std::size_t kKeptTextBytes = 4096;

template <class Rows>
std::map<std::string_view, std::size_t, std::less<>> first_position_by_id(const Rows& rows) {
  std::map<std::string_view, std::size_t, std::less<>> positions;
  for (std::size_t i = 0; i < rows.size(); ++i) positions.emplace(rows[i].id, i);
  return positions;
}

template <class Map>
std::size_t lookup(const Map& map, std::string_view key) {
  const auto it = map.find(key);
  return it == map.end() ? kNone : it->second;
}

// The occurrences of documents as a tree: a root per top-level UniqueID, one node per distinct
// step below its parent. Two documents give the same occurrence text exactly when they reach
// the same node, so texts are counted by node and only written out where an identity needs
// them; a chain of a thousand sheets costs a step per sheet, not a path per sheet.
class OccurrenceTree {
 public:
  std::size_t root(std::string_view unique_id) {
    DesignIdentityText writer;
    writer.string(unique_id);
    return intern(kNone, std::move(writer).take());
  }
  std::size_t child(std::size_t parent, std::string step) { return intern(parent, std::move(step)); }
  std::size_t size() const { return nodes_.size(); }

  // ["root",[step,...]] and ["root",[step,...],"body source"].
  std::string occurrence_text(std::size_t node) const { return text(node, nullptr, false); }
  std::string body_text(std::size_t node, std::string_view body_source) const { return text(node, &body_source, false); }
  // The body text escaped as it stands inside a string of identity text. Identity text is ASCII,
  // whose escapes go byte by byte, so the escaped text is put together from the nodes' texts,
  // each escaped once when its node was made, where escaping the whole would go through every
  // quotation mark of the path again for every body.
  std::string escaped_body_text(std::size_t node, std::string_view body_source) const {
    return text(node, &body_source, true);
  }

 private:
  struct Node {
    std::size_t parent = kNone;
    std::string text;  // the root's UniqueID as a string, or the step as an array
    std::string escaped;  // the text as it stands inside a string
  };

  std::size_t intern(std::size_t parent, std::string text) {
    // Looked up by a view first: a step met again costs no copy of its text.
    const auto found = index_.lower_bound(StepView{parent, text});
    if (found != index_.end() && found->first.first == parent && found->first.second == text) return found->second;
    const std::size_t position = nodes_.size();
    index_.emplace_hint(found, std::pair{parent, text}, position);
    std::string escaped;
    core::append_json_ascii_string_body(escaped, text);
    nodes_.push_back(Node{parent, std::move(text), std::move(escaped)});
    return position;
  }

  std::string text(std::size_t node, const std::string_view* body_source, bool escaped) const {
    const auto text_of = [&](std::size_t at) -> const std::string& {
      return escaped ? nodes_[at].escaped : nodes_[at].text;
    };
    std::vector<std::size_t> path;
    std::size_t root = node;
    std::size_t bytes = 8;
    for (; nodes_[root].parent != kNone; root = nodes_[root].parent) {
      path.push_back(root);
      bytes += text_of(root).size() + 1;
    }
    bytes += text_of(root).size();
    std::string source;
    if (body_source && escaped) {
      std::string once;
      core::append_json_ascii_string_body(once, *body_source);
      core::append_json_ascii_string_body(source, once);
    }
    if (body_source) bytes += (escaped ? source.size() : body_source->size()) + 6;
    std::string out;
    core::reserve_bounded(out, bytes);
    out += '[';
    out += text_of(root);
    out += ",[";
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
      if (step != path.rbegin()) out.push_back(',');
      out += text_of(*step);
    }
    out += "]";
    if (body_source && escaped) {
      out += ",\\\"";
      out += source;
      out += "\\\"";
    } else if (body_source) {
      out += ",\"";
      core::append_json_ascii_string_body(out, *body_source);
      out += "\"";
    }
    out += "]";
    return out;
  }

  struct StepView {
    std::size_t parent;
    std::string_view text;
  };
  // Orders steps by parent, then by the step's bytes, whatever holds the text.
  struct StepLess {
    using is_transparent = void;
    static StepView view(const std::pair<std::size_t, std::string>& step) { return {step.first, step.second}; }
    static StepView view(const StepView& step) { return step; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      const StepView left = view(a);
      const StepView right = view(b);
      if (left.parent != right.parent) return left.parent < right.parent;
      return left.text < right.text;
    }
  };

  std::vector<Node> nodes_;
  std::map<std::pair<std::size_t, std::string>, std::size_t, StepLess> index_;
};

struct DocumentTables {
  // Logical document id to its UniqueID, kept only when present and non-empty, and for the first
  // document in project order that carries it.
  std::map<std::string, std::string, std::less<>> retained_unique_ids;
  std::map<std::pair<std::string, std::string>, std::uint64_t, std::less<>> sheet_symbol_counts;
};

DesignResult<DocumentTables> collect_documents(const CompiledDesign& design, std::span<const source::SourceView> views,
                                               std::vector<std::string>& gaps) {
  DocumentTables tables;
  std::map<std::string, std::string, std::less<>> document_unique_ids;
  for (const auto& document : design.logical_documents) {
    const source::SourceView* view = nullptr;
    if (document.ordinal >= 0 && static_cast<std::uint64_t>(document.ordinal) < views.size()) {
      view = &views[static_cast<std::size_t>(document.ordinal)];
    }
    std::string unique_id;
    if (view) {
      if (const auto field = view->document->header.get("UniqueID")) unique_id = std::string(*field);
    }
    document_unique_ids.insert_or_assign(document.id, std::move(unique_id));
    if (!view) continue;
    auto symbols = source::bind_sheet_symbol_fields(*view->document, *view->source_ignore);
    if (!symbols) return platform::forward_error(symbols);
    for (const source::SheetSymbolFields& symbol : *symbols) {
      const auto& symbol_unique_id = symbol.symbol.record->common().unique_id;
      if (!symbol_unique_id.has_value()) continue;
      ++tables.sheet_symbol_counts[std::pair{document.id, std::string(symbol_unique_id.view())}];
    }
  }
  // A sheet copied on disk and added to the project carries its original's UniqueID: the first
  // document in project order keeps it and the later ones are left without, so that the copy
  // loses its own parts only, not the whole design (the loader reports the pair).
  std::set<std::string_view> taken;
  for (const auto& document : design.logical_documents) {
    const auto it = document_unique_ids.find(document.id);
    if (it == document_unique_ids.end() || it->second.empty()) continue;
    if (tables.retained_unique_ids.contains(document.id) || !taken.insert(it->second).second) continue;
    tables.retained_unique_ids.emplace(document.id, it->second);
  }
  if (tables.retained_unique_ids.size() < design.logical_documents.size()) gaps.emplace_back(kDocumentIdentityGap);
  return tables;
}

// Resolves the occurrence of every physical document once. The answer for a document depends
// on its id alone (the first row with that id is the one read), so each is computed once and
// kept, walking up the parents iteratively and filling the answers in on the way down.
class OccurrenceResolver {
 public:
  OccurrenceResolver(const CompiledDesign& design, const DocumentTables& tables, const ChannelIndexMap& channel_indices,
                     OccurrenceTree& tree)
      : design_(design),
        tables_(tables),
        channel_indices_(channel_indices),
        tree_(tree),
        documents_(first_position_by_id(design.physical_documents)),
        sheet_symbols_(first_position_by_id(design.sheet_symbols)),
        state_(design.physical_documents.size(), State::Unvisited),
        node_(design.physical_documents.size(), kNone) {}

  // The occurrence node of the document with this id, or kNone.
  std::size_t resolve(std::string_view id) {
    const std::size_t start = lookup(documents_, id);
    if (start == kNone) return kNone;
    std::vector<std::size_t> chain;
    bool cycle = false;
    for (std::size_t p = start;;) {
      if (state_[p] == State::Done) break;
      if (state_[p] == State::Open) {
        cycle = true;
        break;
      }
      const CompiledPhysicalDocumentRow& document = design_.physical_documents[p];
      const std::string* unique_id = retained_unique_id(document);
      if (!unique_id) {
        finish(p, kNone);
        break;
      }
      if (!document.parent_id) {
        finish(p, tree_.root(*unique_id));
        break;
      }
      const std::size_t parent = lookup(documents_, *document.parent_id);
      if (parent == kNone) {
        finish(p, kNone);
        break;
      }
      state_[p] = State::Open;
      chain.push_back(p);
      p = parent;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      finish(*it, cycle ? kNone : below_parent(*it));
    }
    return node_[start];
  }

 private:
  enum class State : std::uint8_t { Unvisited, Open, Done };

  void finish(std::size_t position, std::size_t node) {
    state_[position] = State::Done;
    node_[position] = node;
  }

  const std::string* retained_unique_id(const CompiledPhysicalDocumentRow& document) const {
    const auto it = tables_.retained_unique_ids.find(document.logical_document_id);
    return it == tables_.retained_unique_ids.end() ? nullptr : &it->second;
  }

  // The node of a document entered from its parent, whose node is already known.
  std::size_t below_parent(std::size_t position) {
    const CompiledPhysicalDocumentRow& document = design_.physical_documents[position];
    const std::size_t parent = lookup(documents_, *document.parent_id);
    const std::size_t parent_node = node_[parent];
    if (parent_node == kNone) return kNone;
    if (design_.sheet_symbols.empty() || !document.parent_sheet_symbol_id) return kNone;
    const std::size_t symbol_position = lookup(sheet_symbols_, *document.parent_sheet_symbol_id);
    if (symbol_position == kNone) return kNone;
    const auto& symbol = design_.sheet_symbols[symbol_position];
    if (symbol.logical_document_id != design_.physical_documents[parent].logical_document_id ||
        symbol.source_object_id.empty()) {
      return kNone;
    }
    const auto count = tables_.sheet_symbol_counts.find(std::pair{symbol.logical_document_id, symbol.source_object_id});
    if (count == tables_.sheet_symbol_counts.end() || count->second != 1) return kNone;
    const auto channel = channel_indices_.find(document.id);
    if (channel == channel_indices_.end() || channel->second.has_value() != symbol.is_repeat) return kNone;
    DesignIdentityText step;
    step.open_array().string(symbol.source_object_id);
    if (channel->second) {
      step.integer(*channel->second);
    } else {
      step.null();
    }
    step.string(*retained_unique_id(document)).close_array();
    return tree_.child(parent_node, std::move(step).take());
  }

  const CompiledDesign& design_;
  const DocumentTables& tables_;
  const ChannelIndexMap& channel_indices_;
  OccurrenceTree& tree_;
  std::map<std::string_view, std::size_t, std::less<>> documents_;
  std::map<std::string_view, std::size_t, std::less<>> sheet_symbols_;
  std::vector<State> state_;
  std::vector<std::size_t> node_;
};

struct BodyText {
  std::size_t node = kNone;
  std::string_view body_source;
  auto operator<=>(const BodyText&) const = default;
};
struct BodyTextHash {
  std::uint64_t operator()(const BodyText& text) const {
    core::WordHasher hasher;
    hasher.add(text.node);
    hasher.add(core::hash_bytes(text.body_source));
    return hasher.finish();
  }
};

// The component's identity over its body texts, sorted by their bytes, each entering the
// hashed array as a string of its own.
DesignResult<std::string> component_identity(const KindIdentities& identities, const OccurrenceTree& tree,
                                             const std::vector<BodyText>& bodies) {
  // The bodies' texts in order, each written from its escaped form. Most components have one
  // body, whose text is needed only escaped.
  DesignIdentityText value;
  if (bodies.size() == 1) {
    const std::string escaped = tree.escaped_body_text(bodies.front().node, bodies.front().body_source);
    core::reserve_bounded(value, escaped.size() + 4);
    value.open_array().escaped_string(escaped).close_array();
    return identities.uuid_of_text(value.text());
  }
  std::vector<std::string> texts;
  std::vector<std::size_t> order;
  if (auto reserved = reserve_items(texts, bodies.size(), kPhase, "component_body_texts"); !reserved) {
    return platform::forward_error(reserved);
  }
  if (auto reserved = reserve_items(order, bodies.size(), kPhase, "component_body_texts"); !reserved) {
    return platform::forward_error(reserved);
  }
  for (const BodyText& body : bodies) {
    order.push_back(texts.size());
    texts.push_back(tree.body_text(body.node, body.body_source));
  }
  // Equal texts escape alike, so the order among them is never seen.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return texts[a] < texts[b]; });
  // Each text is replaced by its escaped form, in the order they are written.
  std::size_t bytes = 2;
  for (const std::size_t at : order) {
    texts[at] = tree.escaped_body_text(bodies[at].node, bodies[at].body_source);
    bytes += texts[at].size() + 3;
  }
  core::reserve_bounded(value, bytes);
  value.open_array();
  for (const std::size_t at : order) value.escaped_string(texts[at]);
  value.close_array();
  return identities.uuid_of_text(value.text());
}

}  // namespace

DesignResult<PreparedSourceIdentities> build_prepared_source_identities(const CompiledDesign& design,
                                                                         std::span<const source::SourceView> views,
                                                                         const assembly_parts::evidence::PreparedSourceEvidence& evidence,
                                                                         const TerminalPartitions& partition) {
  PreparedSourceIdentities result;
  auto tables = collect_documents(design, views, result.coverage_gaps);
  if (!tables) return platform::forward_error(tables);

  // Occurrences, counted per node; a later physical document with the same id replaces the
  // earlier one's entry, and both count.
  OccurrenceTree tree;
  OccurrenceResolver resolver(design, *tables, evidence.channel_indices, tree);
  std::map<std::string_view, std::size_t, std::less<>> occurrences;
  std::vector<std::uint32_t> occurrence_counts;
  for (const CompiledPhysicalDocumentRow& document : design.physical_documents) {
    const std::size_t node = resolver.resolve(document.id);
    if (node == kNone) {
      result.coverage_gaps.emplace_back(kOccurrenceGap);
      continue;
    }
    if (occurrence_counts.size() < tree.size()) occurrence_counts.resize(tree.size(), 0);
    ++occurrence_counts[node];
    occurrences.insert_or_assign(document.id, node);
  }
  std::erase_if(occurrences, [&](const auto& entry) { return occurrence_counts[entry.second] != 1; });

  // Component bodies.
  std::set<std::string_view, std::less<>> unavailable(partition.unavailable_components.begin(),
                                                      partition.unavailable_components.end());
  std::map<std::string_view, std::vector<BodyText>, std::less<>> bodies;
  // Every body's text, grouped by text once all are in, to tell the texts two bodies share.
  std::vector<BodyText> body_texts;
  const KindIdentities component_identities("component");
  // A body mostly follows the one before it in key order: its place is tried just after that
  // one's before the whole map is searched.
  auto next_body = bodies.end();
  for (const auto& body : partition.component_sources) {
    const auto occurrence = occurrences.find(body.physical_document_id.view());
    if (occurrence == occurrences.end() || body.unique_id.empty()) {
      unavailable.insert(body.component_key.view());
      continue;
    }
    const BodyText text{occurrence->second, body.unique_id};
    const auto entry = bodies.try_emplace(next_body, body.component_key.view());
    entry->second.push_back(text);
    next_body = std::next(entry);
    body_texts.push_back(text);
  }
  RowGroups<BodyText> bodies_of_text;
  bodies_of_text.build(
      body_texts.size(), [&](std::size_t at) { return std::optional(body_texts[at]); }, BodyTextHash{}, std::equal_to<>());
  // The components and the unavailable ones are both in key order: one walk goes along both.
  auto unavailable_at = unavailable.begin();
  for (const auto& [component, texts] : bodies) {
    while (unavailable_at != unavailable.end() && *unavailable_at < component) ++unavailable_at;
    const bool is_unavailable = unavailable_at != unavailable.end() && *unavailable_at == component;
    const bool duplicated =
        std::any_of(texts.begin(), texts.end(), [&](const BodyText& text) {
          return bodies_of_text.find(text, BodyTextHash{}, std::equal_to<>()).size() != 1;
        });
    if (duplicated || is_unavailable) {
      result.coverage_gaps.emplace_back(kComponentBodyGap);
      continue;
    }
    auto identity = component_identity(component_identities, tree, texts);
    if (!identity) return platform::forward_error(identity);
    // The components come in key order, so each takes its place at the end without a search.
    result.components.emplace_hint(result.components.end(), std::string(component), std::move(*identity));
  }

  // Nets and their terminals. Each terminal finds its component's identity through a table of
  // positions over the result's entries, whose place in key order also ranks the terminal: the
  // terminals are made net by net into one list, put in order of that rank and their pin once all
  // are made, and each then takes its place at the end of the result's map (which stays ordered
  // by key for its readers) without a search that compares long component keys at every level.
  // The lists and the texts are kept from one net to the next, so that an identity costs no room
  // of its own beyond the text the result keeps.
  std::vector<const std::pair<const std::string, std::string>*> components;  // in the result's key order
  core::PositionSlots component_slots;
  const auto slot_hash = [](std::string_view key) { return core::spread_hash(core::hash_bytes(key)); };
  if (!platform::try_allocating([&] {
        components.reserve(result.components.size());
        component_slots.reserve(result.components.size());
        for (const auto& entry : result.components) {
          components.push_back(&entry);
          const std::string_view key = entry.first;
          component_slots.insert(slot_hash(key), components.size() - 1,
                                 [&](std::size_t p) { return components[p]->first == key; });
        }
      })) {
    return std::unexpected(allocation_failed(kPhase, "component_identity_index", result.components.size()));
  }
  const auto component_position = [&](std::string_view key) {
    return component_slots.find(slot_hash(key), [&](std::size_t p) { return components[p]->first == key; });
  };
  // A terminal made: its component's position among the components, its key and its identity.
  struct MadeTerminal {
    std::size_t component = 0;
    const TerminalKey* key = nullptr;
    std::string identity;
  };
  std::vector<MadeTerminal> made;
  {
    std::size_t terminal_count = 0;
    for (const auto& entry : partition.partitions) terminal_count += entry.second.size();
    // Sized once, so that the identities a net's text is read from never move.
    if (auto reserved = reserve_items(made, terminal_count, kPhase, "net_terminal_identities"); !reserved) {
      return platform::forward_error(reserved);
    }
  }
  std::vector<std::string_view> identities;  // of a net's terminals, kept in place by the list made
  // The component position of each of a net's terminals, in the net's order, looked up once.
  std::vector<std::size_t> terminal_components;
  const KindIdentities terminal_identities("terminal");
  const KindIdentities net_identities("net");
  DesignIdentityText value;
  // The sheet of a component without an identity, found at the first net it leaves incomplete.
  std::map<std::string_view, std::string_view, std::less<>> sheet_of_component;
  const auto sheet_of = [&](std::string_view component) -> std::string_view {
    if (sheet_of_component.empty()) {
      std::map<std::string_view, std::string_view, std::less<>> sheet_of_page;
      for (const CompiledPhysicalDocumentRow& document : design.physical_documents) {
        sheet_of_page.try_emplace(document.id, document.file_name);
      }
      for (const auto& body : partition.component_sources) {
        const auto page = sheet_of_page.find(body.physical_document_id.view());
        if (page != sheet_of_page.end()) sheet_of_component.try_emplace(body.component_key.view(), page->second);
      }
    }
    const auto found = sheet_of_component.find(component);
    return found == sheet_of_component.end() ? std::string_view() : found->second;
  };
  for (const auto& [net, terminals] : partition.partitions) {
    terminal_components.clear();
    const TerminalKey* unknown = nullptr;
    for (const TerminalKey& key : terminals) {
      const auto component = component_position(key.component_key);
      if (!component) {
        unknown = &key;
        break;
      }
      terminal_components.push_back(*component);
    }
    if (unknown != nullptr) {
      // As a source-trace gap does, the text names the sheet whose component has no identity, so
      // that a refusal built of it says which file to mend.
      const std::string_view sheet = sheet_of(unknown->component_key.view());
      result.coverage_gaps.push_back(sheet.empty() ? std::string(kNetTerminalGap)
                                                   : std::string(kNetTerminalGap) + " in " + std::string(sheet));
      continue;
    }
    identities.clear();
    if (auto reserved = reserve_items(identities, terminals.size(), kPhase, "net_terminal_identities"); !reserved) {
      return platform::forward_error(reserved);
    }
    auto component_of = terminal_components.begin();
    for (const TerminalKey& key : terminals) {
      const std::size_t position = *component_of++;
      const std::string& component = components[position]->second;
      value.clear();
      core::reserve_bounded(value, component.size() + key.pin.size() + 8);
      // An identity is a UUID's text, which needs no escape.
      value.open_array().escaped_string(component).string(key.pin).close_array();
      // A pin two nets share has the same identity in both, made from the same texts.
      const MadeTerminal& terminal = made.emplace_back(position, &key, terminal_identities.uuid_of_text(value.text()));
      identities.push_back(terminal.identity);
    }
    std::sort(identities.begin(), identities.end());
    std::size_t bytes = 2;
    for (const std::string_view identity : identities) bytes += identity.size() + 3;
    value.clear();
    core::reserve_bounded(value, bytes);
    value.open_array();
    for (const std::string_view identity : identities) value.escaped_string(identity);
    value.close_array();
    // The nets come in key order, as the components do.
    result.nets.emplace_hint(result.nets.end(), net, net_identities.uuid_of_text(value.text()));
    // The room of a net far larger than most (a supply's) goes with it, so that what is kept from
    // one net to the next never holds the largest net's text while the result grows.
    if (value.text().capacity() > kKeptTextBytes) value = DesignIdentityText();
    if (identities.capacity() > kKeptTextBytes / sizeof(std::string_view)) platform::release_room(identities);
    if (terminal_components.capacity() > kKeptTextBytes / sizeof(std::size_t)) platform::release_room(terminal_components);
  }
  // The components' positions follow their keys' order, so the terminals are put in key order
  // by filing them under their component's position, then ordering each component's few pins,
  // comparing a component key's bytes nowhere. Terminals of one key (a pin two nets share) are
  // alike in every byte, so which of them the map keeps is never seen.
  std::vector<std::uint32_t> starts;  // of each component's run in `order`
  if (auto zeroed = assign_zeroed(starts, components.size() + 1, kPhase, "terminal_component_runs"); !zeroed) {
    return platform::forward_error(zeroed);
  }
  for (const MadeTerminal& terminal : made) ++starts[terminal.component + 1];
  for (std::size_t at = 1; at < starts.size(); ++at) starts[at] += starts[at - 1];
  std::vector<std::uint32_t> order;
  if (auto zeroed = assign_zeroed(order, made.size(), kPhase, "terminal_key_order"); !zeroed) {
    return platform::forward_error(zeroed);
  }
  {
    std::vector<std::uint32_t> next;  // the next free place of each component's run
    if (auto reserved = reserve_items(next, components.size(), kPhase, "terminal_component_runs"); !reserved) {
      return platform::forward_error(reserved);
    }
    next.assign(starts.begin(), starts.end() - 1);
    for (std::size_t at = 0; at < made.size(); ++at) order[next[made[at].component]++] = static_cast<std::uint32_t>(at);
  }
  for (std::size_t component = 0; component + 1 < starts.size(); ++component) {
    std::sort(order.begin() + starts[component], order.begin() + starts[component + 1],
              [&](std::uint32_t a, std::uint32_t b) { return made[a].key->pin < made[b].key->pin; });
  }
  for (const std::uint32_t at : order) {
    result.terminals.emplace_hint(result.terminals.end(), *made[at].key, std::move(made[at].identity));
  }
  return result;
}

}  // namespace norvex::design::internal::prepared_identity
