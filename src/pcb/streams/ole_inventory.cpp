/*
 * Reads an OLE compound file into a list of storages and streams, finds streams by path, and
 * writes such lists back as a compound file. capture_ole_inventory fills the list through
 * add_stream, which keeps two indexes of stream positions in step with it; a stream put into the
 * list directly would not be found. Lookup without regard to case needs a separate index, built
 * once the inventory is filled. The three serializers differ in where storages and root class id
 * come from, and all end in serialize_layout.
 */
#include "pcb/streams/ole_inventory.hpp"

#include <set>

#include "core/case_mapping.hpp"
#include "core/checked_reserve.hpp"
#include "core/compound_file_reader.hpp"
#include "core/compound_file_writer.hpp"
#include "core/unicode_text.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/forward_error.hpp"

namespace norvex::pcb {

namespace {

// A path without a slash is its own first component, because substr with npos takes the whole
// text; "A/B/Data" gives "A".
std::string_view first_component(std::string_view path) { return path.substr(0, path.find('/')); }

PcbError ole_error(std::string_view operation, std::optional<std::string> path, const core::CompoundFileError& error) {
  PcbErrorContext context;
  context.operation = std::string(operation);
  context.path = std::move(path);
  return make_pcb_error(PcbErrorKind::Ole, std::move(context), error.message());
}

// Wraps the reason in the InvalidPath error that path validation also uses, so both kinds of path
// failure reach the caller in one form.
PcbError path_error(std::string_view operation, std::string_view path, std::string_view reason) {
  return ole_error(operation, std::string(path),
                   core::CompoundFileError{core::CompoundFileError::InvalidPath{std::string(path), std::string(reason)}});
}

PcbStatus check_path(std::string_view operation, std::string_view path) {
  if (auto valid = core::validate_compound_path(path); !valid) {
    // Only an InvalidPath error carries a path; for another kind the context is left without one.
    const auto* invalid = std::get_if<core::CompoundFileError::InvalidPath>(&valid.error().kind);
    return std::unexpected(ole_error(operation, invalid ? std::optional<std::string>(invalid->path) : std::nullopt,
                                     valid.error()));
  }
  return {};
}

// Borrows both texts from a table or an inventory, which must outlive the call to
// serialize_layout. That call copies them into its tree.
struct StreamView {
  std::string_view path;
  std::string_view bytes;
};

// The checks and the tree shared by every writer of this file: paths valid, no storage or
// stream twice, no path both, every parent present; then the compound file.
PcbResult<std::string> serialize_layout(std::span<const std::string> storages, std::span<const StreamView> streams,
                                        const std::array<std::uint8_t, 16>& root_class_id,
                                        std::string_view operation) {
  core::CompoundFileTree tree;
  tree.root_class_id = root_class_id;
  for (const std::string& storage : storages) {
    if (auto valid = check_path(operation, storage); !valid) return platform::forward_error(valid);
    if (!tree.storages.insert(storage).second) {
      return std::unexpected(path_error(operation, storage, "duplicate storage path"));
    }
  }
  // Storages are already in the tree here, so a path used as both a storage and a stream is caught
  // whichever list is at fault.
  for (const StreamView& stream : streams) {
    if (auto valid = check_path(operation, stream.path); !valid) return platform::forward_error(valid);
    if (tree.storages.contains(std::string(stream.path))) {
      return std::unexpected(path_error(operation, stream.path, "path is both a storage and a stream"));
    }
    if (!tree.streams.try_emplace(std::string(stream.path), std::make_shared<const std::string>(stream.bytes)).second) {
      return std::unexpected(path_error(operation, stream.path, "duplicate stream path"));
    }
  }
  // Run only after everything is inserted, so "A/B" may be listed before "A". A path without a
  // slash lies in the root and needs no parent. Checking the direct parent is enough, as each
  // storage is checked in turn and the chain up to the root follows.
  const auto parent_present = [&](std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos || tree.storages.contains(std::string(path.substr(0, slash)));
  };
  for (const std::string& storage : tree.storages) {
    if (!parent_present(storage)) return std::unexpected(path_error(operation, storage, "parent storage is missing"));
  }
  for (const auto& [path, bytes] : tree.streams) {
    if (!parent_present(path)) return std::unexpected(path_error(operation, path, "parent storage is missing"));
  }
  auto bytes = tree.serialize();
  if (!bytes) return std::unexpected(ole_error(operation, std::nullopt, bytes.error()));
  return std::move(*bytes);
}

std::vector<StreamView> views_of(const StreamTable& table) {
  std::vector<StreamView> views;
  core::reserve_bounded(views, table.size());
  for (const StreamTableEntry& entry : table) views.push_back({entry.path, entry.bytes});
  return views;
}

}  // namespace

void OleInventory::add_stream(std::string path, std::string bytes) {
  add_stream(std::move(path), std::make_shared<const std::string>(std::move(bytes)));
}

// A repeated path is added again rather than replaced: the path index moves to the newest stream,
// while the older one stays in the list and under its component. serialize_layout later refuses
// such an inventory as a duplicate.
void OleInventory::add_stream(std::string path, std::shared_ptr<const std::string> bytes) {
  const auto position = static_cast<std::uint32_t>(streams.size());
  path_index_.insert_or_assign(path, position);
  // This view points into path, so path may be moved from only in the last statement.
  const std::string_view component = first_component(path);
  auto found = component_index_.find(component);
  if (found == component_index_.end()) found = component_index_.emplace(std::string(component), std::vector<std::uint32_t>{}).first;
  found->second.push_back(position);
  streams.push_back(InventoryStream{std::move(path), std::move(bytes)});
}

// The result points into the inventory's own list, so do not hold on to it while streams are being
// added.
const InventoryStream* OleInventory::find_stream(std::string_view path) const {
  const auto it = path_index_.find(path);
  return it == path_index_.end() ? nullptr : &streams[it->second];
}

std::optional<std::string_view> OleInventory::stream_bytes(std::string_view path) const {
  const InventoryStream* stream = find_stream(path);
  if (stream == nullptr) return std::nullopt;
  return stream->view();
}

// Gives positions in streams, in the order they were added, and an empty span for an unknown
// component. The span refers to the index's own vector, which add_stream can reallocate when it
// adds to the same component.
std::span<const std::uint32_t> OleInventory::streams_under(std::string_view component) const {
  const auto found = component_index_.find(component);
  if (found == component_index_.end()) return {};
  return found->second;
}

PcbResult<OleInventory> capture_ole_inventory(const core::CompoundFile& file) {
  // Must come before the root is dereferenced for its class id below.
  if (!file.root()) {
    PcbErrorContext context;
    context.operation = "capture PCB OLE inventory";
    return std::unexpected(
        make_pcb_error(PcbErrorKind::Ole, std::move(context), "OLE container has no reachable root storage"));
  }
  OleInventory inventory;
  inventory.root_class_id = file.entries()[*file.root()].class_id;
  inventory.storages = file.list_entries(false, true);
  for (std::string& path : file.list_entries(true, false)) {
    auto bytes = file.read_stream(path);
    // One unreadable stream does not stop the capture. Its path and message are recorded so that
    // the others can still be used, but serialize_ole_inventory then refuses to write the
    // inventory.
    if (!bytes) {
      inventory.unreadable.emplace_back(std::move(path), bytes.error().message());
      continue;
    }
    inventory.add_stream(std::move(path), std::move(*bytes));
  }
  inventory.container_findings = core::unlisted_entry_findings(file);
  return inventory;
}

// The path must already be upper-cased with the same mapping the index was built with; other
// spellings are not found.
const std::string* InventoryCaseIndex::stored_path(std::string_view upper_path) const {
  const auto found = upper_to_stored_.find(std::string(upper_path));
  return found == upper_to_stored_.end() ? nullptr : &found->second;
}

// The index keeps a pointer to the inventory, which must outlive it and stay at the same address.
// Streams added afterwards are missing from it and can be found only by their exact path.
InventoryCaseIndex build_inventory_case_index(const OleInventory& inventory) {
  InventoryCaseIndex index;
  index.inventory_ = &inventory;
  core::reserve_bounded(index.upper_to_stored_, inventory.streams.size());
  for (const InventoryStream& stream : inventory.streams) {
    // Of two paths that differ only in case, the first one keeps the entry.
    index.upper_to_stored_.try_emplace(core::full_uppercase_system(stream.path), stream.path);
  }
  return index;
}

// The exact path is tried first, so with both "A/Data" and "a/data" stored each is still reached
// by its own spelling. Only a third spelling such as "A/DATA" falls back to the first one indexed.
const InventoryStream* find_inventory_stream(const InventoryCaseIndex& index, std::string_view path) {
  if (const InventoryStream* exact = index.inventory().find_stream(path)) return exact;
  const std::string* stored = index.stored_path(core::full_uppercase_system(path));
  return stored == nullptr ? nullptr : index.inventory().find_stream(*stored);
}

PcbResult<std::string> serialize_ole_inventory(const OleInventory& inventory) {
  constexpr std::string_view kOperation = "serialize PCB OLE inventory";
  // Writing would silently leave the unreadable streams out, so it is refused; only the first of
  // them is named.
  if (!inventory.unreadable.empty()) {
    const auto& [path, message] = inventory.unreadable.front();
    PcbErrorContext context;
    context.operation = std::string(kOperation);
    context.path = path;
    return std::unexpected(
        make_pcb_error(PcbErrorKind::Ole, std::move(context), "source stream could not be read: " + message));
  }
  // Written from the inventory, the file would lose what its listings did not give.
  if (!inventory.container_findings.empty()) {
    PcbErrorContext context;
    context.operation = std::string(kOperation);
    return std::unexpected(make_pcb_error(PcbErrorKind::Ole, std::move(context),
                                          "source file holds what was not read: " + inventory.container_findings.front().text));
  }
  std::vector<StreamView> views;
  // Reserving up front turns a shortage of memory into an error result, and the loop below then
  // adds its views without allocating.
  if (!platform::try_reserve(views, inventory.streams.size())) {
    PcbErrorContext context;
    context.operation = std::string(kOperation);
    return std::unexpected(make_pcb_error(PcbErrorKind::Ole, std::move(context), "could not reserve stream views"));
  }
  for (const InventoryStream& stream : inventory.streams) views.push_back({stream.path, stream.view()});
  return serialize_layout(inventory.storages, views, inventory.root_class_id, kOperation);
}

// The storages are taken as given, so a stream whose parent is not listed is refused, and the root
// gets the fixed library class id.
PcbResult<std::string> serialize_pcblib_layout(std::span<const std::string> storages, const StreamTable& streams,
                                               std::string_view operation) {
  return serialize_layout(storages, views_of(streams), kAuthoredPcbLibClassId, operation);
}

// Only the root class id comes from the source. Storages are derived from the stream paths, so a
// storage of the source that holds no stream of the table is not written.
PcbResult<std::string> serialize_stream_table(const OleInventory& source, const StreamTable& table,
                                              std::string_view operation) {
  std::set<std::string> ancestors;
  for (const StreamTableEntry& entry : table) {
    // "A/B/Data" adds "A" and then "A/B"; the part after the last slash is the stream itself. The
    // set matters because siblings share ancestors, and serialize_layout refuses a storage listed
    // twice.
    for (std::size_t slash = entry.path.find('/'); slash != std::string::npos; slash = entry.path.find('/', slash + 1)) {
      ancestors.insert(entry.path.substr(0, slash));
    }
  }
  const std::vector<std::string> storages(ancestors.begin(), ancestors.end());
  return serialize_layout(storages, views_of(table), source.root_class_id, operation);
}

}  // namespace norvex::pcb
