// GoogleTest's Notification, for compilers without std::mutex (mingw-w64's win32-thread g++
// before 13), on which GoogleTest's own builds on. Made of a Windows event instead.

#ifndef TABMIX_GTEST_NOTIFICATION_H_
#define TABMIX_GTEST_NOTIFICATION_H_

#include <windows.h>

namespace testing {
namespace internal {

class Notification {
 public:
  Notification() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Notification() { (void)CloseHandle(event_); }
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { (void)SetEvent(event_); }
  void WaitForNotification() { (void)WaitForSingleObject(event_, INFINITE); }

 private:
  HANDLE event_;
};

}  // namespace internal
}  // namespace testing

#endif  // TABMIX_GTEST_NOTIFICATION_H_
