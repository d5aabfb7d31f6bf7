#pragma once
// A child program for tests: started from an argument list (no shell), with
// its standard input and output connected to pipes.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace loupewise::testing {

class ChildProcess {
 public:
  // Starts argv[0] (searched in PATH) with `argv`; standard error is kept.
  explicit ChildProcess(const std::vector<std::string>& argv);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  bool started() const { return pid_ > 0; }
  void write_line(const std::string& line);
  // The next line of output, or nothing when the output ends or the time
  // runs out.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);
  // Everything the program still writes until its output ends.
  std::string read_rest(std::chrono::milliseconds timeout);
  void close_input();
  // Closes the input, drains the output and returns the exit status.
  int wait();
  // Ends the program at once with SIGKILL, as a crash or a power cut would,
  // and reaps it.
  void kill();

 private:
  int pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string pending_;
};

// Runs a program to its end and returns its standard output, or nothing
// when it cannot be started or exits with a failure.
std::optional<std::string> run_and_capture(const std::vector<std::string>& argv);

}  // namespace loupewise::testing
