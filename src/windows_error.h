// The errno value that stands for a Windows error code, so that failures on Windows are
// reported in the same words as on other systems.

#ifndef TABMIX_WINDOWS_ERROR_H_
#define TABMIX_WINDOWS_ERROR_H_

/// The errno value for the Windows error code (a GetLastError() result), mapped as the C
/// runtime maps the errors of its own file functions; EIO for codes without a counterpart.
int errno_of(unsigned long windows_error);

#endif  // TABMIX_WINDOWS_ERROR_H_
