// A fresh private folder per test (a TestFolder), with the file helpers the store tests share.
#pragma once

#include "Tests/Support/TestFolder.hpp"

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace orlix::test {

// Ties a test's files to one folder that is removed with this object, so a path from file() is
// good only while the object lives. write() replaces the whole file.
class StoreTestFolder {
public:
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
        struct stat st {};
        // lstat does not follow links, so a dangling symlink counts as existing.
        return ::lstat(file.c_str(), &st) == 0;
    }
    static unsigned mode(const std::string& file) {
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0) return 0;
        return st.st_mode & 07777;
    }

private:
    // Must stay above path, which is initialised from it: members are built in the order they are
    // declared.
    TestFolder folder_{"orlix-stores"};

public:
    std::string path = folder_.path().string();
};

} // namespace orlix::test
