#ifndef _A
#define _A 1
"unterminated
/* unterminated comment
