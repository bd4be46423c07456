/*
 * Loads, saves and removes the one session file, stored as JSON. Load gives nothing for an
 * unreadable file, a missing token or an ended session, so the caller has one case to handle. Save
 * fills a temporary file beside the real one and renames it into place.
 */
#include "platform/network/SessionStore.hpp"

#include "platform/data/Json.hpp"
#include "platform/os/FileSystem.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace zeroin::platform {

namespace {

// A session is a token and two short members.
constexpr std::size_t MaxSessionFileBytes = std::size_t{64} * 1024U;

// write may take only part of the text: if 60 of 100 bytes go through, the next call starts at
// offset 60 with 40 left. A return of 0 counts as failure, so the loop cannot spin without
// progress.
bool WriteAll(int descriptor, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(descriptor, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::optional<ServiceSession> SessionStore::Load(std::int64_t nowUnixSeconds) const {
    // Read as the save files are: a pipe or a link under the name must not hang or flood the start.
    std::optional<std::string> text;
    Json json;
    try {
        text = FileSystem::ReadRegularFile(file, MaxSessionFileBytes);
        // A missing file becomes a null Json, which the object check below turns down.
        json = text ? ParseJson(*text) : Json();
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    if (!json.is_object() || !json.contains("authToken") || !json["authToken"].is_string()) {
        return std::nullopt;
    }
    ServiceSession session;
    session.authToken = json["authToken"].get<std::string>();
    if (json.contains("expiresAt") && json["expiresAt"].is_number_integer()) {
        session.expiresAt = json["expiresAt"].get<std::int64_t>();
    }
    if (json.contains("playerId") && json["playerId"].is_string()) {
        session.playerId = json["playerId"].get<std::string>();
    }
    // The end second itself is already too late: with expiresAt 1000, a call at 999 restores the
    // session and one at 1000 does not.
    if (session.authToken.empty() || (session.expiresAt != 0 && session.expiresAt <= nowUnixSeconds)) {
        return std::nullopt;
    }
    return session;
}

bool SessionStore::Save(const ServiceSession& session) const {
    const Json json = {
        {"authToken", session.authToken}, {"expiresAt", session.expiresAt}, {"playerId", session.playerId}};
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    const std::filesystem::path temporary = file.string() + ".tmp";
    // O_EXCL fails when the name exists, so a leftover from an interrupted save must go first.
    std::filesystem::remove(temporary, ignored);
    // O_EXCL with mode 0600: the token is never in a file that someone else could have opened first.
    const int descriptor =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (descriptor < 0) {
        return false;
    }
    // The umask can take bits away from the mode given to open, so fchmod sets 0600 exactly. fsync
    // comes before the rename so that the real name does not end up on data the device lacks.
    const bool written = ::fchmod(descriptor, S_IRUSR | S_IWUSR) == 0 && WriteAll(descriptor, json.dump()) &&
                         ::fsync(descriptor) == 0;
    const bool closed = ::close(descriptor) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), file.c_str()) != 0) {
        std::filesystem::remove(temporary, ignored);
        return false;
    }
    return true;
}

void SessionStore::Clear() const {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

} // namespace zeroin::platform
