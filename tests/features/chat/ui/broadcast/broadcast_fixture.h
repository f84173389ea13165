#pragma once

#include "core/platform/host_channel.h"
#include "features/chat/ui/broadcast/mass_send_page.h"
#include "standin/chat/chat.h"
#include "standin/chat/media/samples.h"
#include "support/chat/fake_audio_recorder.h"
#include "support/chat_session/chat_device.h"
#include "support/environment.h"
#include "support/host/fake_host.h"
#include "support/printers.h"
#include "support/standin/sample_files.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace quorvia::testing {

/// A signed-in user with two friends and a group, a desktop that grants the microphone, and a recorder that writes
/// a small file.
class BroadcastScreens : public ::testing::Test {
protected:
    MassSendPage* openComposer(MassSendPage::Options options = {}) {
        app.start();
        auto* page = new MassSendPage(*app.controller, options);
        if (options.embedded) {
            ui.show(page);
        } else {
            closed = ui.push(page, "mass_send");
        }
        ui.waitFor("按好友分组选择");
        return page;
    }

    /// The form of each batch that reached the server.
    QList<standin::Fields> batches() {
        QList<standin::Fields> forms;
        for (const standin::Request& request : server.requests("/chat/sendGroupMsg.tio_x")) {
            forms.append(request.form);
        }
        return forms;
    }

    FakeClock clock;
    FakeHost host;
    HostConnection connection{host};
    TestServer server;
    standin::Chat& chat = server.family<standin::Chat>();
    const standin::Id me = chat.addUser("林晓");
    const standin::Id chen = chat.addFriend(me, "陈远");
    const standin::Id wang = chat.addFriend(me, "王思琪");
    standin::chat::Group& team = chat.addGroup(me, {chen, wang}, "产品组");
    std::shared_ptr<FakeAudioRecorder> recorder = std::make_shared<FakeAudioRecorder>();
    ChatDevice app{server, clock, me,
                   [this](ChatController::Setup& setup) { setup.createAudioRecorder = [this] { return recorder; }; }};
    std::optional<Task<>> closed;
    UiDriver ui{{1280, 800}};
};

} // namespace quorvia::testing
