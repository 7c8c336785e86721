#include "command_line.h"

#include <string_view>

#include "bw_level.h"
#include "bw_source.h"
#include "c_text.h"
#include "output.h"
#include "text.h"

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
    "Options, before or after the level and the name (\"--\" ends them; -5, +3 and -\n"
    "are levels):\n"
    "  -C, --directory=dir  write the files in dir, as if run there; each one given\n"
    "                       is taken from the one before\n"
    "  -q, --quiet          print no trace\n"
    "  --check              write nothing; exit with status 3, naming the first\n"
    "                       difference, unless the files hold what the same command\n"
    "                       without --check writes\n"
    "  --c-source           write bw_<name>.c, the table, and bw_<name>.h, its\n"
    "                       declaration, instead of bw_<name>\n"
    "  --element-type=type  the array's element type there (const uint16_t)\n"
    "  --include=header     put #include <header> in bw_<name>.h; repeatable;\n"
    "                       <header> and \"header\" are taken as written\n"
    "  -h, --help           print this help\n"
    "  --version            print the version\n"
    "\n"
    "With an option, the level must be an integer and the name the last operand.\n"
    "\n"
    "Exit status: 0 done; 1 level out of range or dir unusable; 2 a wrong command\n"
    "line; 3 --check found a difference; 255 a file could not be written or read.\n"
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

// An option begins with '-' and a letter, or with "--"; anything else is an operand.
bool is_option(const char* arg) {
  return arg[0] == '-' && (is_ascii_letter(arg[1]) || arg[1] == '-');
}

// Whether name, a long option's name as given, is the beginning of candidate's.
bool begins(const LongOption& candidate, std::string_view name) {
  return !name.empty() && candidate.name.size() > name.size() &&
         slice(candidate.name, 0, name.size()) == name;
}

// The long option that name (without its "--" and any "=VALUE") spells in full, or else the
// one it is the beginning of; nullptr, with *ambiguous told, when there is none.
const LongOption* find_long_option(std::string_view name, bool* ambiguous) {
  const LongOption* found = nullptr;
  *ambiguous = false;
  for (const LongOption& candidate : long_options) {
    if (candidate.name == name) return &candidate;
    if (begins(candidate, name)) {
      *ambiguous = found != nullptr;
      found = &candidate;
    }
  }
  return *ambiguous ? nullptr : found;
}

// One thing that the command line says, as Reader finds them in order.
struct Step {
  enum class Kind { option, operand, end_of_options, wrong, done };
  Kind kind = Kind::done;
  Option option = Option::quiet;
  char* value = nullptr;     ///< the option's value (nullptr for none), or the operand
  std::string_view spelled;  ///< the option as given, up to any "=": "--dir", "-C"
  std::string_view problem;  ///< with Kind::wrong
  bool ambiguous = false;    ///< with Kind::wrong: spelled begins more than one long option
  int index = 0;             ///< the argument where the step begins
};

// Reads the arguments one step at a time, as getopt_long permutes them: options wherever
// they are until "--", or until the first operand when posixly_correct is true.
class Reader {
 public:
  // A short option's name, for the messages, is kept in spelled.
  Reader(int argc, char* const argv[], bool posixly_correct, char (&spelled)[8])
      : argc_(argc), argv_(argv), posixly_correct_(posixly_correct), spelled_(spelled) {}

  Step next() {
    if (group_ != nullptr && *group_ != '\0') return short_option();
    group_ = nullptr;
    Step step;
    if (i_ >= argc_) return step;
    char* arg = argv_[i_];
    step.index = i_++;
    if (!ended_ && is_option(arg)) {
      if (std::string_view(arg) == "--") {
        ended_ = true;
        step.kind = Step::Kind::end_of_options;
        return step;
      }
      if (arg[1] == '-') return long_option(arg, step);
      group_ = arg + 1;
      group_index_ = step.index;
      return short_option();
    }
    ended_ = ended_ || posixly_correct_;
    step.kind = Step::Kind::operand;
    step.value = arg;
    return step;
  }

 private:
  static Step wrong(Step step, std::string_view problem) {
    step.kind = Step::Kind::wrong;
    step.problem = problem;
    return step;
  }

  // The option that the group's next letter names; -C takes the rest of the group, or else
  // the next argument.
  Step short_option() {
    Step step;
    step.kind = Step::Kind::option;
    step.index = group_index_;
    char* p = group_;
    spelled_[0] = '-';
    spelled_[1] = *p;
    step.spelled = std::string_view(spelled_, 2);
    group_ = p + 1;
    switch (*p) {
      case 'C':
        step.option = Option::directory;
        group_ = nullptr;
        if (p[1] != '\0') {
          step.value = p + 1;
        } else if (i_ < argc_) {
          step.value = argv_[i_++];
        } else {
          return wrong(step, "needs a value");
        }
        return step;
      case 'q':
        step.option = Option::quiet;
        return step;
      case 'h':
        step.option = Option::help;
        return step;
      default:
        break;
    }
    // Named as given: "-" for the '-' of "-q-", which "--" would misname, and a character
    // of UTF-8 whole, its lead byte with the continuation bytes after it.
    std::size_t size = 2;
    if (*p == '-') {
      size = 1;
    } else if (static_cast<unsigned char>(*p) >= 0xc0) {
      while (size < 5 && (static_cast<unsigned char>(p[size - 1]) & 0xc0) == 0x80) {
        spelled_[size] = p[size - 1];
        ++size;
      }
    }
    step.spelled = std::string_view(spelled_, size);
    group_ = nullptr;
    return wrong(step, "unknown option");
  }

  Step long_option(char* arg, Step step) {
    step.kind = Step::Kind::option;
    const std::string_view text = arg + 2;
    const std::size_t equals = text.find('=');
    const std::string_view name(text.data(),
                                equals == std::string_view::npos ? text.size() : equals);
    step.spelled = std::string_view(arg, name.size() + 2);
    bool ambiguous = false;
    const LongOption* found = find_long_option(name, &ambiguous);
    if (found == nullptr) {
      step.ambiguous = ambiguous;
      // An unknown one is named whole, as given: "--=x", "--foo=1".
      if (!ambiguous) step.spelled = arg;
      return wrong(step, ambiguous ? "ambiguous option" : "unknown option");
    }
    step.option = found->option;
    if (equals != std::string_view::npos) {
      if (!found->takes_value) return wrong(step, "takes no value");
      step.value = arg + 2 + equals + 1;
    } else if (found->takes_value) {
      if (i_ == argc_) return wrong(step, "needs a value");
      step.value = argv_[i_++];
    }
    return step;
  }

  int argc_;
  char* const* argv_;
  bool posixly_correct_;
  int i_ = 1;              // the next argument
  char* group_ = nullptr;  // the rest of a group of short options
  int group_index_ = 0;    // the argument that holds the group
  bool ended_ = false;     // whether every argument from i_ on is an operand
  char (&spelled_)[8];
};

// Ends the reading with a usage error made of the parts.
void refuse(CommandLine* command, std::string_view a, std::string_view b = {},
            std::string_view c = {}, std::string_view d = {}) {
  command->request = Request::wrong;
  command->wrong[0] = a;
  command->wrong[1] = b;
  command->wrong[2] = c;
  command->wrong[3] = d;
}

// Ends the reading with the usage error that step is, listing the long options that an
// ambiguous one begins.
void refuse_step(const Step& step, CommandLine* command) {
  const std::string_view spelled = step.spelled;
  if (!step.ambiguous) return refuse(command, spelled, ": ", step.problem);
  // "ambiguous option; could be --check or --c-source"
  const std::string_view name = slice(spelled, 2);
  Text& problem = command->problem;
  problem << "ambiguous option; could be ";
  int left = 0;
  for (const LongOption& candidate : long_options) left += begins(candidate, name) ? 1 : 0;
  for (const LongOption& candidate : long_options) {
    if (!begins(candidate, name)) continue;
    problem << "--" << candidate.name;
    --left;
    if (left > 1) problem << ", ";
    if (left == 1) problem << " or ";
  }
  refuse(command, spelled, ": ", problem.view());
}

// Checks the value of option, which step gives, and takes it into *command; false when the
// reading ends, with a usage error or with --help or --version.
bool apply(const Step& step, CommandLine* command) {
  std::string_view problem;
  switch (step.option) {
    case Option::directory:
      if (*step.value == '\0') problem = "empty value";
      command->directories.add(step.value);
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
      problem = c_type_problem(step.value);
      command->element_type = step.value;
      break;
    case Option::include:
      problem = c_header_problem(step.value);
      command->includes.add(step.value);
      break;
    case Option::help:
      command->request = Request::help;
      return false;
    case Option::version:
      command->request = Request::version;
      return false;
  }
  if (problem.empty()) return true;
  Step wrong = step;
  wrong.problem = problem;
  refuse_step(wrong, command);
  return false;
}

// Appends to the update command the arguments from *next up to end, each after a space and
// shell-quoted where a shell would read it otherwise: 'my dir', 'it'\''s'.
void put_arguments(Text& update, char* const argv[], int* next, int end) {
  for (; *next < end; ++*next) {
    const std::string_view text = argv[*next];
    bool plain = !text.empty();
    for (const char c : text) {
      const bool safe = is_ascii_letter(c) || (c >= '0' && c <= '9') ||
                        std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
      plain = plain && safe;
    }
    update << " ";
    if (plain) {
      update << text;
      continue;
    }
    update << "'";
    std::size_t start = 0;
    for (std::size_t quote = text.find('\''); quote != std::string_view::npos;
         quote = text.find('\'', start)) {
      update << slice(text, start, quote - start) << "'\\''";
      start = quote + 1;
    }
    update << slice(text, start) << "'";
  }
}

// Reads the command line into *command, as read_command_line does.
void read_arguments(int argc, char* argv[], bool posixly_correct, CommandLine* command) {
  // The options, checked as they come, and the first three operands, which are as many as
  // the rules need; and with --check, the update command, every argument but the --check
  // options.
  const char* operands[3] = {};
  int operand_count = 0;
  int unquoted = 1;  // the first argument not yet in the update command
  Reader reader(argc, argv, posixly_correct, command->spelled);
  for (Step step = reader.next(); step.kind != Step::Kind::done; step = reader.next()) {
    if (step.kind == Step::Kind::operand) {
      if (operand_count < 3) operands[operand_count++] = step.value;
      continue;
    }
    command->options_given = true;
    if (step.kind == Step::Kind::wrong) return refuse_step(step, command);
    if (step.kind == Step::Kind::option && step.option == Option::check) {
      if (!command->check) command->update << "tabmix";
      put_arguments(command->update, argv, &unquoted, step.index);
      unquoted = step.index + 1;
    }
    if (step.kind == Step::Kind::option && !apply(step, command)) return;
  }
  if (command->check) put_arguments(command->update, argv, &unquoted, argc);

  // The command lines of the program before it had options.
  if (!command->options_given) {
    if (operand_count < 2) return;  // the usage line
    command->request = Request::table;
    command->level = operands[0];
    command->name = operands[1];
    return;
  }

  if (!command->c_source && command->element_type != nullptr)
    return refuse(command, "--element-type", ": ", "needs --c-source");
  if (!command->c_source && command->includes.count() > 0)
    return refuse(command, "--include", ": ", "needs --c-source");
  if (operand_count == 0) return refuse(command, "missing level and name");
  if (operand_count == 1) return refuse(command, "missing name after \"", operands[0], "\"");
  if (operand_count > 2) return refuse(command, "extra operand \"", operands[2], "\"");
  command->level = operands[0];
  command->name = operands[1];
  if (!bw_level_is_plain(command->level))
    return refuse(command, "level \"", command->level, "\" is not an integer");
  if (command->c_source && !bw_is_identifier(command->name))
    return refuse(command, "--c-source: bw_", command->name, " is not a C identifier");
  command->request = Request::table;
}

}  // namespace

bool read_command_line(int argc, char* argv[], bool posixly_correct, CommandLine* command) {
  read_arguments(argc, argv, posixly_correct, command);
  if (command->request == Request::wrong) return !command->problem.failed();
  return command->request != Request::table ||
         !(command->directories.failed() || command->includes.failed() || command->update.failed());
}

void answer(Request request) {
  std::string_view text = usage;
  if (request == Request::help) text = help;
  if (request == Request::version) text = version;
  (void)write_all(standard_output, text.data(), text.size());
}

void warn_level_read_as(const char* text, std::int32_t level) {
  diagnose({"warning: level \"", text, "\" read as ", Decimal(level).view()});
}
