// SQLite databases kept in the machine directory, shared by every process of the machine.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/machine.h"

struct sqlite3;
struct sqlite3_stmt;

namespace nrv {

// A statement or command that SQLite refused, with SQLite's primary result code.
// A database that is not one or whose content is damaged is a damaged store; any other refusal
// makes it unusable.
class SqlError : public MachineError {
public:
    SqlError(const std::string& what, int code);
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

// The statements a connection has prepared and nobody uses at the moment, by their text.
struct SqlStatementPool {
    std::map<std::string, std::vector<std::unique_ptr<SqlStatement>>, std::less<>> idle;
};

// A statement the connection keeps prepared, lent for one use: when the lease goes, the statement
// is reset (its read ends, its bindings are cleared) and kept for the next use of the same text.
// Lending and giving back allocate nothing once a statement is there.
class SqlStatementLease {
public:
    using Idle = std::vector<std::unique_ptr<SqlStatement>>;
    SqlStatementLease(std::weak_ptr<SqlStatementPool> pool, Idle* home,
                      std::unique_ptr<SqlStatement> statement)
        : pool_(std::move(pool)), home_(home), statement_(std::move(statement)) {}
    ~SqlStatementLease();
    SqlStatementLease(SqlStatementLease&&) = default;
    SqlStatementLease& operator=(SqlStatementLease&&) = delete;

    SqlStatement* operator->() const { return statement_.get(); }
    SqlStatement& operator*() const { return *statement_; }

private:
    std::weak_ptr<SqlStatementPool> pool_;
    Idle* home_;  // the pool's statements of this text; good while the pool is
    std::unique_ptr<SqlStatement> statement_;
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
    // The statement for `sql`, prepared on its first use on this connection.
    SqlStatementLease Prepare(const std::string& sql);
    std::int64_t LastInsertId() const;
    int Changes() const;
    // Rows changed on this connection since it was opened.
    std::int64_t TotalChanges() const;
    sqlite3* Handle() const { return db_; }
    const std::string& Path() const { return path_; }

private:
    sqlite3* db_ = nullptr;
    std::string path_;
    std::shared_ptr<SqlStatementPool> statements_;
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

// Several reads from one snapshot of the database: one read transaction where each statement
// outside a transaction would take its own (and with it the write-ahead log's locks). Nothing
// may write, or begin a transaction, while it lasts.
class SqlReadTransaction {
public:
    explicit SqlReadTransaction(SqlDatabase& db);
    ~SqlReadTransaction();
    SqlReadTransaction(const SqlReadTransaction&) = delete;
    SqlReadTransaction& operator=(const SqlReadTransaction&) = delete;

private:
    SqlDatabase& db_;
};

// This thread's connection to the current machine's database NAME ("registry", "objects", ...).
// `schema` runs once per connection (CREATE TABLE IF NOT EXISTS ...), then `upgrade`, which
// brings a database made by an older layer up to the schema.
SqlDatabase& MachineDatabase(const std::string& name, const char* schema,
                             void (*upgrade)(SqlDatabase&) = nullptr);

// Adds COLUMN (declared DECLARATION) to TABLE unless the table has it already.
void AddColumnIfMissing(SqlDatabase& db, const std::string& table, const std::string& column,
                        const std::string& declaration);

}  // namespace nrv
