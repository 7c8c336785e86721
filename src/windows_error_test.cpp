#include "windows_error.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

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
    // The C runtime has words for it.
    EXPECT_NE(std::string(std::strerror(errno_of(c.error))), "Unknown error") << c.error;
  }
}

}  // namespace
