/*
 * Makes a uniquely named folder under the system's temporary folder and deletes it with the
 * object. The constructor draws random names until one can be created, narrows its permissions and
 * only then stores the path, which the destructor and the join operator rely on.
 */
#include "platform/os/TemporaryFolder.h"

#include "platform/os/Utf8Path.h"

#include <filesystem>
#include <random>
#include <system_error>

namespace os {

namespace fs = std::filesystem;

namespace {

std::string RandomTail()
{
    static constexpr std::string_view digits = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device source;
    // Both bounds are inclusive, so the last index is 35 for the 36 characters.
    std::uniform_int_distribution<std::size_t> pick(0, digits.size() - 1);
    std::string tail(12, '0');
    for (char& c : tail)
        c = digits[pick(source)];
    return tail;
}

} // namespace

TemporaryFolder::TemporaryFolder(std::string_view prefix)
{
    const fs::path parent = fs::temp_directory_path();
    std::error_code error;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = parent / PathFromUtf8(std::string(prefix) + "-" + RandomTail());
        // create_directory says false, with no error, when the name exists already.
        if (fs::create_directory(candidate, error)) {
            fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, error);
            if (error) {
                // A constructor that throws never gets its destructor run, so the folder is
                // removed here; the separate code keeps the permission error for the exception.
                std::error_code ignored;
                fs::remove(candidate, ignored);
                throw fs::filesystem_error("cannot make a temporary folder private", candidate, error);
            }
            path_ = Utf8FromPath(candidate);
            return;
        }
        if (error)
            throw fs::filesystem_error("cannot make a temporary folder", candidate, error);
    }
    throw fs::filesystem_error("cannot find a free temporary folder name", parent,
                               std::make_error_code(std::errc::file_exists));
}

TemporaryFolder::~TemporaryFolder()
{
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(PathFromUtf8(path_), ignored);
}

std::string TemporaryFolder::operator/(std::string_view name) const
{
    return path_ + "/" + std::string(name);
}

} // namespace os
