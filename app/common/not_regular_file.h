// The error of a name that is there but is no regular file: a FIFO, a
// device or a socket, which the programs never read or write, as opening
// one may wait for ever.
#pragma once

#include <system_error>

namespace kalvetta {

// The error, whose message is "not a regular file".
std::error_code not_regular_file_error();

}  // namespace kalvetta
