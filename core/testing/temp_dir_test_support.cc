#include "testing/temp_dir_test_support.h"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace loupewise::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "loupewise-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace loupewise::testing
