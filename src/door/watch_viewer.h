// The attached watcher: the node's picture on this terminal, this
// terminal's keys to the node.
#pragma once
#include <string>

#include "platform/watch_socket.h"

namespace rb {

// Runs the watch on the terminal of standard input and output over the
// accepted connection `fd` (owned; `in` may already hold frames). The
// terminal is left as it was found on every way out. Returns the exit
// code, with the closing line written.
int ViewNode(int fd, watch::FrameReader& in, const std::string& nodeName);

// The words a sysop reads on row 25 after pressing F5 at a watch.
extern const char kNoShellFromWatch[];

}  // namespace rb
