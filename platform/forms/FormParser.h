// The form description parser: the classic text form (`object Form1: TForm1` ... `end`) read
// into a tree. Every fault is an EReadError naming its line.
#pragma once

#include "platform/forms/FormTree.h"

#include <string_view>

// Parses one description (UTF-8; strings come out in code page 950). Throws only EReadError.
TFormObject ParseForm(std::string_view text);
