/*
 * Hands free glibc heap memory back, with no padding kept on top.
 */
#include "platform/WorkingSet.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace WorkingSet {

void trim() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace WorkingSet
