#include "server/SqliteStorage.hpp"

#include <cstdio>
#include <sqlite3.h>

namespace zeroin::server {

void BackupSqliteDatabase(const std::string& sourcePath, const std::string& targetPath) {
    const auto temporary = targetPath + ".partial";
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    const auto fail = [&](const std::string& what) {
        const std::string message = what + ": " + (target ? sqlite3_errmsg(target) : "cannot open");
        sqlite3_close(source);
        sqlite3_close(target);
        std::remove(temporary.c_str());
        throw StorageError("backup failed, " + message);
    };
    std::remove(temporary.c_str());
    if (sqlite3_open_v2(sourcePath.c_str(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        fail("cannot open " + sourcePath);
    }
    if (sqlite3_open_v2(temporary.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        fail("cannot create " + temporary);
    }
    sqlite3_busy_timeout(source, 10000);
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    if (!backup) {
        fail("cannot start");
    }
    // All pages in one step: the copy is one consistent state of the source, whatever it commits meanwhile.
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            sqlite3_sleep(50);
        }
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        fail("copying");
    }
    sqlite3_close(source);
    sqlite3_close(target);
    source = nullptr;
    target = nullptr;
    if (std::rename(temporary.c_str(), targetPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw StorageError("backup failed, cannot rename " + temporary + " to " + targetPath);
    }
}

} // namespace zeroin::server
