/*
 * Gathers the chat's contact operations in one service: user search, friend requests, labels,
 * remarks, deletion and reports. It works on the ChatState handed to its base class and through
 * three collaborators, and declares no data of its own besides the references to them. Operations
 * that return a Task deliver their result or failure when that task is awaited, while the two
 * const checks answer at once, so they can be asked before a search or a request is started.
 */
#pragma once

#include "base/task.h"
#include "features/chat/data/api/friend_api.h"
#include "features/chat/data/controller/history/chat_navigator.h"
#include "features/chat/data/controller/home/home_loader.h"
#include "features/chat/data/controller/people/peer_settings.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvia {

/// Finding, adding, sorting and dropping friends, under the enterprise's switches.
class FriendActions : public ChatService {
public:
    FriendActions(const ChatState& state, ChatNavigator& navigator, PeerSettings& peers, HomeLoader& home)
        : ChatService(state), _navigator(navigator), _peers(peers), _home(home) {}

    [[nodiscard]] bool canSearchUsers(const QString& keyword) const;
    Task<QList<KivContact>> searchUsers(QString keyword);
    [[nodiscard]] bool canApplyByPrivilege(const KivContact& contact) const;
    Task<> apply(KivContact contact, FriendRequest request);

    /// Those that still wait for an answer.
    Task<QList<KivFriendApply>> applications();
    Task<> acceptApplication(QString requestId, QString remark);
    Task<> ignoreApplication(QString requestId);

    Task<KivChat> openContact(KivContact contact);
    Task<QString> createLabel(const QString& name);
    Task<> deleteLabel(const QString& labelIds);

    /// These five fail unless a one-to-one conversation is open.
    Task<> setInvisibleToActivePeer(bool hide);
    Task<> addActivePeerToLabel(QString labelId);
    Task<> removeActivePeerFromLabel(QString labelId);
    Task<> updateActivePeerRemark(QString remark);
    Task<> deleteActivePeer();

    void clearRelationPrompt();
    Task<> reportChat(KivChat chat, QString reason, QStringList imagePaths);

private:
    [[nodiscard]] FriendApi& _friends() const;
    [[nodiscard]] QString _requireActivePeerUid() const;
    Task<> _countApplicationAnswered();
    void _applyRemark(const QString& uid, const QString& remark);
    Task<> _deletePeer(KivChat chat, QString uid);

    // Held by reference and not owned: the navigator, the peer settings and the home loader must
    // outlive this object and its tasks that still run.
    ChatNavigator& _navigator;
    PeerSettings& _peers;
    HomeLoader& _home;
};

} // namespace quorvia
