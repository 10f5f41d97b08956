// The installer's step log: one line a step with its local time, appended
// to a plain-text file (UTF-8) that an administrator or a support engineer
// reads. One log for the whole process; every thread may write to it.
#pragma once
#include <string>

namespace steplog {

// From now on lines are appended to `path` (created when missing); empty:
// nothing is written. False when the file cannot be opened for appending
// (nothing is written then either); `refusal` then says why a name was
// refused (a device or pipe, a link, a hard link, a path leading elsewhere),
// or is empty when the system's error (the thread's last error) was the cause.
bool Open(const std::wstring& path, std::wstring* refusal = nullptr);
[[nodiscard]] std::wstring Path();

// Appends one line; line breaks inside `text` become " / ", so that each
// step stays on its line. A failed write is not reported: the log never
// stops an install.
void Write(const std::wstring& text);

}  // namespace steplog
