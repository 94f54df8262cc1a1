// Whether an open file is a complete ELF shared object of this machine, checked before the
// loader maps it: the loader maps a file cut short as if it were whole, and the first touch of
// a missing page ends the program with SIGBUS.
#pragma once

// Reads the file's ELF header, program headers and section header table through `fd` (a
// regular file; its offset is left alone) and checks that the header names a shared object of
// this machine's class, byte order and architecture, and that every program header's file range
// and the section header table lie inside the file.
bool IsCompleteSharedObject(int fd);
