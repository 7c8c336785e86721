#include "command_line.h"

#include <charconv>
#include <cstddef>
#include <string_view>

#include "output.h"

namespace {

constexpr std::string_view usage = "tabmix level(1-10) name\n";

constexpr std::string_view help =
    "tabmix level(1-10) name\n"
    "tabmix [option]... level name\n"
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
    "Options, before the level (\"--\" ends them; -5, +3 and - are levels):\n"
    "  -C, --directory=dir  write the files in dir, as if run there\n"
    "  -q, --quiet          print no trace\n"
    "  --check              write nothing; exit with status 3, naming the first\n"
    "                       difference, unless the files hold what the same command\n"
    "                       without --check writes\n"
    "  --c-source           write bw_<name>.c, the table, and bw_<name>.h, its\n"
    "                       declaration, instead of bw_<name>\n"
    "  --element-type=type  the array's element type there (const uint16_t)\n"
    "  --include=header     put #include <header> in bw_<name>.h; repeatable\n"
    "  -h, --help           print this help\n"
    "  --version            print the version\n"
    "\n"
    "Exit status: 0 done; 1 level out of range or dir unusable; 2 wrong options;\n"
    "3 --check found a difference; 255 a file could not be written or read.\n"
    "\n"
    "The full description: man tabmix\n";

// The project's version, given by the build.
constexpr std::string_view version = "tabmix " TABMIX_VERSION "\n";

enum class Option { directory, quiet, check, c_source, element_type, include, help, version };

struct LongOption {
  std::string_view name;
  Option option;
  bool takes_value;
};

constexpr LongOption long_options[] = {
    {"directory", Option::directory, true},
    {"quiet", Option::quiet, false},
    {"check", Option::check, false},
    {"c-source", Option::c_source, false},
    {"element-type", Option::element_type, true},
    {"include", Option::include, true},
    {"help", Option::help, false},
    {"version", Option::version, false},
};

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// An option begins with '-' and a letter, or with "--"; anything else is a level or a name.
bool is_option(const char* arg) {
  return arg[0] == '-' && (is_ascii_letter(arg[1]) || arg[1] == '-');
}

// The long option that name (without its "--" and any "=VALUE") spells in full, or else the
// one it is the beginning of; nullptr, with *ambiguous told, when there is none.
const LongOption* find_long_option(std::string_view name, bool* ambiguous) {
  const LongOption* found = nullptr;
  *ambiguous = false;
  for (const LongOption& candidate : long_options) {
    if (candidate.name == name) return &candidate;
    // Compared without substr, which would bring in the C++ runtime library for its exception.
    if (!name.empty() && candidate.name.size() > name.size() &&
        std::string_view(candidate.name.data(), name.size()) == name) {
      *ambiguous = found != nullptr;
      found = &candidate;
    }
  }
  return *ambiguous ? nullptr : found;
}

// Tells whether text is empty or only spaces and tabs: no type, and no header, that a
// compiler would take.
bool is_blank(std::string_view text) {
  for (const char c : text)
    if (c != ' ' && c != '\t') return false;
  return true;
}

// Ends the reading with a usage error about option.
void refuse(CommandLine* command, std::string_view option, std::string_view problem) {
  command->request = Request::wrong;
  command->wrong_option = option;
  command->wrong_problem = problem;
}

// Applies the option, whose value (or nullptr) has been found; false when it ends the
// reading, as --help and --version do.
bool apply(Option option, char* value, char* argv[], CommandLine* command) {
  switch (option) {
    case Option::directory:
      command->directory = value;
      break;
    case Option::quiet:
      command->quiet = true;
      break;
    case Option::check:
      command->check = true;
      break;
    case Option::c_source:
      command->c_source = true;
      break;
    case Option::element_type:
      command->element_type = value;
      break;
    case Option::include:
      // Each option has taken at least one slot of argv, so the slot after the ones the
      // values so far fill has been read already.
      argv[1 + command->include_count] = value;
      ++command->include_count;
      break;
    case Option::help:
      command->request = Request::help;
      return false;
    case Option::version:
      command->request = Request::version;
      return false;
  }
  return true;
}

}  // namespace

void read_command_line(int argc, char* argv[], CommandLine* command) {
  int i = 1;
  bool seen_element_type = false, seen_include = false;
  for (; i < argc && is_option(argv[i]); ++i) {
    char* arg = argv[i];
    if (std::string_view(arg) == "--") {
      ++i;
      break;
    }
    if (arg[1] == '-') {
      const std::string_view text = arg + 2;
      const std::size_t equals = text.find('=');
      const std::string_view spelled(
          arg, equals == std::string_view::npos ? text.size() + 2 : equals + 2);
      bool ambiguous = false;
      const LongOption* found =
          find_long_option(std::string_view(spelled.data() + 2, spelled.size() - 2), &ambiguous);
      if (found == nullptr)
        return refuse(command, spelled, ambiguous ? "ambiguous option" : "unknown option");
      char* value = nullptr;
      if (equals != std::string_view::npos) {
        if (!found->takes_value) return refuse(command, spelled, "takes no value");
        value = arg + 2 + equals + 1;
      } else if (found->takes_value) {
        if (i + 1 == argc) return refuse(command, spelled, "needs a value");
        value = argv[++i];
      }
      const bool for_the_pair =
          found->option == Option::element_type || found->option == Option::include;
      if (for_the_pair && is_blank(value)) return refuse(command, spelled, "empty value");
      seen_element_type |= found->option == Option::element_type;
      seen_include |= found->option == Option::include;
      if (!apply(found->option, value, argv, command)) return;
      continue;
    }
    // A group of short options; -C takes the rest of the group, or else the next argument.
    for (char* p = arg + 1; *p != '\0'; ++p) {
      command->wrong_short[0] = '-';
      command->wrong_short[1] = *p;
      const std::string_view spelled(command->wrong_short, 2);
      if (*p == 'C') {
        char* value = p[1] != '\0' ? p + 1 : nullptr;
        if (value == nullptr) {
          if (i + 1 == argc) return refuse(command, spelled, "needs a value");
          value = argv[++i];
        }
        command->directory = value;
        break;
      }
      if (*p == 'q') {
        command->quiet = true;
      } else if (*p == 'h') {
        command->request = Request::help;
        return;
      } else {
        return refuse(command, spelled, "unknown option");
      }
    }
  }
  if (!command->c_source && seen_element_type)
    return refuse(command, "--element-type", "needs --c-source");
  if (!command->c_source && seen_include) return refuse(command, "--include", "needs --c-source");
  if (argc - i < 2) {
    command->request = Request::usage;
    return;
  }
  command->request = Request::table;
  command->level = argv[i];
  command->name = argv[i + 1];
  if (command->include_count > 0) command->includes = argv + 1;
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
