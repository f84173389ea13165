#pragma once

#include "base/files.h"
#include "features/collaboration/data/collaboration_repository.h"
#include "features/collaboration/ui/common/attachments.h"
#include "standin/chat/chat.h"
#include "standin/collaboration/collaboration.h"
#include "standin/server.h"
#include "support/chat_session/chat_device.h"
#include "support/collaboration/collaboration_people.h"
#include "support/environment.h"
#include "support/printers.h"
#include "support/services/fake_shell.h"
#include "support/standin/test_server.h"
#include "support/ui/ui_driver.h"
#include "support/waiting.h"

#include <gtest/gtest.h>

namespace quorvia::testing {

using standin::Id;
using standin::Reply;

/// A manager of the enterprise with two friends, signed in on one window, with the collaboration repository over
/// that window's client.
class CollaborationTest : public CollaborationPeople {
protected:
    CollaborationTest() { server.world().account(me).privileged = true; }

    /// A file in the test's folder.
    static PickedAttachment fileWith(const QString& name, const QByteArray& content) {
        writeFileAtomically(testPath(name), content);
        return {.path = testPath(name), .name = name, .size = content.size()};
    }

    standin::Collaboration& collaboration = server.family<standin::Collaboration>();
    ChatDevice app{server, clock, me};
    CollaborationRepository repository{app.client.api};
    FakeShell shell;
    UiDriver ui{{1280, 800}};
};

} // namespace quorvia::testing
