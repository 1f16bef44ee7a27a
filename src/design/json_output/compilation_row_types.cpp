/*
 * Gives three rows of the compilation their copying, moving and destruction in one unit. Each row
 * has the same five functions, all defaulted, so they work member by member and a member added to
 * the row is taken in without an edit here.
 */
#include "design/json_output/compilation_row_types.hpp"

namespace norvex::design::json_output {

CompilationDesignSource::CompilationDesignSource(const CompilationDesignSource& other) = default;
CompilationDesignSource::CompilationDesignSource(CompilationDesignSource&& other) noexcept = default;
CompilationDesignSource& CompilationDesignSource::operator=(const CompilationDesignSource& other) = default;
CompilationDesignSource& CompilationDesignSource::operator=(CompilationDesignSource&& other) noexcept = default;
CompilationDesignSource::~CompilationDesignSource() = default;

CompilationSchematic::CompilationSchematic(const CompilationSchematic& other) = default;
CompilationSchematic::CompilationSchematic(CompilationSchematic&& other) noexcept = default;
CompilationSchematic& CompilationSchematic::operator=(const CompilationSchematic& other) = default;
CompilationSchematic& CompilationSchematic::operator=(CompilationSchematic&& other) noexcept = default;
CompilationSchematic::~CompilationSchematic() = default;

CompilationDefinition::CompilationDefinition(const CompilationDefinition& other) = default;
// Definitions may be held in a std::vector: noexcept lets it move them when it grows, where a move
// that might throw would make it copy every nested list.
CompilationDefinition::CompilationDefinition(CompilationDefinition&& other) noexcept = default;
CompilationDefinition& CompilationDefinition::operator=(const CompilationDefinition& other) = default;
CompilationDefinition& CompilationDefinition::operator=(CompilationDefinition&& other) noexcept = default;
CompilationDefinition::~CompilationDefinition() = default;

}  // namespace norvex::design::json_output
