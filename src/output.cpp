#include "output.h"

#include "text.h"

namespace {

// What a usage error ends with, as GNU programs print it.
constexpr std::string_view usage_trailer = "Try 'tabmix --help' for more information.\n";

// Writes the message of compose_message to standard error in one write, so that it is not
// interleaved with another process's; or, where there is no memory to compose it, says so.
// Nothing useful can be done when standard error itself fails.
void write_message(std::initializer_list<std::string_view> parts, std::string_view trailer) {
  Text message;
  compose_message(message, parts, trailer);
  const std::string_view written = message.failed() ? "tabmix: out of memory\n" : message.view();
  (void)write_all(standard_error, written.data(), written.size());
}

}  // namespace

void compose_message(Text& text, std::initializer_list<std::string_view> parts,
                     std::string_view trailer) {
  text << "tabmix: ";
  for (const std::string_view part : parts) text << Shown{part};
  text << "\n" << trailer;
}

void diagnose(std::initializer_list<std::string_view> parts) { write_message(parts, {}); }

void diagnose_usage(std::initializer_list<std::string_view> parts) {
  write_message(parts, usage_trailer);
}
