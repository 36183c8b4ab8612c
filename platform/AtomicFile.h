#pragma once
// Replacing a file in one step: the new content goes to a temporary file in
// the destination folder, which is then renamed over the destination, so the
// previous file stays intact when anything fails on the way.

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace zorvik::platform {

// Writes Content to FileName through a temporary file in the same folder.
// An existing file keeps its permission bits; a write-protected file is not
// replaced (EACCES); a symbolic link is written through, so the file it
// points to gets the content and the link stays. On failure the destination
// is unchanged, no temporary file remains and ErrorCode (when given) holds
// errno. A save killed at any moment leaves no temporary file: the content
// is written to an anonymous file where the file system allows it, and the
// next save into the folder removes temporary files of ended processes.
bool WriteFileAtomically(const std::string& fileName, std::string_view content,
                         int* errorCode = nullptr);

// Replaces FileName (no link is followed) with what Write puts into the
// descriptor it is given, with the permission bits Mode, in the same way:
// an anonymous file where the file system allows it, else a named one that
// the next save into the folder removes when this process died before the
// rename. Write returns false (errno set) to give up; the destination then
// stays as it was and no temporary file remains.
bool ReplaceFileAtomically(const std::string& fileName, mode_t mode,
                           const std::function<bool(int fd)>& write, int* errorCode = nullptr);

// An existing regular file without write permission bits, or one this
// process may not write.
bool IsWriteProtected(const std::string& fileName);

// The message text of a failed atomic write of FileName: "The file is
// write-protected." for a protected file, otherwise the system's text for
// the error.
std::string AtomicWriteErrorText(const std::string& fileName, int errorCode);

// Writes all of Content to the descriptor, resuming after interruptions and
// short writes; false (errno set) on an error.
bool WriteFully(int fd, std::string_view content);

}  // namespace zorvik::platform
