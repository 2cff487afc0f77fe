#include "platform/gnome/restore_token_file.h"

#include "platform/posix/posix_file.h"
#include "platform/posix/temporary_name.h"

namespace kestrelon {

std::optional<std::string> RestoreTokenFile::read() const {
    auto content = read_regular_file(path_, FollowLinks::No);
    if (!content || content->empty())
        return std::nullopt;
    return std::move(*content);
}

Status RestoreTokenFile::write(std::string_view token) const {
    std::error_code ignored;
    std::filesystem::create_directories(path_.parent_path(), ignored);
    auto replaced = replace_atomically(
        path_, path_.parent_path(), token,
        ReplaceOptions{
            .temporary_name =
                [this](int) { return "." + path_.filename().string() + random_temporary_name(); },
            .mode = 0600});
    if (!replaced)
        return fail("Could not store the remote-desktop restore token in " + path_.string() + ": " +
                    replaced.error().message);
    return {};
}

} // namespace kestrelon
