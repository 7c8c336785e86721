#include "command_line.h"

#include <charconv>
#include <cstddef>
#include <string_view>

#include "output.h"

namespace {

constexpr std::string_view usage = "tabmix level(1-10) name\n";

constexpr std::string_view help =
    "tabmix level(1-10) name\n"
    "\n"
    "Derives a C lookup table of 42 pairs of a value and its reciprocal,\n"
    "262144 / value, for a level, prints how each pair was derived, and writes\n"
    "the table to the file bw_<name>.\n"
    "\n"
    "Arguments:\n"
    "  level        how far each value moves from the medium preset toward the small\n"
    "               one, in tenths; other numbers extend the same line\n"
    "  name         the table goes to the file bw_<name>, as the array bw_<name>\n"
    "\n"
    "Options, as the first argument; they write no file:\n"
    "  -h, --help   print this help\n"
    "  --version    print the version\n"
    "\n"
    "The full description: man tabmix\n";

// The project's version, given by the build.
constexpr std::string_view version = "tabmix " TABMIX_VERSION "\n";

}  // namespace

Request read_request(int argc, const char* const argv[]) {
  if (argc >= 2) {
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h") return Request::help;
    if (first == "--version") return Request::version;
  }
  return argc <= 2 ? Request::usage : Request::table;
}

void answer(Request request) {
  std::string_view text = usage;
  if (request == Request::help) text = help;
  if (request == Request::version) text = version;
  (void)write_all(standard_output, text.data(), text.size());
}

void warn_level_read_as(const char* text, std::int32_t level) {
  char number[12];  // "-2147483648"
  const char* end = std::to_chars(number, number + sizeof number, level).ptr;
  diagnose({"warning: level \"", text, "\" read as ",
            std::string_view(number, static_cast<std::size_t>(end - number))});
}
