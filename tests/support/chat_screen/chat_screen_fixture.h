#pragma once

#include "base/files.h"
#include "features/chat/ui/conversation/chat_page.h"
#include "features/chat/ui/history/history_view.h"
#include "shared/components/kit/controls/text_editor.h"
#include "support/chat_session/chat_device.h"
#include "support/chat_session/one_friend.h"
#include "support/environment.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace quorvia::testing {

using standin::Command;
using standin::Id;

/// A signed-in user with a friend, and a window that shows the open conversation's page.
class ChatScreenTest : public OneFriendTest {
protected:
    void open(standin::chat::Target target) {
        app->openChat(app.chatWith(target));
        page = ui.show(new ChatPage(*app.controller));
    }

    void startAndOpen(standin::chat::Target target) {
        app.start();
        open(target);
        app.roundTrip();
    }

    static QByteArray picture() {
        QImage image(360, 240, QImage::Format_RGB32);
        image.fill(QColor(90, 150, 220));
        QBuffer buffer;
        image.save(&buffer, "png");
        return buffer.data();
    }

    static QString newFile(const QString& name, const QByteArray& content = "内容") {
        writeFileAtomically(testPath(name), content);
        return testPath(name);
    }

    QString draft() { return ui.window().findChild<ui::TextEditor*>()->text(); }
    HistoryView& history() { return *static_cast<HistoryView*>(ui.widget("聊天记录")); }
    qsizetype sessionPackets() { return chat.gateway.received(me, Command::EnterOrLeave).size(); }

    /// Lets the page's waits for older pages pass.
    void passTimeUntil(const std::function<bool()>& done) {
        waitUntil([&] {
            app.roundTrip();
            clock.advance(100ms);
            return done();
        });
    }

    ChatDevice app{server, clock, me};
    UiDriver ui{QSize(830, 720)};
    ChatPage* page = nullptr;
};

} // namespace quorvia::testing
