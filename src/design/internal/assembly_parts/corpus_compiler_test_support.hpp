#pragma once

// Test helper: a compiler holding the real project, loaded as the commands load it.

#include <utility>

#include "core/testing_corpus.hpp"
#include "design/internal/assembly_parts/compiler.hpp"
#include "design/internal/source/native_loader.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts {

inline DesignResult<Compiler> corpus_compiler() {
  const auto root = source::canonicalize_project_root(norvex::testing::corpus_project_folder());
  if (!root) return platform::forward_error(root);
  auto design = source::load_native_project(*root, norvex::testing::kCorpusProjectFile, {});
  if (!design) return platform::forward_error(design);
  return Compiler::from_loader(std::move(*design));
}

}  // namespace norvex::design::internal::assembly_parts
