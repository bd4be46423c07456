#include "server/PostgresStorage.hpp"
#include "server/SqliteStorage.hpp"

#include <filesystem>

namespace zeroin::server {

std::unique_ptr<Storage> OpenStorage(const std::string& url) {
    if (url.starts_with("sqlite:")) {
        auto path = url.substr(7);
        if (path.starts_with("//")) {
            path = path.substr(2);
        }
        if (path.empty()) {
            throw StorageError("the SQLite database URL names no file: " + url);
        }
        // SQLite only says it cannot open the file; a missing folder is the usual cause on a new install.
        const auto folder = std::filesystem::absolute(path).parent_path();
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) {
            throw StorageError("cannot open SQLite database " + path + ": the folder " + folder.string() +
                               " does not exist; create it (mkdir -p " + folder.string() +
                               ") and let the server's user write to it");
        }
        return std::make_unique<SqliteStorage>(path);
    }
    if (url.starts_with("postgresql://") || url.starts_with("postgres://")) {
        return std::make_unique<PostgresStorage>(url);
    }
    throw StorageError("unknown database URL (use sqlite:PATH or postgresql://...): " + url);
}

} // namespace zeroin::server
