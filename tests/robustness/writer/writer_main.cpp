// Writes through the preferences, the message store and the operation log until it is killed, and reports each
// completed write on stdout as a line "<kind> <n>", where a write counts as completed once its call has succeeded.
// Each run names its round, which goes into every value and is the conversation written to.
// A failed write is reported as "failed <kind> <n> <text>"; after `--count=N` writes of each kind it says "end".
//
//     robustness_writer <folder> [--round=R] [--count=N] [--file-size-limit=BYTES] [--read-only]
//
// `--file-size-limit` makes every file stop growing at that size, as on a full disk. `--read-only` gives up the
// right to write where the owner's permission bits deny it, as an unprivileged user has none.

#include "base/clock.h"
#include "base/error_hook.h"
#include "base/task.h"
#include "core/config/build_settings.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/storage/session_store.h"
#include "features/chat/data/store/chat_message_store.h"
#include "support/file_rights.h"

#include <QCoreApplication>
#include <QDir>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>

namespace quorvia {
namespace {

void report(const QString& line) {
    // Unbuffered, so that the parent sees a write as soon as it has completed.
    const QByteArray bytes = (line + u'\n').toUtf8();
    [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, bytes.constData(), bytes.size());
}

QString padding(int n) {
    // Sizes vary so that the files are rewritten at different lengths.
    return QString(40 + (n * 37) % 900, QChar(u'字'));
}

Task<> writePreferences(std::shared_ptr<SessionStore> store, QString round, int count) {
    for (int n = 0; n < count; ++n) {
        try {
            co_await store->writeString(u"kiv.robustness.%1"_s.arg(n % 40), u"%1|%2|"_s.arg(round).arg(n) + padding(n));
            report(u"preferences %1"_s.arg(n));
        } catch (const std::exception& failure) {
            report(u"failed preferences %1 %2"_s.arg(n).arg(QString::fromUtf8(failure.what())));
        }
    }
}

Task<> writeMessages(std::shared_ptr<SqliteChatMessageStore> store, QString chatKey, int count) {
    const ChatCacheScope scope{.tenantKey = u"e1|https://api.example.com"_s, .ownerUid = u"7"_s, .chatKey = chatKey};
    for (int n = 0; n < count; ++n) {
        const KivMessage message =
            KivMessage::fromJson(Json::object({{"mid", n + 1}, {"c", u"%1|%2|"_s.arg(chatKey).arg(n) + padding(n)}}));
        try {
            co_await store->upsertMessages(scope, {message});
            co_await store->writeSyncState(scope, {.serverLastMid = QString::number(n + 1)});
            report(u"messages %1"_s.arg(n));
        } catch (const std::exception& failure) {
            report(u"failed messages %1 %2"_s.arg(n).arg(QString::fromUtf8(failure.what())));
        }
    }
}

Task<> writeLog(QString round, int count) {
    for (int n = 0; n < count; ++n) {
        KivOperationLog::record(u"robustness"_s, u"write"_s,
                                {.details = Json::object({{"round", round}, {"n", n}, {"text", padding(n)}})});
        co_await KivOperationLog::flushLocalNow();
        report(u"log %1"_s.arg(n));
    }
}

Task<> writeAll(QString folder, QString round, int count) {
    auto preferences = SessionStore::current();
    KivOperationLog::configure(preferences, nullptr);
    auto messages = std::make_shared<SqliteChatMessageStore>(
        Clock::current(), [path = QDir(folder).filePath(u"messages.db"_s)] { return path; });
    const Task<> writes[] = {writePreferences(preferences, round, count), writeMessages(messages, round, count),
                             writeLog(round, count)};
    for (const Task<>& write : writes) {
        co_await write;
    }
    report(u"end"_s);
    QCoreApplication::exit(0);
}

} // namespace
} // namespace quorvia

int main(int argc, char** argv) {
    using namespace quorvia;
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fputs(
            "usage: robustness_writer <folder> [--count=N] [--round=R] [--file-size-limit=BYTES] [--read-only]\n",
            stderr);
        return 2;
    }
    const QString folder = arguments.takeFirst();
    int count = 1'000'000;
    QString round = u"1"_s;
    for (const QString& argument : arguments) {
        if (argument.startsWith(u"--count="_s)) {
            count = argument.sliced(8).toInt();
        } else if (argument.startsWith(u"--round="_s)) {
            round = argument.sliced(8);
        } else if (argument.startsWith(u"--file-size-limit="_s)) {
            // A file that reaches the limit refuses the rest of a write, as a full disk does.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlim_t limit = argument.sliced(18).toULongLong();
            const rlimit bounds{.rlim_cur = limit, .rlim_max = limit};
            if (::setrlimit(RLIMIT_FSIZE, &bounds) != 0) {
                return 3;
            }
        } else if (argument == u"--read-only"_s) {
            if (!quorvia::testing::holdToPermissionBits()) {
                return 3;
            }
        }
    }
    BuildSettings settings = BuildSettings::current();
    settings.supportFolder = folder;
    settings.temporaryFolder = QDir(folder).filePath(u"temporary"_s);
    BuildSettings::setCurrent(std::move(settings));
    setErrorHook([](const std::exception_ptr& failure) { report(u"unhandled "_s + errorText(failure)); });

    const Task<> writes = writeAll(folder, round, count);
    const int status = QCoreApplication::exec();
    return writes.isDone() ? status : 1;
}
