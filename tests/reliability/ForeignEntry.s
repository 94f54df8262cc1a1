# The one function of the foreign libraries the fault tests make: 32-bit x86 code that returns.
    .text
    .globl _start
_start:
    ret
