#pragma once
// The copies a file workflow could not make, as its answer and its
// completion event report them.
#include <string>
#include <vector>

#include "app/json.h"

namespace loupewise {

// How many copies failed, the first error, and the first files with theirs.
struct CopyFailures {
  // Files listed at most: the count and the first error tell the rest.
  static constexpr std::size_t kListed = 100;

  struct File {
    std::string file_name;
    std::string error;
  };

  int count = 0;
  std::string first_error;  // "{file name}: {error}"; empty while none failed
  std::vector<File> files;

  // Counts one failure of `file_name` with `error`.
  void add(const std::string& file_name, const std::string& error);
};

// Adds "failed_count", "first_error" (null while none failed) and
// "failed_files" ([{file_name, error}], the first kListed) to an event
// payload.
void add_failures(Json& payload, const CopyFailures& failures);

}  // namespace loupewise
