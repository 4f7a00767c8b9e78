// The two file tests and the version query a DOS program asks of DOS,
// answered from the Linux file system through the DOS-name layer.
#pragma once
#include <cstdint>
#include <string>

namespace rb {

// -1 when the file opens for reading, else 0; never fails.
int16_t FileExists(const std::string& name);
// -1 when nothing (file or folder) has the name, else 0; never fails.
int16_t FileMissing(const std::string& name);

void DosVersion(int16_t& major, int16_t& minor);

}  // namespace rb
