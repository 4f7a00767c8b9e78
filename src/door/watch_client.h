// `ratbon --watch`: the sysop's console for a node that runs headless, from
// any terminal on the machine, run in the game folder.
//
//   ratbon --watch            lists the running nodes
//   ratbon --watch N          attaches to node N
//   ratbon --watch --pid P    attaches to the run with process id P (when
//                             two runs share a node number)
//
// Attached, the terminal shows the node's local screen with the status line
// and the terminal's keys are the sysop's keys; Ctrl-] detaches. The
// watcher reads and writes nothing in the game folder but the watch
// folder's sockets (one left by a killed node is removed).
#pragma once

namespace rb {

// `args` are the words after "--watch". Returns the exit code: 0 for a
// listing, a detach or a node that ended; 1 when it cannot attach; 2 for
// words it does not know.
int RunWatchCommand(int argc, char** args);

}  // namespace rb
