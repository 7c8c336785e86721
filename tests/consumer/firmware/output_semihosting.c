/* Output through semihosting on a Cortex-M run by qemu-system-arm with -semihosting, and
 * the start-up that runs the firmware and ends the run: a vector table, copying .data, clearing
 * .bss, and the semihosting exit, which ends qemu with 0 when the firmware returned 0. */
#include <stdint.h>

#include "output.h"

enum { SYS_WRITE0 = 0x04, SYS_EXIT = 0x18 };
/* Exit reasons: the application ended, or an internal error (ends qemu with 1). */
enum { ADP_STOPPED_APPLICATION_EXIT = 0x20026, ADP_STOPPED_INTERNAL_ERROR = 0x20024 };

static void semihosting_call(uintptr_t operation, uintptr_t argument) {
  register uintptr_t r0 __asm__("r0") = operation;
  register uintptr_t r1 __asm__("r1") = argument;
  __asm__ volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
}

void output_write(const char* text) { semihosting_call(SYS_WRITE0, (uintptr_t)text); }

/* Symbols of the linker script, which names them as C does. */
#ifdef __cplusplus
extern "C" {
#endif
extern uint32_t __data_load[], __data_start[], __data_end[], __bss_start[], __bss_end[];
extern uint32_t __stack_top[];
void reset(void);
#ifdef __cplusplus
}
#endif

void reset(void) {
  uint32_t *from = __data_load, *to = __data_start;
  while (to < __data_end) *to++ = *from++;
  for (to = __bss_start; to < __bss_end;) *to++ = 0;
  semihosting_call(SYS_EXIT,
                   firmware_run() == 0 ? ADP_STOPPED_APPLICATION_EXIT : ADP_STOPPED_INTERNAL_ERROR);
  for (;;) {
  }
}

/* The start of the vector table: the initial stack pointer and the reset handler. */
struct vectors {
  uint32_t* stack_top;
  void (*reset)(void);
};
__attribute__((section(".vectors"), used)) static const struct vectors vectors = {__stack_top,
                                                                                  reset};
