/* tabmix.h as a C header is included from C++, inside extern "C", in a file that has names
 * of its own at file scope: those of the header's parameters and locals among them. */
extern int level, out, presets, level16, value;

#ifdef __cplusplus
extern "C" {
#endif
#include <tabmix.h>
#ifdef __cplusplus
}
#endif

#include "use.c"
