/*
 * Turns log calls into UTC text lines and hands each one to a C stream and to a callback. The
 * level functions all pass through write, which finds or creates the spdlog logger named after the
 * target. Loggers created here share a single LineSink, so init and set_forwarder also change
 * where loggers made earlier send their lines. The sink's mutex guards the stream and the
 * forwarder, and the sink stays alive for as long as a logger holds it.
 */
#include "app/logging.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <mutex>

namespace loupewise::log {
namespace {

// Writes the level in capitals: INFO, WARN, ERROR.
class LevelFlag : public spdlog::custom_flag_formatter {
 public:
  // Levels without a case of their own, such as critical, come out as ERROR.
  void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
    std::string_view text;
    switch (msg.level) {
      case spdlog::level::trace: text = "TRACE"; break;
      case spdlog::level::debug: text = "DEBUG"; break;
      case spdlog::level::info: text = "INFO"; break;
      case spdlog::level::warn: text = "WARN"; break;
      case spdlog::level::err: text = "ERROR"; break;
      default: text = "ERROR"; break;
    }
    dest.append(text.data(), text.data() + text.size());
  }
  // spdlog clones a custom flag when it compiles a pattern and when it copies a formatter, so this
  // must return a fresh LevelFlag.
  std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<LevelFlag>(); }
};

// One sink for the whole process: formats each line once, writes it to the
// chosen stream and hands it to the forwarder.
class LineSink : public spdlog::sinks::base_sink<std::mutex> {
 public:
  // Takes the same mutex that base_sink holds around sink_it_, so no line is written with the new
  // stream and the old forwarder.
  void configure(std::FILE* stream, Forwarder forwarder) {
    std::lock_guard lock(mutex_);
    stream_ = stream;
    forwarder_ = std::move(forwarder);
  }
  void set_forwarder(Forwarder forwarder) {
    std::lock_guard lock(mutex_);
    forwarder_ = std::move(forwarder);
  }

 protected:
  // Runs with base_sink's mutex held. That mutex isn't recursive, so a forwarder must not log or
  // replace the forwarder from inside its call.
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t buf;
    formatter_->format(msg, buf);
    std::string_view line(buf.data(), buf.size());
    // The formatter ends the line with a newline; it is cut off for the forwarder and put back by
    // fputc for the stream.
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (stream_) {
      std::fwrite(line.data(), 1, line.size(), stream_);
      std::fputc('\n', stream_);
      std::fflush(stream_);
    }
    // The view points into buf, so a forwarder that keeps the line must copy it. It's called even
    // when the stream is null.
    if (forwarder_) forwarder_(line);
  }
  void flush_() override {
    if (stream_) std::fflush(stream_);
  }

 private:
  std::FILE* stream_ = stdout;
  Forwarder forwarder_;
};

std::shared_ptr<LineSink> make_sink() {
  auto sink = std::make_shared<LineSink>();
  auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc);
  // The flag must be added before set_pattern, which compiles the pattern and looks up custom
  // flags then. A warning "careful" for target db ends in "[db][WARN] careful".
  formatter->add_flag<LevelFlag>('*').set_pattern("[%Y-%m-%d][%H:%M:%S][%n][%*] %v");
  sink->set_formatter(std::move(formatter));
  return sink;
}

std::shared_ptr<LineSink> shared_sink() {
  // Built on first use; the language runs this initialiser once even if several threads arrive
  // together.
  static std::shared_ptr<LineSink> instance = make_sink();
  return instance;
}

std::shared_ptr<spdlog::logger> logger_for(std::string_view target) {
  std::string name(target);
  if (auto existing = spdlog::get(name)) return existing;
  auto logger = std::make_shared<spdlog::logger>(name, shared_sink());
  // Drops debug calls inside the logger, before any formatting or sink work.
  logger->set_level(spdlog::level::info);
  try {
    spdlog::register_logger(logger);
  } catch (const spdlog::spdlog_ex&) {
    // Another thread registered the same target first.
    if (auto existing = spdlog::get(name)) return existing;
  }
  // Also reached after a failed registration if the rival logger has gone again; this one still
  // works, just unregistered.
  return logger;
}

void write(std::string_view target, spdlog::level::level_enum level, std::string_view message) {
  // The message is an argument and not the format string, so braces in it are printed as they are.
  logger_for(target)->log(level, "{}", message);
}

}  // namespace

void init(std::FILE* stream, Forwarder forwarder) { shared_sink()->configure(stream, std::move(forwarder)); }

void set_forwarder(Forwarder forwarder) { shared_sink()->set_forwarder(std::move(forwarder)); }

void info(std::string_view target, std::string_view message) { write(target, spdlog::level::info, message); }
void warn(std::string_view target, std::string_view message) { write(target, spdlog::level::warn, message); }
void error(std::string_view target, std::string_view message) { write(target, spdlog::level::err, message); }
void debug(std::string_view target, std::string_view message) { write(target, spdlog::level::debug, message); }

}  // namespace loupewise::log
