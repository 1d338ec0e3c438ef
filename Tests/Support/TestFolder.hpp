// A fresh private folder under the system's temporary folder for one test (or one test program),
// removed with everything in it when it goes. Made by mkdtemp, so two tests or two runs at the same
// time never share one, and no test ever writes into a real home folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace orlix::test {

class TestFolder {
public:
    // The folder's name begins with `prefix` and ends with six random characters.
    explicit TestFolder(const std::string& prefix = "orlix-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder like " + pattern);
        path_ = pattern;
    }
    ~TestFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

} // namespace orlix::test
