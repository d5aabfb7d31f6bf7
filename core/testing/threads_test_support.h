#pragma once
// The threads of the test process, for tests that check that a component
// ends every thread it started.
#include <string>
#include <vector>

namespace loupewise::testing {

// The names of this process's threads as the system shows them (at most 15
// characters each), one per thread, the calling thread included.
std::vector<std::string> thread_names();

}  // namespace loupewise::testing
