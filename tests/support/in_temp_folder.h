// Runs a test inside a fresh temporary folder: made and entered on
// construction, left and removed with its files on destruction. The door
// works on relative names in its game folder, so most file tests want one.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace rb {

class InTempFolder {
 public:
  InTempFolder() {
    char buf[] = "/tmp/ratbon-test.XXXXXX";
    if (mkdtemp(buf) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = buf;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~InTempFolder() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  InTempFolder(const InTempFolder&) = delete;
  InTempFolder& operator=(const InTempFolder&) = delete;

  const std::string& path() const { return dir_; }

  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream f(name, std::ios::binary);
    f << bytes;
  }
  static std::string Read(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

 private:
  std::string dir_;
  std::filesystem::path old_;
};

}  // namespace rb
