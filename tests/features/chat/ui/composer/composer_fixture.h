#pragma once

#include "core/platform/host_channel.h"
#include "features/chat/ui/conversation/chat_page.h"
#include "shared/components/kit/controls/text_editor.h"
#include "standin/chat/media/samples.h"
#include "support/chat_screen/chat_screen_fixture.h"
#include "support/host/fake_host.h"
#include "support/printers.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>

#include <gmock/gmock.h>

namespace quorvia::testing {

using standin::ContentType;
using standin::Id;
using standin::toGroup;
using standin::toUser;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

/// The open conversation's page on a window whose host answers the clipboard and the quick phrases.
class ComposerScreens : public ChatScreenTest {
protected:
    ui::TextEditor& field() { return *ui.window().findChild<ui::TextEditor*>(); }

    /// What the server holds of the conversation, by kind.
    QList<standin::chat::Message> sent(standin::chat::Target target, ContentType type) {
        QList<standin::chat::Message> found;
        for (const standin::chat::Message& message : chat.messages(me, target)) {
            if (message.type == type && message.sender == me) {
                found.append(message);
            }
        }
        return found;
    }

    QStringList sentTexts(standin::chat::Target target) {
        QStringList texts;
        for (const standin::chat::Message& message : sent(target, ContentType::Text)) {
            texts.append(message.content);
        }
        return texts;
    }

    void setQuickPhrase(bool send, const QList<std::pair<int, QString>>& items) {
        QJsonArray data;
        for (const auto& [type, value] : items) {
            data.append(QJsonObject{{"type", type}, {"value", value}});
        }
        host.desktop().quickPhrasePayload = QJsonDocument(QJsonObject{{"send", send}, {"data", data}}).toJson();
    }

    void pressRepeated(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, {}, true);
        QApplication::sendEvent(&field(), &event);
        ui.settle();
    }

    FakeHost host;
    HostConnection connection{host};
};

} // namespace quorvia::testing
