/*
 * Checks the words error_text gets from system_error_text for numbers its own table lacks; EUCLEAN
 * and ENOKEY are tested only where <cerrno> defines them.
 */
#include <cerrno>
#include <string>

#include "error_text.h"
#include "gtest/gtest.h"

namespace {

TEST(ErrorText, HasWordsForTheErrorsOfPosixSystemsAlone) {
  const struct {
    int error;
    const char* text;
  } cases[] = {
      {EDQUOT, "Disk quota exceeded"},
      {ESTALE, "Stale file handle"},
#ifdef EUCLEAN
      {EUCLEAN, "Structure needs cleaning"},
#endif
#ifdef ENOKEY
      {ENOKEY, "Required key not available"},
#endif
  };
  for (const auto& c : cases) {
    char buffer[error_text_size];
    EXPECT_EQ(std::string(error_text(c.error, buffer)), c.text) << c.error;
  }
}

}  // namespace
