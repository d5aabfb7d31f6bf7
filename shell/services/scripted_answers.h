#pragma once
// Files of queued answers that end-to-end tests hand to the app instead of a
// person clicking in a dialog: one answer a line, the oldest first. Lines may
// be appended while the app runs.
#include <QByteArray>
#include <QString>

#include <optional>

namespace loupewise::shell {

// Takes the first line of `answers_file` (without its line end) and writes
// the rest back. None when the file is missing or empty.
std::optional<QByteArray> take_scripted_line(const QString& answers_file);

// Appends `line` and a newline to `file`, creating it when missing. Used to
// record what the app would have shown or opened.
void append_scripted_record(const QString& file, const QByteArray& line);

}  // namespace loupewise::shell
