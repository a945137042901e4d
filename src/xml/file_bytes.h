// Reading an open file whole without trusting the size it reports.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace tint {

// The bytes from the current position to the end, read in chunks: a directory
// opened as a file reports the largest offset there is as its size, so only a
// regular file's size is trusted, and only to reserve room for what is read.
// On a read error, what was read so far.
std::string readRemainingBytes(std::FILE* file);

// The whole file at `path`; none when it cannot be opened, with the errno
// value in `openError`. A read error counts as nothing read.
std::optional<std::string> readFileBytes(const std::string& path, int& openError);

}  // namespace tint
