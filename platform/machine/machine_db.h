// SQLite databases kept in the machine directory, shared by every process of the machine.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/machine.h"

struct sqlite3;
struct sqlite3_stmt;

namespace nrv {

// A statement or command that SQLite refused, with SQLite's primary result code.
class SqlError : public MachineError {
public:
    SqlError(const std::string& what, int code) : MachineError(what), code_(code) {}
    // The file is not a database or its content is damaged.
    bool Damaged() const;

private:
    int code_;
};

class SqlStatement {
public:
    SqlStatement(sqlite3* db, const std::string& sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    SqlStatement& Bind(int index, std::int64_t value);
    SqlStatement& Bind(int index, const std::string& text);
    SqlStatement& BindBlob(int index, const void* data, std::size_t size);
    SqlStatement& BindNull(int index);

    // Steps once: true while a row is there.
    bool Step();
    void Reset();

    bool IsNull(int column) const;
    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    std::vector<unsigned char> Blob(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// One connection to one machine database, in WAL mode with a generous busy time-out, so that
// several processes read and write at once and a killed writer leaves it whole.
class SqlDatabase {
public:
    explicit SqlDatabase(const std::string& path);
    ~SqlDatabase();
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    void Exec(const std::string& sql);
    std::unique_ptr<SqlStatement> Prepare(const std::string& sql);
    std::int64_t LastInsertId() const;
    int Changes() const;
    sqlite3* Handle() const { return db_; }
    const std::string& Path() const { return path_; }

private:
    sqlite3* db_ = nullptr;
    std::string path_;
};

// BEGIN IMMEDIATE ... COMMIT; rolls back when left without Commit().
class SqlTransaction {
public:
    explicit SqlTransaction(SqlDatabase& db);
    ~SqlTransaction();
    void Commit();

private:
    SqlDatabase& db_;
    bool done_ = false;
};

// This thread's connection to the current machine's database NAME ("registry", "objects", ...).
// `schema` runs once per connection (CREATE TABLE IF NOT EXISTS ...).
SqlDatabase& MachineDatabase(const std::string& name, const char* schema);

}  // namespace nrv
