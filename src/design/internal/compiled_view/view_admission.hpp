#pragma once

// What the admission of a compiled view (views.hpp: a view the program built, or one read from a
// document) shares with the stages that admit a view again: the view's own check once its
// structural graph passed the gate, and what changing a view's texts did to its rendered text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/budgets.hpp"
#include "design/compilation.hpp"
#include "design/internal/compiled_view/view_document/validated_view.hpp"
#include "design/errors.hpp"

namespace norvex::design::internal::compilation {

compile_errors::GraphContractResult<ValidatedCompiledView> check_compiled_view_c0(CompiledViewC0 view,
                                                                                   const project::ContractLimits& limits);

// What replacing some texts of an admitted view did to its rendered text: enough to tell,
// without rendering the view again, that the changed text still passes the strict reader. The
// texts are strings of the view's rows, never member names, so no count of values, elements or
// members changes and no key can repeat; only the length, the new texts' UTF-8 and their sizes
// are new.
class ViewTextChange {
 public:
  ViewTextChange() = default;
  // Changes of a view admitted as `admitted`.
  explicit ViewTextChange(const ValidatedCompiledView& admitted)
      : proved_bytes_(admitted.text_bytes), proved_limits_(admitted.limits) {}

  // One string of the view replaced: `before` by `after`.
  void replace(std::string_view before, std::string_view after);

  // One document path of the view's design source renamed: replaced as above, and the rename
  // kept (once per distinct path), so that it can be told whether distinct paths stayed distinct.
  // An unchanged path counts too: another path renamed into it would merge the two.
  void rename_document_path(std::string_view before, std::string_view after);
  // The last rename once more: rows of one document come in runs and rename its path one way,
  // so the run's later rows count what the first one measured.
  void rename_document_path_again() {
    removed_ += last_rename_removed_;
    added_ += last_rename_added_;
  }

  // The changed text's length when it is sure to pass the strict reader under `limits`.
  std::optional<std::uint64_t> proved_bytes(const project::ContractLimits& limits) const;

  // Every document path renamed went to one non-empty path, and no two to the same one. The view's
  // validation reads a design source's document paths only for being empty and for being equal
  // to one another, so such a renaming answers each of its checks as before.
  bool renames_one_to_one() const;

 private:
  std::uint64_t proved_bytes_ = 0;
  project::ContractLimits proved_limits_;
  std::uint64_t removed_ = 0;
  std::uint64_t added_ = 0;
  std::uint64_t longest_added_ = 0;
  // What the last rename removed and added, for rename_document_path_again().
  std::uint64_t last_rename_removed_ = 0;
  std::uint64_t last_rename_added_ = 0;
  bool added_utf8_ = true;
  std::vector<std::pair<std::string, std::string>> renames_;  // by the path before, each once
  bool renames_kept_ = true;  // false once a path was renamed two ways or a rename could not be kept
};

// Admits again a view that was admitted with `structural_graph` and then changed only in its
// definitions' sources: the view is validated again, while the structural graph, which reads
// none of the sources, is kept as that admission proved it. Its text is rendered and re-read
// unless `change` (every replaced string of the view) proves it passes.
compile_errors::GraphContractResult<ValidatedCompiledView> readmit_compiled_view_sources(
    CompiledViewC0 view, compiled_graph::IndexedStructuralGraph structural_graph, const project::ContractLimits& limits,
    const ViewTextChange& change = {});

// Admits again a view admitted as `admitted` and since changed only in its definitions' design
// sources: project paths, and document paths renamed through `change`. When those renames are
// one to one, the limits are those of the admission and `change` proves the text, the admission
// stands as it is (its structural graph,
// validation and indexes answer the changed view exactly as a fresh admission would) and only
// its text length is updated; otherwise the view is admitted again as
// readmit_compiled_view_sources does. `admitted` is left empty when that fails.
compile_errors::GraphContractResult<void> readmit_renamed_document_paths(ValidatedCompiledView& admitted,
                                                                         const ViewTextChange& change,
                                                                         const project::ContractLimits& limits);

}  // namespace norvex::design::internal::compilation
