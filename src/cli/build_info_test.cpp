/*
 * Checks the build identity both as the program prints it and as the embedded text holds it. One
 * test runs the program and sends its line through the reader and back through the writer. The
 * others read the embedded text in the test process, to compare it with git or to edit a good copy
 * until it must be refused.
 */
#include "cli/build_info.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/program_runner_test_support.hpp"

namespace norvex::cli {
namespace {

// Gives an empty string both when the pipe cannot be opened and when git prints nothing; the exit
// status is not looked at.
std::string git_output(const std::string& command) {
  std::string full = "git -C '" NORVEX_SOURCE_DIR "' " + command + " 2>/dev/null";
  std::FILE* pipe = ::popen(full.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
  ::pclose(pipe);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

TEST(BuildInfo, PrintsOneCompactLineThatReadsBackToTheSameRecord) {
  auto r = norvex::testing::run_program_process({"--build-info"});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(r.out.ends_with("}\n"));
  std::string line = r.out.substr(0, r.out.size() - 1);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_TRUE(line.starts_with(R"({"schema":"norvex_skelder.native_build_info.a0","version":"2026.10.13","source":{)"));
  auto info = read_build_info(line);
  ASSERT_TRUE(info.has_value()) << info.error();
  // Equal text also pins the member order and compact spacing, which comparing two records would
  // miss.
  EXPECT_EQ(write_build_info_json(*info), line);
  for (const std::string* digest :
       {&info->dependency_lock_sha256, &info->toolchain_file_sha256, &info->compiler_flags_sha256}) {
    EXPECT_EQ(digest->size(), 64u);
    EXPECT_EQ(digest->find_first_not_of("0123456789abcdef"), std::string::npos);
  }
#ifdef NDEBUG
  // The expectation follows this test's own NDEBUG, so test and program must share a build
  // configuration.
  EXPECT_FALSE(info->debug_assertions);
#else
  EXPECT_TRUE(info->debug_assertions);
#endif
}

TEST(BuildInfo, NamesTheCommitTheProgramWasBuiltFrom) {
  std::string head = git_output("rev-parse HEAD");
  if (head.empty()) GTEST_SKIP() << "not built from a git checkout";
  auto info = read_build_info(embedded_build_info_text());
  ASSERT_TRUE(info.has_value()) << info.error();
  // HEAD is read now but the embedded text dates from the build, so a commit made in between makes
  // them differ.
  EXPECT_EQ(info->source.commit, head);
  EXPECT_EQ(info->source.tree, git_output("rev-parse HEAD^{tree}"));
  EXPECT_NE(info->source.state, NativeBuildState::Unknown);
}

TEST(BuildInfo, ReaderRefusesAnythingButTheExactDocument) {
  auto valid = read_build_info(embedded_build_info_text());
  ASSERT_TRUE(valid.has_value()) << valid.error();
  const std::string good = write_build_info_json(*valid);
  // Edits the first match in a fresh copy; if the pattern is absent, replace throws after the
  // expectation has reported it.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    return text;
  };
  for (const std::string& bad : {
           // The static_crt edits find their pattern only in a build where that value is false.
           replaced("\"schema\":\"norvex_skelder.native_build_info.a0\"", "\"schema\":\"norvex_skelder.native_build_info.a1\""),
           replaced("\"static_crt\":false", "\"static_crt\":\"false\""),
           replaced("\"static_crt\":false", "\"static_crt\":false,\"extra\":1"),
           replaced("\"static_crt\":false,", ""),
           replaced("\"static_crt\":false", "\"static_crt\":false,\"static_crt\":false"),
           replaced("\"state\":\"", "\"state\":\"x"),
           replaced("\"version\":", "\"source2\":{},\"version\":"),
           good + "x",
           "\xEF\xBB\xBF" + good,
       }) {
    EXPECT_FALSE(read_build_info(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace norvex::cli
