#pragma once

#include <QByteArray>
#include <QString>

#include <concepts>
#include <memory>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

/// A thin layer over SQLite. Everything blocks, belongs to one thread and throws `DatabaseException`.
namespace quorvia::sqlite {

/// One run of a prepared statement, which is free for the next run once this is gone.
class Query {
public:
    /// Steps to the next row; false after the last.
    [[nodiscard]] bool next();
    /// Steps to the end.
    void run();

    /// Columns count from 0. NULL reads as empty, or as 0.
    [[nodiscard]] QString text(int column) const;
    [[nodiscard]] QByteArray utf8(int column) const;
    [[nodiscard]] qint64 integer(int column) const;

private:
    friend class Database;

    struct Reset {
        void operator()(sqlite3_stmt* statement) const;
    };

    explicit Query(sqlite3_stmt* statement) : _statement(statement) {}

    void _bind(qint64 integer);
    void _bind(const QString& text) { _bind(text.toUtf8()); }
    /// As TEXT, never as a BLOB or NULL.
    void _bind(const QByteArray& utf8);
    void _check(int status) const;

    std::unique_ptr<sqlite3_stmt, Reset> _statement;
    int _bound = 0;
};

/// An open database file.
class Database {
public:
    enum class Lock { write, exclusive };

    /// Creates the file when it is missing.
    explicit Database(const QString& path);

    /// Binds the values to ?1, ?2, ... The statement is prepared once and found again by its text, which must
    /// therefore be a constant.
    template <class... Values>
    [[nodiscard]] Query query(std::string_view sql, const Values&... values) {
        Query query(_prepared(sql));
        (query._bind(values), ...);
        return query;
    }
    template <class... Values>
    void execute(std::string_view sql, const Values&... values) {
        query(sql, values...).run();
    }
    /// The first column of the first row; 0 without one.
    [[nodiscard]] qint64 integer(std::string_view sql);

    /// Commits what the body did, or rolls it back when the body or the commit throws.
    template <std::invocable Body>
    void transaction(Body&& body, Lock lock = Lock::write) {
        // Taking the write lock first lets the busy time-out work: a reader that turns writer is refused at once.
        execute(lock == Lock::exclusive ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE");
        const std::unique_ptr<sqlite3, RollBack> unfinished(_connection.get());
        body();
        execute("COMMIT");
    }
    /// Some failures end a transaction by themselves.
    [[nodiscard]] bool isInTransaction() const;

private:
    struct Release {
        void operator()(sqlite3* connection) const;
        void operator()(sqlite3_stmt* statement) const;
    };
    struct RollBack {
        void operator()(sqlite3* connection) const;
    };

    sqlite3_stmt* _prepared(std::string_view sql);

    std::unique_ptr<sqlite3, Release> _connection;
    std::unordered_map<std::string_view, std::unique_ptr<sqlite3_stmt, Release>> _statements;
};

} // namespace quorvia::sqlite
