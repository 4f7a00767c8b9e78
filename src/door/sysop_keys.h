// The sysop's keys, handed every local key by GetInput with LastCharCode
// set.
#pragma once

namespace rb {

struct Session;

void SysopKeys(Session& s);

}  // namespace rb
