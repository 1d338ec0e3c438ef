// The received document on disk: its name (the start-up recovery reads the
// printer number back from it) and its exclusive, private creation, so a
// planted file or link in the incoming folder is never followed or replaced.
#pragma once

#include <cstdint>
#include <string>

namespace orlix::StoredDocument {

// "p" + printer + "-" + milliseconds since 1970 + "-" + tag + ".pdf".
std::string name(std::int64_t printer, std::int64_t milliseconds, const std::string& tag);

// The first 8 hexadecimal digits of a new random UUID, upper case.
std::string randomTag();

// A new file for writing, mode 0600; -1 when the name exists in any form
// (file, folder, link) or cannot be created.
int create(const std::string& path);

} // namespace orlix::StoredDocument
