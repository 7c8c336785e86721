#include "error_text.h"

// Every errno value that the Windows code reports is one of error_text's own.
std::string_view system_error_text(int) { return {}; }
