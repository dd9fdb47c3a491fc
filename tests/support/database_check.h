// What SQLite's own check says of one of the machine's databases: "ok" when it is whole, as a
// writer killed halfway must leave it. For the tests that link SQLite (the platform's).
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace nrvtest {

inline std::string IntegrityCheck(const std::filesystem::path& database) {
    sqlite3* db = nullptr;
    std::string answer = "cannot open " + database.string();
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
            sqlite3_step(check) == SQLITE_ROW)
            answer = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        else
            answer = sqlite3_errmsg(db);
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return answer;
}

}  // namespace nrvtest
