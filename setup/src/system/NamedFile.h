// Files an administrator names on the command line (the log, the listing),
// opened by an elevated program without being led anywhere else.
#pragma once
#include <string>

#include "win/Handle.h"

// How a named file is opened: appended to (kept, created when missing),
// made new (it must not exist yet), or only when it exists (to look at it).
enum class TNamedFileMode { Append, CreateNew, Existing };

struct TNamedFile {
    win::FileHandle handle;  // open on success
    std::wstring path;       // the name made absolute
    std::wstring refusal;    // why the name was refused; empty when it was not
    unsigned long error = 0; // the system's code when it could not be opened
};

// Opens the file the path names only when it is a plain file on a disk at
// exactly that place: a device, pipe or mail-slot name is refused before
// anything opens it; the file is opened without following a link in its
// last part, and refused when it is a link, has more than one name (a hard
// link), or its final path differs from the named one (a link or junction
// in a folder of the path). A file this call made and then refused is
// deleted again. `access` is added to what the checks need; a new file's
// handle has the right to delete it only when `access` asks for it.
TNamedFile OpenNamedFile(const std::wstring& path, TNamedFileMode mode, unsigned long access);

// Writes the bytes to the file the path names through a new file beside it
// that is renamed into place, so nothing is ever written through a link that
// stands there; the same refusals as OpenNamedFile (for the named file when
// it exists, and for the new file). False with `refusal` or `error` set.
bool ReplaceNamedFile(const std::wstring& path, const std::string& bytes, std::wstring& refusal, unsigned long& error);
