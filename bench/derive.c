/* The program that bench/device builds for each target, twice: with BENCH_DERIVE its
 * bench_derive derives the table of a level it cannot know in advance with tabmix_derive,
 * without it does all the rest, so that the difference between the two is what deriving
 * costs in flash. On a Cortex-M it starts from its own vector table and ends through
 * semihosting, so that qemu runs it; on AVR avr-libc starts it; elsewhere it has a _start
 * of its own, or, on the build machine, main. */
#include <stdint.h>

#ifdef __AVR__
/* The presets in flash, as docs/firmware.md shows, unless BENCH_RAM asks for the default. */
#ifndef BENCH_RAM
#include <avr/pgmspace.h>
#define TABMIX_FLASH PROGMEM
#define TABMIX_FLASH_READ(address) pgm_read_word(address)
#endif
#endif
#include <tabmix.h>

volatile int32_t bench_level = 7;
volatile uint16_t bench_sink;
uint16_t bench_table[TABMIX_LENGTH];

__attribute__((noinline)) void bench_derive(void);
__attribute__((noinline)) void bench_derive(void) {
#ifdef BENCH_DERIVE
  tabmix_derive(bench_level, bench_table);
#else
  /* What the call costs besides: the level read, an entry written. */
  bench_table[0] = (uint16_t)bench_level;
#endif
  bench_sink = bench_table[TABMIX_LENGTH - 1];
}

#if defined(__arm__)
static void semihosting_exit(void) {
  register uintptr_t r0 __asm__("r0") = 0x18;     /* SYS_EXIT */
  register uintptr_t r1 __asm__("r1") = 0x20026u; /* ADP_Stopped_ApplicationExit */
  __asm__ volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
}

/* Symbols of tests/consumer/firmware/mps2-an385.ld. */
extern uint32_t __data_load[], __data_start[], __data_end[], __stack_top[];
void reset(void);
void reset(void) {
  const uint32_t* from = __data_load;
  uint32_t* to = __data_start;
  while (to < __data_end) *to++ = *from++;
  bench_derive();
  semihosting_exit();
  for (;;) {
  }
}

struct vectors {
  uint32_t* stack_top;
  void (*reset)(void);
};
__attribute__((section(".vectors"), used)) static const struct vectors vectors = {__stack_top,
                                                                                  reset};
#elif defined(__riscv)
void _start(void);
void _start(void) {
  bench_derive();
  for (;;) {
  }
}
#else
int main(void) {
  bench_derive();
  return 0;
}
#endif
