#pragma once
// Replacing a file in one step: the new content goes to a temporary file in
// the destination folder, which is then renamed over the destination, so the
// previous file stays intact when anything fails on the way.

#include <string>
#include <string_view>

namespace zorvik::platform {

// Writes Content to FileName through a temporary file in the same folder.
// An existing file keeps its permission bits. On failure the destination is
// unchanged, no temporary file remains and ErrorCode (when given) holds errno.
bool WriteFileAtomically(const std::string& fileName, std::string_view content,
                         int* errorCode = nullptr);

// Writes all of Content to the descriptor, resuming after interruptions and
// short writes; false (errno set) on an error.
bool WriteFully(int fd, std::string_view content);

}  // namespace zorvik::platform
