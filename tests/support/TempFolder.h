#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

// A new, empty folder under the system's temporary folder, removed with all it holds when the
// object goes; folders a test made read-only are removed too. Its name carries the running
// test's name and a unique part, so parallel tests and repeated runs never share one. Declare
// it before whatever writes into it (a runtime, a save store), so those finish first.
class TempFolder {
public:
    // `label` names the folder when given; otherwise the running test does.
    explicit TempFolder(const std::string& label = "") {
        std::string name = "cashfall-";
        if (!label.empty()) name.append(label);
        else if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info())
            name.append(test->test_suite_name()).append(".").append(test->name());
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.') c = '_';
        std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::system_error(errno, std::generic_category(), "cannot create a folder like " + pattern);
        _path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::permissions(_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        for (auto it = std::filesystem::recursive_directory_iterator(_path, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec)) std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                                                   std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return _path / p; }

private:
    std::filesystem::path _path;
};

}  // namespace testsupport
