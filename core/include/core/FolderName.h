// Names from install entries that become folders below a folder of ours: checked before anything is created or deleted there.
#pragma once
#include <string_view>
#include <vector>

namespace core {

// The parts of a relative path, split at "\" and "/" (the system takes
// both as separators); empty parts are kept, so "\x", "x\" and "a\\b" show one.
std::vector<std::wstring_view> SplitFolderPath(std::wstring_view path);

// True when the part, joined below a folder, names a folder inside it:
// - not empty and not made of dots and blanks alone (".", "..", "..." and
//   " " come to nothing or a step up once the system drops trailing dots
//   and blanks);
// - no colon (a drive or a stream);
// - none of the characters no file name may hold (control characters,
//   wildcards, quote, angle brackets, pipe), which a search would read as a pattern;
// - not a device name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM1-9, LPT1-9
//   and the superscript COM¹²³, LPT¹²³; also with an extension or trailing
//   dots and blanks, in any case).
// A trailing dot or blank is fine: the system drops it, and the folder stays where it is.
bool IsPlainFolderName(std::wstring_view part);

}  // namespace core
