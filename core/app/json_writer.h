#pragma once
// Writing JSON text straight into a string, for answers too long to build as
// a tree first (a window of ten thousand assets). The text is the same value
// json_text gives for the same data.
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace loupewise {

// Appends `text` as a quoted JSON string: quote, backslash and control
// characters escaped, other characters as they are, and each invalid UTF-8
// byte sequence replaced by U+FFFD as json_text does.
void append_json_string(std::string& out, std::string_view text);

// Appends a number as JSON text; a whole double keeps its ".0" so it reads
// back as a floating-point value, as json_text writes it.
void append_json_number(std::string& out, double value);
void append_json_number(std::string& out, long long value);

// Writes one JSON object into `out`, field by field, in the order given:
//   JsonObjectText(out).field("id", id).field("width", width).close();
// Keys are the code's own names and are written as they are; a string,
// number or optional (null when empty) becomes its JSON value.
class JsonObjectText {
 public:
  explicit JsonObjectText(std::string& out) : out_(out) { out_ += '{'; }

  template <typename Value>
  JsonObjectText& field(std::string_view key, const Value& value) {
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    out_ += key;
    out_ += "\":";
    append_value(value);
    return *this;
  }

  void close() { out_ += '}'; }

 private:
  void append_value(std::string_view text) { append_json_string(out_, text); }
  void append_value(const std::string& text) { append_json_string(out_, text); }
  void append_value(double number) { append_json_number(out_, number); }
  template <typename Integer>
    requires std::is_integral_v<Integer>
  void append_value(Integer number) {
    append_json_number(out_, static_cast<long long>(number));
  }
  template <typename Value>
  void append_value(const std::optional<Value>& value) {
    if (value) append_value(*value);
    else out_ += "null";
  }

  std::string& out_;
  bool first_ = true;
};

}  // namespace loupewise
