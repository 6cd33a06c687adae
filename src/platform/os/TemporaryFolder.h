#pragma once

#include <string>
#include <string_view>

namespace os {

// A fresh, empty folder of this process's own in the system's temporary folder, removed with
// everything in it when the object goes. Its name is the prefix and an unpredictable tail, and
// it is made atomically (a folder of that name that already exists is never taken over), only
// for the user (0700 where modes exist). A folder that cannot be made throws
// std::filesystem::filesystem_error: a test or tool never goes on with an empty path.
class TemporaryFolder {
public:
    explicit TemporaryFolder(std::string_view prefix = "tavenor");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // The folder, UTF-8, without a trailing separator.
    const std::string& Path() const { return path_; }
    // A name inside it ("a/b" for a deeper one), joined with "/".
    std::string operator/(std::string_view name) const;

private:
    std::string path_;
};

} // namespace os
