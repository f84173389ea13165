#include "features/chat/data/store/database.h"

#include "base/text.h"
#include "features/chat/data/store/store_types.h"

#include <sqlite3.h>

namespace quorvia::sqlite {
namespace {

/// Another connection to the file may be in the middle of a write.
constexpr int kBusyTimeoutMs = 5000;

[[noreturn]] void fail(sqlite3* connection) {
    throw DatabaseException(u"本地消息数据库出错："_s + QString::fromUtf8(sqlite3_errmsg(connection)));
}

} // namespace

void Query::Reset::operator()(sqlite3_stmt* statement) const {
    sqlite3_reset(statement);
}

bool Query::next() {
    const int status = sqlite3_step(_statement.get());
    if (status != SQLITE_ROW && status != SQLITE_DONE) {
        _check(status);
    }
    return status == SQLITE_ROW;
}

void Query::run() {
    while (next()) {
    }
}

QString Query::text(int column) const {
    return QString::fromUtf8(utf8(column));
}

QByteArray Query::utf8(int column) const {
    const auto* const bytes = reinterpret_cast<const char*>(sqlite3_column_text(_statement.get(), column));
    return {bytes, sqlite3_column_bytes(_statement.get(), column)};
}

qint64 Query::integer(int column) const {
    return sqlite3_column_int64(_statement.get(), column);
}

void Query::_bind(qint64 integer) {
    _check(sqlite3_bind_int64(_statement.get(), ++_bound, integer));
}

void Query::_bind(const QByteArray& utf8) {
    _check(sqlite3_bind_text64(_statement.get(), ++_bound, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                               SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Query::_check(int status) const {
    if (status != SQLITE_OK) {
        fail(sqlite3_db_handle(_statement.get()));
    }
}

Database::Database(const QString& path) {
    sqlite3* connection = nullptr;
    const int status = sqlite3_open_v2(path.toUtf8().constData(), &connection,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    _connection.reset(connection);
    if (status != SQLITE_OK) {
        fail(connection);
    }
    sqlite3_busy_timeout(connection, kBusyTimeoutMs);
}

qint64 Database::integer(std::string_view sql) {
    Query row = query(sql);
    return row.next() ? row.integer(0) : 0;
}

bool Database::isInTransaction() const {
    return sqlite3_get_autocommit(_connection.get()) == 0;
}

sqlite3_stmt* Database::_prepared(std::string_view sql) {
    auto& statement = _statements[sql];
    if (!statement) {
        sqlite3_stmt* prepared = nullptr;
        if (sqlite3_prepare_v3(_connection.get(), sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &prepared, nullptr) != SQLITE_OK) {
            fail(_connection.get());
        }
        statement.reset(prepared);
    }
    return statement.get();
}

void Database::Release::operator()(sqlite3* connection) const {
    sqlite3_close_v2(connection);
}

void Database::Release::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

void Database::RollBack::operator()(sqlite3* connection) const {
    if (sqlite3_get_autocommit(connection) == 0) {
        sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

} // namespace quorvia::sqlite
