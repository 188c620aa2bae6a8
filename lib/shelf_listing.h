// The table listing: every member of a library by name, six to a line.
//
//   **DIR**     crt0        printf      strlen      **DIR**     malloc
//   free
#pragma once

#include "lib/shelf_context.h"

namespace lib::shelf {

// Lists the members of the library open in `in`, walking them from offset 0.
void list_members(context& cx, objfmt::stream& in);

} // namespace lib::shelf
