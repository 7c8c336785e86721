#include "windows_names.h"

#include <string>

#include "gtest/gtest.h"

namespace {

TEST(WindowsNames, RefusesWhatWindowsWouldReadAsAnotherNameOrADevice) {
  const struct {
    std::string path;
    bool refused;
  } cases[] = {
      // Names Windows keeps as they are, Unicode ones included.
      {"bw_x", false},
      {"bw_", false},
      {"bw_\xce\xb1", false},                    // Greek alpha
      {"bw_\xe8\xa1\xa8", false},                // CJK
      {"bw_\xf0\x9f\x98\x80", false},            // an emoji, a surrogate pair in UTF-16
      {"bw_x\xef\xbc\x8f\xef\xbc\x8ey", false},  // full-width solidus and full stop
      {"bw_d/x.h", false},
      {"bw_d/.x", false},
      {"bw_d/ x", false},
      {"bw_d/x\x7f", false},
      // Directories, resolved as on POSIX systems; and empty components.
      {"bw_x/../y", false},
      {"bw_d/./x", false},
      {"bw_d\\..\\x", false},
      {"bw_d//x", false},
      {"bw_d/", false},
      // Trailing dots and spaces, which Windows trims, in any component.
      {"bw_x.", true},
      {"bw_x ", true},
      {"bw_x...", true},
      {"bw_x. ", true},
      {"bw_d./x", true},
      {"bw_d\\x ", true},
      {"bw_d/.../x", true},
      // Devices, in any case, with or without extensions, in any component but the first,
      // which begins with bw_.
      {"bw_d/CON", true},
      {"bw_d/con", true},
      {"bw_d\\Aux.txt", true},
      {"bw_d/aux.tar.gz", true},
      {"bw_d/NUL/x", true},
      {"bw_d/prn", true},
      {"bw_d/CON .txt", true},
      {"bw_d/COM0", true},
      {"bw_d/com1", true},
      {"bw_d/COM9.h", true},
      {"bw_d/lpt1", true},
      {"bw_d/LPT9", true},
      {"bw_d/COM\xc2\xb9", true},    // superscript one
      {"bw_d/lpt\xc2\xb2", true},    // superscript two
      {"bw_d/LPT\xc2\xb3.x", true},  // superscript three
      {"bw_d/CONIN$", true},
      {"bw_d/conout$.txt", true},
      {"bw_CON", false},
      {"bw_d/CONSOLE", false},
      {"bw_d/COM10", false},
      {"bw_d/COM", false},
      {"bw_d/LPTx", false},
      {"bw_d/COM\xc2\xb4", false},  // an acute accent, no digit
      {"bw_d/xNUL", false},
      {"bw_d/NUL_", false},
      {"bw_d/x.CON", false},
      {"bw_d/CONIN", false},
      // Colons: drive letters and alternate data streams.
      {"bw_x:s", true},
      {"bw_x:", true},
      {"bw_d/c:x", true},
      // Characters no Windows file name may hold.
      {"bw_x<", true},
      {"bw_x>", true},
      {"bw_x\"", true},
      {"bw_x|", true},
      {"bw_x?", true},
      {"bw_x*", true},
      {"bw_x\x01", true},
      {"bw_x\ty", true},
      {"bw_d/\x1f", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_refused_windows_path(c.path), c.refused) << c.path;
}

}  // namespace
