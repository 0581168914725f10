/*
 * Includes that lead back into each other, then differently shaped declarations.
 */
#include <inner.h>
#include "top.h"
#include_next <top.h>
/* frob */ int frob (void); // x
#define SYS_frob __NR_frob
extern double sin (double);
