/*
 * Runs a renewed friend request from the open conversation: it works out who the peer is, lets the
 * user write the request on another screen, and sends the draft. The busy state covers the sending
 * alone, not the time spent writing. Success and failure both end in a message to the user.
 */
#include "features/chat/ui/actions/friend_reapplication.h"

#include "core/network/api_errors.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/json_readers.h"
#include "features/navigation/screen_opener.h"
#include "shared/components/kit/kit.h"

#include <algorithm>

namespace quorvia {
namespace {

// Prefers the stored contact, which may hold more than the conversation does. Otherwise it builds
// one from the chat's name and avatar, and mirrors them into the raw map so that map and fields
// agree.
KivContact peerOf(const KivChat& chat, const QList<KivContact>& contacts) {
    const QString uid = firstText({chat.peerUid(), peerUidOf(chat.raw())});
    if (const auto known = std::ranges::find(contacts, uid, &KivContact::uid); known != contacts.end()) {
        return *known;
    }
    const Json raw = chat.raw().with({{"uid", uid}, {"nick", chat.name()}});
    return {.uid = uid,
            .name = chat.name(),
            .avatar = chat.avatar(),
            .raw = chat.avatar() ? raw.with({{"avatar", *chat.avatar()}}) : raw};
}

} // namespace

Task<> reapplyToActivePeer(QWidget* context, ChatController* controller, std::function<void(bool)> setBusy) {
    const KivContact peer = peerOf(controller->activeChat().value_or(KivChat()), controller->contacts());
    // Without an open conversation the peer is built from an empty chat, and a missing uid ends
    // here.
    if (peer.uid.isEmpty()) {
        ui::showMessage(context, u"无法识别对方账号，请返回联系人后重新添加"_s);
        co_return;
    }
    const FriendApplicationPeer asked{
        .name = peer.name, .avatarUrl = controller->resourceUrl(peer.avatar.value_or(QString())).value_or(QString())};
    const std::optional<KivFriendApplicationDraft> draft =
        co_await ScreenOpener::current().openFriendApplication(*controller, asked);
    // The user left without a draft, so nothing is sent and setBusy is never called.
    if (!draft) {
        co_return;
    }
    setBusy(true);
    try {
        const FriendRequest request{.greeting = draft->greeting, .remark = draft->remark};
        co_await controller->applyFriend(peer, request);
        // Reached only when the request went through; after a failure the prompt stays for another
        // try.
        controller->clearFriendRelationPrompt();
        ui::showMessage(context, u"好友申请已发送"_s);
    } catch (const std::exception& failure) {
        ui::showMessage(context, userFacingNetworkError(failure));
    }
    // Stands after the catch so that a reported failure also ends the busy state.
    setBusy(false);
}

} // namespace quorvia
