#pragma once

#include "features/chat/data/chat_repository.h"
#include "standin/chat/chat.h"
#include "support/core/test_client.h"
#include "support/environment.h"
#include "support/fake_clock.h"
#include "support/standin/test_server.h"
#include "support/waiting.h"

#include <gmock/gmock.h>

namespace quorvia::testing {

using standin::Id;
using standin::Reply;
using standin::toGroup;
using standin::toUser;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

/// A signed-in user with one friend, and a repository over the stand-in.
class RemoteTest : public ::testing::Test {
protected:
    static QString text(Id id) { return QString::number(id); }

    std::shared_ptr<ChatRepository> newRepository(bool withStore = true) {
        // The flag is read anew at each call, so a test can set superseded while a request is
        // under way.
        return std::make_shared<ChatRepository>(SessionApi{client.api, [this] { return superseded; }},
                                                withStore ? std::make_shared<SqliteChatMessageStore>(clock) : nullptr,
                                                "acme");
    }
    KivChat conversation(standin::chat::Target target) {
        return KivChat::fromJson(Json::parse(chat.conversationJson(me, target)));
    }
    void answer(const QString& path, const char* data) {
        server.script(path).reply(Reply::raw(200, R"({"ok": true, "data": )" + QByteArray(data) + '}'));
    }
    QString form(const QString& path) const { return server.lastRequest(path).form.text(); }

    /// For a task that waits on the clock between its requests.
    template <class T>
    Task<T> passTime(Task<T> task) {
        // Moves the clock only as far as the task needs, in steps of 50 ms, so that a test can
        // check afterwards how long it waited.
        clock.advanceUntil([&task] { return task.isDone(); }, 50ms);
        return task;
    }

    /// Expects a failure with that text before anything is sent.
    template <class T>
    void expectRefused(const Task<T>& task, const QString& message) {
        EXPECT_EQ(awaitFailure<ApiException>(task).message(), message);
        // Counts the requests of the whole test, so this has to come before anything else is sent.
        EXPECT_THAT(server.requests(), IsEmpty()) << message.toStdString();
    }

    FakeClock clock;
    TestServer server;
    standin::Chat& chat = server.family<standin::Chat>();
    const Id me = chat.addUser("林晓");
    const Id peer = chat.addFriend(me, "陈远");
    const QString uid = text(me);
    TestClient client{server, server.world().account(me)};
    bool superseded = false;
    std::shared_ptr<ChatRepository> repository = newRepository();
};

} // namespace quorvia::testing
