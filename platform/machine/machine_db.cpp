#include "platform/machine/machine_db.h"

#include <sqlite3.h>

#include <chrono>
#include <map>
#include <thread>

#include "platform/machine/machine.h"

namespace nrv {
namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
    if (!db) throw SqlError(what + ": out of memory", SQLITE_NOMEM);
    throw SqlError(what + ": " + sqlite3_errmsg(db), sqlite3_errcode(db) & 0xff);
}

// Choosing the journal mode can report the database busy at once, without waiting in the busy
// handler, while another process opens it too: try again for as long as the busy time-out.
void ExecWhenNotBusy(sqlite3* db, const char* sql) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return;
        bool busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
        if (!busy || std::chrono::steady_clock::now() >= deadline) Fail(db, sql);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A parameter that could not be bound (too big for the database, say) fails the statement now,
// rather than running it without.
void Bound(int rc) {
    if (rc != SQLITE_OK) throw SqlError(std::string("machine database: ") + sqlite3_errstr(rc), rc);
}

}  // namespace

SqlError::SqlError(const std::string& what, int code)
    : MachineError(what, code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? Failure::StoreDamaged
                                                                         : Failure::StoreUnusable) {
}

SqlStatement::SqlStatement(sqlite3* db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
        Fail(db, "machine database");
}

SqlStatement::~SqlStatement() {
    sqlite3_finalize(stmt_);
}

SqlStatement& SqlStatement::Bind(int index, std::int64_t value) {
    Bound(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

SqlStatement& SqlStatement::Bind(int index, const std::string& text) {
    Bound(
        sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

SqlStatement& SqlStatement::BindBlob(int index, const void* data, std::size_t size) {
    Bound(sqlite3_bind_blob64(stmt_, index, size ? data : "", size, SQLITE_TRANSIENT));
    return *this;
}

SqlStatement& SqlStatement::BindNull(int index) {
    Bound(sqlite3_bind_null(stmt_, index));
    return *this;
}

bool SqlStatement::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(db_, "machine database");
}

void SqlStatement::Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

bool SqlStatement::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::int64_t SqlStatement::Int(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string SqlStatement::Text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
}

std::vector<unsigned char> SqlStatement::Blob(int column) const {
    const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, column));
    int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::vector<unsigned char>(p, p + n) : std::vector<unsigned char>();
}

SqlDatabase::SqlDatabase(const std::string& path)
    : path_(path), statements_(std::make_shared<SqlStatementPool>()) {
    // No page cache made ahead for each connection (20 pages by default): pages come as read.
    // The machine's databases are small and an idle process keeps several connections: a small
    // lookaside for each from its opening on (the default, 120 KB a connection, would be made,
    // written through and given back to the heap by each opening first).
    static const int configured = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) |
                                  sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 256, 16);
    (void)configured;
    int rc =
        sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw MachineError("cannot open " + path + ": " + msg, Failure::StoreUnusable);
    }
    sqlite3_busy_timeout(db_, 30000);
    try {
        ExecWhenNotBusy(db_, "PRAGMA journal_mode=WAL");
        ExecWhenNotBusy(db_, "PRAGMA synchronous=NORMAL");
        ExecWhenNotBusy(db_, "PRAGMA cache_size=-256");  // a small page cache, as the lookaside
    } catch (const MachineError& e) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw MachineError("damaged database " + path + ": " + e.what(), e.Kind());
    }
}

SqlDatabase::~SqlDatabase() {
    statements_.reset();
    // A statement still lent out is finalized when its lease goes; the connection waits for it.
    sqlite3_close_v2(db_);
}

void SqlDatabase::Exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db_);
        int code = sqlite3_errcode(db_) & 0xff;
        sqlite3_free(err);
        throw SqlError(path_ + ": " + msg, code);
    }
}

SqlStatementLease::~SqlStatementLease() {
    if (!statement_) return;  // moved from
    statement_->Reset();
    auto pool = pool_.lock();
    if (!pool) return;  // the connection went first: the statement goes with this lease
    try {
        home_->push_back(std::move(statement_));
    } catch (const std::bad_alloc&) {
        // No room to keep it: it is prepared again next time.
    }
}

SqlStatementLease SqlDatabase::Prepare(const std::string& sql) {
    auto& idle = statements_->idle[sql];
    std::unique_ptr<SqlStatement> statement;
    if (idle.empty()) {
        statement = std::make_unique<SqlStatement>(db_, sql);
    } else {
        statement = std::move(idle.back());
        idle.pop_back();
    }
    return SqlStatementLease(statements_, &idle, std::move(statement));
}

std::int64_t SqlDatabase::LastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

int SqlDatabase::Changes() const {
    return sqlite3_changes(db_);
}

std::int64_t SqlDatabase::TotalChanges() const {
    return sqlite3_total_changes64(db_);
}

SqlTransaction::SqlTransaction(SqlDatabase& db) : db_(db) {
    db_.Prepare("BEGIN IMMEDIATE")->Step();
}

SqlTransaction::~SqlTransaction() {
    if (!done_) {
        try {
            db_.Exec("ROLLBACK");  // rare: not worth a statement kept for it
        } catch (...) {
        }
    }
}

SqlReadTransaction::SqlReadTransaction(SqlDatabase& db) : db_(db) {
    db_.Prepare("BEGIN")->Step();
}

SqlReadTransaction::~SqlReadTransaction() {
    try {
        db_.Prepare("COMMIT")->Step();
    } catch (...) {
        // A read-only transaction ends with the next statement's failure at the latest.
    }
}

void SqlTransaction::Commit() {
    db_.Prepare("COMMIT")->Step();
    done_ = true;
}

SqlDatabase& MachineDatabase(const std::string& name, const char* schema,
                             void (*upgrade)(SqlDatabase&)) {
    struct Entry {
        std::string path;
        std::unique_ptr<SqlDatabase> db;
    };
    thread_local std::map<std::string, Entry> connections;
    auto path = Machine::Current().DatabasePath(name).string();
    auto& entry = connections[name];
    if (!entry.db || entry.path != path) {
        entry.db.reset();
        auto db = std::make_unique<SqlDatabase>(path);
        if (schema) {
            try {
                db->Exec(schema);
                if (upgrade) upgrade(*db);
            } catch (const MachineError& e) {
                throw MachineError(std::string("damaged machine database: ") + e.what(), e.Kind());
            }
        }
        entry.db = std::move(db);
        entry.path = path;
    }
    return *entry.db;
}

void AddColumnIfMissing(SqlDatabase& db, const std::string& table, const std::string& column,
                        const std::string& declaration) {
    {
        auto has = db.Prepare("SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
        has->Bind(1, table).Bind(2, column);
        if (has->Step()) return;
    }
    db.Exec("ALTER TABLE " + table + " ADD COLUMN " + column + " " + declaration);
}

}  // namespace nrv
