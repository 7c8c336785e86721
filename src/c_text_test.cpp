#include "c_text.h"

#include <sstream>
#include <string>

#include "bw_c_source.h"
#include "gtest/gtest.h"
#include "test_util.h"

namespace {

// A value of tests/data/c_texts with its escapes resolved.
std::string unescaped(const std::string& text) {
  std::string value;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      value += text[i];
      continue;
    }
    const char c = text[++i];
    const std::string named = "ntrvf\\";
    const std::string bytes = "\n\t\r\v\f\\";
    if (named.find(c) != std::string::npos) {
      value += bytes[named.find(c)];
    } else if (c == 'x' && i + 2 < text.size()) {
      value += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      ADD_FAILURE() << "tests/data/c_texts: an unknown escape in " << text;
    }
  }
  return value;
}

TEST(CText, TakesTheTypesAndHeadersOfTheTableAndRefusesTheOthers) {
  std::istringstream table(expected("c_texts"));
  int cases = 0;
  for (std::string line; std::getline(table, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t bar = line.find('|'), last = line.rfind('|');
    ASSERT_NE(bar, last) << "tests/data/c_texts: " << line;
    const std::string kind = line.substr(0, bar);
    const std::string value = unescaped(line.substr(bar + 1, last - bar - 1));
    const std::string outcome = line.substr(last + 1);
    ASSERT_TRUE(kind == "type" || kind == "header") << line;
    ASSERT_TRUE(outcome.rfind("= ", 0) == 0 || outcome.rfind("! ", 0) == 0) << line;
    ++cases;
    const std::string_view problem =
        kind == "type" ? c_type_problem(value) : c_header_problem(value);
    if (outcome[0] == '!') {
      EXPECT_EQ(problem, outcome.substr(2)) << line;
      continue;
    }
    EXPECT_EQ(problem, "") << line;
    // What the header gets.
    std::string header_value = value;
    CSource source;
    source.name = "x";
    char* includes[] = {header_value.data()};
    if (kind == "type") {
      source.element_type = value;
    } else {
      source.includes = includes;
      source.include_count = 1;
    }
    const std::string header = c_header_of(source);
    const std::string written = outcome.substr(2);
    const std::string line_written = kind == "type"
                                         ? "\nextern " + written + " bw_x[BW_X_LENGTH];\n"
                                         : "\n#include " + written + "\n";
    EXPECT_NE(header.find(line_written), std::string::npos) << line << "\n" << header;
  }
  EXPECT_GT(cases, 0) << "tests/data/c_texts has no case";
}

}  // namespace
