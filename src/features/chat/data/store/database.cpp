#include "features/chat/data/store/database.h"

#include "base/text.h"
#include "features/chat/data/store/store_types.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace quorvia::sqlite {
namespace {

/// Another connection to the file may be in the middle of a write.
constexpr int kBusyTimeoutMs = 5000;

/// What the system says, under an input or output error, when a disk is full or a file may not be written.
#ifdef Q_OS_WIN
// Access denied, write-protected, handle disk full, disk full, disk quota exceeded.
constexpr std::array kNoRoomOrRights{5, 19, 39, 112, 1295};
#else
constexpr std::array kNoRoomOrRights{ENOSPC, EDQUOT, EROFS, EACCES, EPERM};
#endif

/// True for the failures that only room on the disk, or the right to write, can mend.
bool lacksRoomOrRights(sqlite3* connection) {
    switch (sqlite3_errcode(connection)) {
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return true;
    case SQLITE_IOERR:
        return std::ranges::find(kNoRoomOrRights, sqlite3_system_errno(connection)) != kNoRoomOrRights.end();
    default:
        return false;
    }
}

/// `path` is for a connection that did not open, which has no file name yet.
[[noreturn]] void fail(sqlite3* connection, const char* path = nullptr) {
    const QString message = u"本地消息数据库出错："_s + QString::fromUtf8(sqlite3_errmsg(connection));
    const char* file = path ? path : sqlite3_db_filename(connection, "main");
    if (file && *file && lacksRoomOrRights(connection)) {
        throw DatabaseException(message, QFileInfo(QString::fromUtf8(file)).absolutePath());
    }
    throw DatabaseException(message);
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
    const QByteArray file = path.toUtf8();
    const int status = sqlite3_open_v2(file.constData(), &connection,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    _connection.reset(connection);
    if (status != SQLITE_OK) {
        fail(connection, file.constData());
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
