// Whether a document lies in a folder of the spool: by its path written plainly and by where it
// really is, so neither ".." parts nor a link (the file's own or a folder's) lead out of it unseen.
#pragma once

#include <string>

namespace orlix::SpoolFolder {

// True when `file` is an absolute path below `folder`, and, when the file exists, when its real
// place is below the folder's real place too. A missing file below the folder counts as in it.
bool holds(const std::string& folder, const std::string& file);

} // namespace orlix::SpoolFolder
