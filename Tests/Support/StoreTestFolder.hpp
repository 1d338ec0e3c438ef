// A fresh private folder per test under the system's temporary folder, removed afterwards, so no
// store test ever touches the real home folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace orlix::test {

class StoreTestFolder {
public:
    StoreTestFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orlix-stores-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        path = made != nullptr ? std::string(made) : std::string();
    }
    ~StoreTestFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    StoreTestFolder(const StoreTestFolder&) = delete;
    StoreTestFolder& operator=(const StoreTestFolder&) = delete;

    std::string file(const std::string& name) const { return path + "/" + name; }

    static void write(const std::string& file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool exists(const std::string& file) {
        struct stat st{};
        return ::lstat(file.c_str(), &st) == 0;
    }
    static unsigned mode(const std::string& file) {
        struct stat st{};
        if (::stat(file.c_str(), &st) != 0) return 0;
        return st.st_mode & 07777;
    }

    std::string path;
};

} // namespace orlix::test
