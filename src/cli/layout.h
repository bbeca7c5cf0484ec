// quorvel-cli: reading a raw dump in any byte layout (--layout).
#pragma once

#include "files/picture.h"

#include <string>

namespace quorvel::cli {

// The picture of the file at `path` read as `layout`: FORMAT:WxH[+OFFSET][/STRIDE],
// or "guess" for the finder's best candidate. Throws UsageError for a layout
// that does not parse, Error (naming the file) for one the file cannot hold.
Picture readLayoutPicture(const std::string& path, const std::string& layout);

} // namespace quorvel::cli
