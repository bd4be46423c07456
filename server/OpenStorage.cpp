/*
 * Picks the storage backend from the URL's scheme and throws StorageError for an unknown one.
 */
#include "server/PostgresStorage.hpp"
#include "server/SqliteStorage.hpp"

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
        return std::make_unique<SqliteStorage>(path);
    }
    if (url.starts_with("postgresql://") || url.starts_with("postgres://")) {
        return std::make_unique<PostgresStorage>(url);
    }
    throw StorageError("unknown database URL (use sqlite:PATH or postgresql://...): " + url);
}

} // namespace zeroin::server
