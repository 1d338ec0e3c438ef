// Reads a zip archive back for the tests: every entry's name and bytes, or none when it is no archive.
#pragma once

#include <map>
#include <optional>
#include <string>

#include <zip.h>

namespace orlix::test {

inline std::optional<std::map<std::string, std::string>> readZip(const std::string& path) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) return std::nullopt;
    std::map<std::string, std::string> entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        std::string bytes(st.size, '\0');
        const zip_int64_t got = file ? zip_fread(file, bytes.data(), st.size) : -1;
        if (file) zip_fclose(file);
        if (got != static_cast<zip_int64_t>(st.size)) {
            zip_discard(archive);
            return std::nullopt;
        }
        entries[st.name] = bytes;
    }
    zip_discard(archive);
    return entries;
}

} // namespace orlix::test
