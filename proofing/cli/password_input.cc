#include "cli/password_input.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace loupewise::proofing {
namespace {

std::optional<std::string> read_line() {
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

std::optional<std::string> ask_hidden(const char* prompt) {
  std::fputs(prompt, stderr);
  std::fflush(stderr);
  termios old_mode{};
  tcgetattr(STDIN_FILENO, &old_mode);
  termios quiet = old_mode;
  quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  auto line = read_line();
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &old_mode);
  std::fputc('\n', stderr);
  return line;
}

}  // namespace

std::optional<std::string> read_new_password() {
  if (!isatty(STDIN_FILENO)) return read_line();
  auto first = ask_hidden("Password: ");
  if (!first) return std::nullopt;
  auto second = ask_hidden("Password again: ");
  if (!second || *second != *first) {
    std::fputs("The passwords differ.\n", stderr);
    return std::nullopt;
  }
  return first;
}

}  // namespace loupewise::proofing
