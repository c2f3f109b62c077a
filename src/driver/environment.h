// Variables of the program's environment block.
#pragma once

#include "common/shortstr.h"

// The value of the variable `name` (upper-cased, letters a to z only), at most
// 255 characters; empty when the variable is absent. *length is the value's
// whole length, which may be more.
ShortStr EnvironmentValue(const ShortStr* name, uint32_t* length);
