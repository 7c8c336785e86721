/*
 * Runs a table of Windows codes through errno_of, compares each result with the errno expected,
 * then passes it on to error_text to see that the message is a specific one.
 */
#include "windows_error.h"

#include <windows.h>

#include <cerrno>
#include <string>

#include "error_text.h"
#include "gtest/gtest.h"

namespace {

TEST(WindowsError, NamesAndPathsFailForReasonsThatSayWhatIsWrong) {
  const struct {
    DWORD error;
    int errno_value;
  } cases[] = {
      {ERROR_INVALID_NAME, EINVAL},
      {ERROR_BAD_DEV_TYPE, EINVAL},
      {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
      {ERROR_BUFFER_OVERFLOW, ENAMETOOLONG},
      {ERROR_FILE_NOT_FOUND, ENOENT},
      {ERROR_PATH_NOT_FOUND, ENOENT},
      {ERROR_BAD_PATHNAME, ENOENT},
      {ERROR_DIRECTORY, ENOTDIR},
      {ERROR_NO_UNICODE_TRANSLATION, EILSEQ},
      {ERROR_ACCESS_DENIED, EACCES},
      {ERROR_SHARING_VIOLATION, EACCES},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errno_of(c.error), c.errno_value) << c.error;
    // The program has words for it.
    char reason[error_text_size];
    // Searching back from position 0 can match only at the start, so npos means the text does not
    // begin with that phrase.
    EXPECT_EQ(std::string(error_text(errno_of(c.error), reason)).rfind("Unknown error", 0),
              std::string::npos)
        << c.error;
  }
}

}  // namespace
