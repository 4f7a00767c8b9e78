#include "door/sysop_keys.h"

#include "door/state.h"

namespace rb {

// Placeholder until the sysop console lands: local keys act on nothing.
void SysopKeys(Session&) {}

}  // namespace rb
