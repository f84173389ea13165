// Writes through the preferences, the message store and the operation log until it is killed, and reports each
// completed write on stdout as a line "<kind> <n>", where a write counts as completed once its call has succeeded.
// Each run names its round, which goes into every value and is the conversation written to.
// A failed write is reported as "failed <kind> <n> <text>"; after `--count=N` writes of each kind it says "end".
//
//     robustness_writer <folder> [--round=R] [--count=N] [--file-size-limit=BYTES] [--read-only] [--chat=FILE]
//
// `--chat` names a JSON file that signs a user in to a server (its client settings, address, cookie and user) and
// lists texts to type, each as {"peer": uid, "text": …}. The writer types them one after another, each in the
// conversation with its peer, with the client's own sending, and reports "texts <n>" once the text is shown as
// sending and the store has completed the write that holds it: what a user typed, which the next start must find
// delivered or failed.
//
// `--file-size-limit` makes every file stop growing at that size, as on a full disk. `--read-only` gives up the
// right to write where the owner's permission bits deny it, as an unprivileged user has none.

#include "base/clock.h"
#include "base/error_hook.h"
#include "base/files.h"
#include "base/json.h"
#include "base/task.h"
#include "core/config/build_settings.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api_client.h"
#include "core/platform/host_channel.h"
#include "core/platform/kiv_windows_credential_protector.h"
#include "core/routing/route_endpoint_manager.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/data/im/kiv_im_client.h"
#include "features/chat/data/store/chat_message_store.h"
#include "support/file_rights.h"
#include "support/host/fake_host.h"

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

/// The user's client: a controller over a real store, signed in with the cookie, as in one window.
class ChatClient final : public QObject {
public:
    ChatClient(const QString& folder, const Json& chat)
        : _store(std::make_shared<SqliteChatMessageStore>(
              Clock::current(), [path = QDir(folder).filePath(u"chat.db"_s)] { return path; })),
          _api(std::make_shared<ApiClient>(SessionStore::current(), Clock::current(), Random::current())),
          _chat(chat) {}

    Task<> signIn() {
        co_await _api->configure(_chat["url"].textOr(), _chat["url"].textOr());
        {
            // The stored cookie is sealed as the client keeps it, and unsealed once by `restore`.
            testing::FakeHost host;
            const HostConnection connection(host);
            co_await SessionStore::current()->writeString(
                u"kiv.cookie"_s, co_await KivWindowsCredentialProtector().protect(_chat["cookie"].textOr()));
            co_await _api->restore();
        }
        const auto repository = std::make_shared<ChatRepository>(SessionApi{_api}, _store, u"acme"_s);
        const auto routes = std::make_shared<KivRouteEndpointManager>(_api, SessionStore::current());
        const auto imClient = std::make_shared<KivImClient>(KivImClient::Setup{
            .api = _api,
            .repository = repository,
            .routes = routes,
            .onPacket = [this](const ImPacket& packet) { controller->handlePacket(packet); },
            .onStatus = [this](ImStatus status) { controller->handleStatus(status); },
            .activeCallId = [] { return QString(); },
        });
        controller = std::make_unique<ChatController>(ChatController::Setup{
            .repository = repository,
            .imClient = imClient,
            .session = AuthSession{.userId = _chat["uid"].textOr(),
                                   .loginname = _chat["loginname"].textOr(),
                                   .nick = _chat["nick"].textOr()},
            .onSessionExpired = [] { return Task<bool>::ready(false); },
        });
        co_await controller->start();
        co_await controller->refresh();
    }

    /// Opens the conversation with that peer, unless it is open, and waits a while for its first page, as a user
    /// waits for the history to show before typing.
    Task<> open(QString peer) {
        const std::optional<KivChat>& active = controller->activeChat();
        if (active && active->peerUid() == peer) {
            co_return;
        }
        const QList<KivChat>& chats = controller->chats();
        const auto found = std::ranges::find(chats, std::optional(peer), &KivChat::peerUid);
        if (found == chats.end()) {
            throw std::runtime_error("no conversation with " + peer.toStdString());
        }
        const KivChat chat = *found;
        controller->openChat(chat);
        controller->setIosChatPageVisible(chat, controller->activeChatGeneration(), true);
        for (int wait = 0; wait < 100 && controller->historyState() == ChatHistoryViewState::loading; ++wait) {
            co_await Clock::current().delay(20ms);
        }
    }

    /// Ends once the store has completed the writes handed to it so far for the open conversation, which holds a
    /// text from the turn it shows.
    Task<> stored() {
        co_await controller->repository()->messageCache().cachedMessages(*controller->activeChat(),
                                                                         _chat["uid"].textOr());
    }

    std::unique_ptr<ChatController> controller;

private:
    std::shared_ptr<SqliteChatMessageStore> _store;
    std::shared_ptr<ApiClient> _api;
    Json _chat;
};

Task<> typeTexts(std::shared_ptr<ChatClient> client, Json texts) {
    co_await client->signIn();
    for (qsizetype n = 0; n < texts.size(); ++n) {
        const Json& text = texts.items()[n];
        co_await client->open(text["peer"].textOr());
        if (client->controller->sendText(text["text"].textOr())) {
            co_await client->stored();
            report(u"texts %1"_s.arg(n));
        } else {
            report(u"failed texts %1 %2"_s.arg(n).arg(client->controller->error().value_or(QString())));
        }
    }
}

Task<> writeAll(QString folder, QString round, int count, QString chatFile) {
    auto preferences = SessionStore::current();
    KivOperationLog::configure(preferences, nullptr);
    auto messages = std::make_shared<SqliteChatMessageStore>(
        Clock::current(), [path = QDir(folder).filePath(u"messages.db"_s)] { return path; });
    // The client stays, with its texts under way, until the other writes end or the process is killed.
    const Json chat = chatFile.isEmpty() ? Json() : Json::parse(readFile(chatFile)).value_or(Json());
    const auto client = chatFile.isEmpty() ? nullptr : std::make_shared<ChatClient>(folder, chat);
    const Task<> writes[] = {writePreferences(preferences, round, count), writeMessages(messages, round, count),
                             writeLog(round, count), client ? typeTexts(client, chat["texts"]) : Task<>::ready()};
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
        std::fputs("usage: robustness_writer <folder> [--count=N] [--round=R] [--file-size-limit=BYTES] [--read-only] "
                   "[--chat=FILE]\n",
                   stderr);
        return 2;
    }
    const QString folder = arguments.takeFirst();
    int count = 1'000'000;
    QString round = u"1"_s;
    QString chatFile;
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
        } else if (argument.startsWith(u"--chat="_s)) {
            chatFile = argument.sliced(7);
        } else if (argument == u"--read-only"_s) {
            if (!quorvia::testing::holdToPermissionBits()) {
                return 3;
            }
        }
    }
    if (!chatFile.isEmpty()) {
        BuildSettings::loadLocal(Json::parse(readFile(chatFile)).value_or(Json())["settings"].textOr());
    }
    BuildSettings settings = BuildSettings::current();
    settings.supportFolder = folder;
    settings.temporaryFolder = QDir(folder).filePath(u"temporary"_s);
    BuildSettings::setCurrent(std::move(settings));
    setErrorHook([](const std::exception_ptr& failure) { report(u"unhandled "_s + errorText(failure)); });

    const Task<> writes = writeAll(folder, round, count, chatFile);
    const int status = QCoreApplication::exec();
    return writes.isDone() ? status : 1;
}
