#include <cerrno>
#include <string>

#include "error_text.h"
#include "gtest/gtest.h"

namespace {

// The errno values that only POSIX systems, or only Linux, have, with their words.
const struct {
  int error;
  const char* text;
} system_only[] = {
    {EDQUOT, "Disk quota exceeded"},
    {ESTALE, "Stale file handle"},
#ifdef EUCLEAN
    {EUCLEAN, "Structure needs cleaning"},
#endif
#ifdef ENOKEY
    {ENOKEY, "Required key not available"},
#endif
};

TEST(ErrorText, HasWordsForTheErrorsOfPosixSystemsAlone) {
  for (const auto& c : system_only) {
    char buffer[error_text_size];
    EXPECT_EQ(std::string(error_text(c.error, buffer)), c.text) << c.error;
  }
  // And for no other number: words added there must be shown here too.
  for (int error = -1; error <= 4096; ++error) {
    if (system_error_text(error).empty()) continue;
    bool listed = false;
    for (const auto& c : system_only) listed = listed || c.error == error;
    EXPECT_TRUE(listed) << error << " has the words \"" << system_error_text(error)
                        << "\", which no test shows";
  }
}

}  // namespace
