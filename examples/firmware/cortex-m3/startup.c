/* Start-up and output for qemu's mps2-an385 board: the vector table, the reset handler that
 * copies .data, clears .bss and runs main, and semihosting calls, which qemu answers when
 * run with -semihosting-config: a text to its console, and the end of the run, which ends
 * qemu with status 0 when main returned 0, 1 otherwise. */
#include <stdint.h>

#include "output.h"

enum { SYS_WRITE0 = 0x04, SYS_EXIT = 0x18 };
/* The reasons for SYS_EXIT: the application ended, or an internal error. */
enum { ADP_STOPPED_APPLICATION_EXIT = 0x20026, ADP_STOPPED_INTERNAL_ERROR = 0x20024 };

static void semihosting_call(uintptr_t operation, uintptr_t argument) {
  register uintptr_t r0 __asm__("r0") = operation;
  register uintptr_t r1 __asm__("r1") = argument;
  __asm__ volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
}

void output_write(const char* text) { semihosting_call(SYS_WRITE0, (uintptr_t)text); }

/* Symbols of the linker script, mps2-an385.ld. */
extern uint32_t __data_load[], __data_start[], __data_end[], __bss_start[], __bss_end[];
extern uint32_t __stack_top[];

int main(void);
void reset(void);

void reset(void) {
  const uint32_t* from = __data_load;
  uint32_t* to;
  for (to = __data_start; to < __data_end;) *to++ = *from++;
  for (to = __bss_start; to < __bss_end;) *to++ = 0;
  semihosting_call(SYS_EXIT,
                   main() == 0 ? ADP_STOPPED_APPLICATION_EXIT : ADP_STOPPED_INTERNAL_ERROR);
  for (;;) {
  }
}

/* The start of the vector table, at address 0: the initial stack pointer and the reset
 * handler. */
struct vectors {
  uint32_t* stack_top;
  void (*reset)(void);
};
__attribute__((section(".vectors"), used)) static const struct vectors vectors = {__stack_top,
                                                                                  reset};
