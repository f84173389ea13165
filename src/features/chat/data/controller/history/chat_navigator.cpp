/*
 * Takes a conversation through opening, showing, hiding and closing, and keeps the IM session, the
 * read state and the history requests in step with it. The open conversation's generation tells
 * one visit from the next, so a late report from an earlier view is ignored. The IM session is
 * active only while the view is visible, and what the view last asked for is kept apart from that,
 * so that a resume can restore it.
 */
#include "features/chat/data/controller/history/chat_navigator.h"

#include "base/text.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/rules/chat_identity.h"
#include "features/chat/data/im/kiv_im_client.h"

#include <optional>

namespace quorvia {

void ChatNavigator::openChat(KivChat chat) {
    if (_context.isDisposed()) {
        return;
    }
    emit opening();
    KivOperationLog::beginAction(chat.isGroup() ? u"chat.open_group_session"_s : u"chat.open_peer_session"_s,
                                 chatTargetType(chat), {.targetId = chatlinkidOf(chat)});
    KivOperationLog::setPage(chat.isGroup() ? u"chat_group"_s : u"chat_peer"_s);
    // Must come before `openHistory`, which reads the open chat and its generation at once.
    _open.open(chat);
    _history.openHistory();
    _context.notify();
    if (chat.isGroup()) {
        _policy.refresh(chat);
    } else {
        emit peerChatOpened(chat);
    }
}

Task<KivChat> ChatNavigator::openGroup(KivGroup group) {
    KivOperationLog::beginAction(u"chat.open_group"_s, u"group"_s, {.targetId = group.groupid});
    // If this fails, the caller gets the exception and nothing is listed or opened.
    const KivChat chat = co_await _context.repository()->conversations().activateGroup(group);
    _list.upsertChat(chat);
    openChat(chat);
    co_return chat;
}

void ChatNavigator::closeChat(KivChat chat, std::optional<int> expectedGeneration) {
    // A view of generation 4 that closes late does not close the same chat reopened as 5. Without
    // an expected generation, any visit to the chat is closed.
    if (_context.isDisposed() || !_open.isOpen(chat) ||
        (expectedGeneration && expectedGeneration != _open.generation())) {
        return;
    }
    _open.close();
    _list.forgetAllRead();
    // Otherwise a resume could show the next conversation before its own view has reported.
    _requestedVisible = false;
    _context.im().leaveSession();
    KivOperationLog::setPage(u"sessions"_s);
    _context.notify();
}

void ChatNavigator::setVisible(const KivChat& chat, int generation, bool visible) {
    if (_context.isDisposed() || generation != _open.generation() || !_open.isOpen(chat)) {
        return;
    }
    // Recorded even in the background, where nothing is shown yet, for `restoreAfterResume` to act
    // on.
    _requestedVisible = visible;
    if (!visible) {
        _open.view().visible = false;
        _context.im().leaveSession();
    } else if (!_context.inBackground() && !_open.view().visible) {
        const KivChat shown = *_open.chat();
        // Set before the history request, which does nothing while the view is hidden. It also
        // keeps a repeated report from acknowledging and requesting again.
        _open.view().visible = true;
        _context.im().setActiveSession(chatlinkidOf(shown));
        _list.markRead(shown);
        _context.repository()->conversations().readAck(chatlinkidOf(shown));
        _context.notify();
        _history.requestWhenReady(_open.messages().isEmpty());
    }
}

void ChatNavigator::leaveForBackground() {
    // A request left pending would block the one made after the resume. `_requestedVisible` stays
    // as it is.
    _history.resetPendingRequest();
    _open.view().visible = false;
    _context.im().leaveSession();
}

void ChatNavigator::restoreAfterResume() {
    if (const std::optional<KivChat> chat = _open.chat(); chat && _requestedVisible) {
        setVisible(*chat, _open.generation(), true);
    }
}

} // namespace quorvia
