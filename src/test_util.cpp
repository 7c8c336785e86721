// Test support that is the same on every platform: files, runs, tables and expected outputs.

#include "test_util.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "bw_level.h"
#include "bw_source.h"
#include "gtest/gtest.h"
#include "text.h"

namespace fs = std::filesystem;

// The iterator gives entries in no set order, so the sort is what lets a test compare the result
// with a fixed list. Subdirectories are named but not entered, and a path that cannot be opened
// throws.
std::vector<std::string> ScratchDir::names_in(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_file(const std::string& path) {
  // Binary mode keeps line ends as they are stored; text mode on Windows would turn CR LF into LF
  // and hide a difference.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // ADD_FAILURE does not leave the function, so the caller goes on with an empty string.
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void write_file(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

Outcome run(const std::vector<std::string>& argv, const ChildSetup& setup) {
  return finish(start(argv, setup));
}

Outcome run_tabmix(const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> argv{TABMIX_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return run(argv, {dir});
}

namespace {

// What format appends to a Text for what it is given.
template <typename Format, typename What>
std::string formatted(Format format, const What& what) {
  Text text;
  format(text, what);
  EXPECT_FALSE(text.failed());
  // Copied, because the view points into a block that text frees on return.
  return std::string(text.view());
}

}  // namespace

std::string table_for(int level, const std::string& name) {
  // The level reaches the formatter only through the state this call leaves behind, so it has to
  // come first.
  bw_derive_level(level);
  return formatted(bw_format_source, std::string_view(name));
}

std::string c_header_of(const CSource& source) { return formatted(bw_format_c_header, source); }

std::string c_definition_of(const CSource& source) {
  return formatted(bw_format_c_definition, source);
}

void expect_write_failure(const Outcome& run, const std::string& name, const char* reason) {
  EXPECT_EQ(run.status, failed_run_status) << name;
  EXPECT_EQ(run.out, expected("trace_10")) << name;
  // The warning comes before the error, so a name that is no identifier must give exactly two
  // lines, in that order, and a valid one only the second.
  const std::string warning =
      bw_is_identifier(name) ? ""
                             : "tabmix: warning: bw_" + name + " is not a valid C identifier\n";
  EXPECT_EQ(run.err, warning + "tabmix: cannot write bw_" + name + ": " + reason + "\n") << name;
}

std::string expected(const std::string& name) {
  return read_file(std::string(TABMIX_TEST_DATA) + "/" + name);
}
