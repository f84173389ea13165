#pragma once

#include "base/clock.h"
#include "base/random.h"
#include "base/task.h"
#include "features/auth/domain/auth_session.h"
#include "features/chat/data/api/broadcast_api.h"
#include "features/chat/data/api/forward_task_progress.h"
#include "features/chat/data/api/friend_api.h"
#include "features/chat/data/call/rtc_engine.h"
#include "features/chat/data/controller/controller_types.h"
#include "features/chat/data/controller/library/audio_recorder.h"
#include "features/chat/data/controller/library/kiv_sticker.h"
#include "features/chat/data/controller/people/peer_settings_snapshot.h"
#include "features/chat/domain/chat_models.h"
#include "features/chat/domain/policy/curfew_state.h"
#include "features/chat/domain/policy/feature_flags.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <concepts>
#include <functional>
#include <memory>
#include <optional>

namespace quorvia {

class ChatRepository;
class KivCallEngine;
class KivImClient;
enum class ImStatus;
struct ImPacket;

/// The chat state of one signed-in session. Screens read it, call it, and follow `changed`.
///
/// An operation runs at once up to its first wait. A copy of a list never changes, and each list has a revision by
/// which a view can skip work. After `dispose`, waiting operations are cancelled and nothing is announced.
class ChatController : public QObject {
    Q_OBJECT

public:
    struct Setup {
        std::shared_ptr<ChatRepository> repository;
        /// Its callbacks are to call `handlePacket` and `handleStatus`.
        std::shared_ptr<KivImClient> imClient;
        std::optional<AuthSession> session;
        /// Answers true when the user accepted the expiry and the session was ended.
        std::function<Task<bool>()> onSessionExpired;
        Clock* clock = &Clock::current();
        Random* random = &Random::current();
        RtcEngineFactory createRtcEngine = quorvia::createRtcEngine;
        AudioRecorderFactory createAudioRecorder;
    };

    explicit ChatController(const Setup& setup);
    ~ChatController() override;

    // The session

    Task<> start();
    /// May be called from a listener or a callback, where destroying the controller may not.
    void dispose();
    [[nodiscard]] bool isDisposed() const;
    [[nodiscard]] const std::shared_ptr<ChatRepository>& repository() const;
    [[nodiscard]] KivImClient& imClient() const;
    [[nodiscard]] const std::optional<AuthSession>& session() const;
    void updateSession(const std::optional<AuthSession>& session);
    /// Empty without a session.
    [[nodiscard]] QString currentUserId() const;
    [[nodiscard]] QString currentUserName() const;
    [[nodiscard]] std::optional<QString> currentUserAvatar() const;
    [[nodiscard]] const std::optional<QString>& error() const;

    // The connection

    [[nodiscard]] ConnectionStatus connectionStatus() const;
    Task<> connectIm();
    void handlePacket(const ImPacket& packet);
    void handleStatus(ImStatus status);
    void handleAppBackground();
    Task<> reconnectImAfterResume();
    [[nodiscard]] bool hasTransientNativeUiLease() const;
    /// For an action that opens a native window and answers a task: the socket is kept meanwhile.
    template <std::invocable Action>
    std::invoke_result_t<Action> runWithTransientNativeUi(Action action) {
        const Completer<> done;
        _holdNativeUiLease(done.task());
        const auto task = action();
        task.whenDone([done] { done.complete(); });
        return task;
    }

    // The enterprise's switches

    [[nodiscard]] const FeatureFlags& featureFlags() const;
    [[nodiscard]] const KivCurfewState& curfewState() const;
    [[nodiscard]] QString curfewPeriodText() const { return curfewState().periodText(); }
    [[nodiscard]] bool voiceCallEnabled() const;
    [[nodiscard]] bool videoCallEnabled() const;
    [[nodiscard]] bool readReceiptsEnabled() const { return featureFlags().isReadOpen; }
    Task<> loadClientSwitches();

    // The conversation list and the directory

    [[nodiscard]] const QList<KivChat>& chats() const;
    [[nodiscard]] quint64 chatsRevision() const;
    [[nodiscard]] const QList<KivContact>& contacts() const;
    [[nodiscard]] const QList<KivGroup>& groups() const;
    [[nodiscard]] quint64 directoryRevision() const;
    [[nodiscard]] const QList<KivSystemNotice>& systemNotices() const;
    [[nodiscard]] qint64 friendApplyCount() const;
    [[nodiscard]] qint64 totalUnread() const;
    [[nodiscard]] qint64 conversationTotal() const;
    [[nodiscard]] bool refreshing() const;
    [[nodiscard]] bool conversationsLoadedFromServer() const;
    [[nodiscard]] bool waitingForInitialConversations() const;
    [[nodiscard]] bool canLoadMoreConversations() const;
    [[nodiscard]] bool loadingMoreConversations() const;
    [[nodiscard]] bool homeDirectoryLoaded() const;
    [[nodiscard]] bool homeDirectoryLoading() const;
    [[nodiscard]] const std::optional<QString>& homeDirectoryError() const;
    /// The failures of these three go to `error` or `homeDirectoryError`.
    Task<> refresh();
    void loadMoreConversations();
    Task<> ensureHomeDirectoryLoaded(bool force = false);
    Task<> setChatMuted(const KivChat& chat, bool muted);
    Task<> setChatPinned(const KivChat& chat, bool pinned);
    Task<> deleteChatSession(const KivChat& chat, bool deleteHistory);

    // The open conversation

    [[nodiscard]] const std::optional<KivChat>& activeChat() const;
    [[nodiscard]] int activeChatGeneration() const;
    /// Oldest first.
    [[nodiscard]] const QList<KivMessage>& messages() const;
    [[nodiscard]] quint64 messagesRevision() const;
    [[nodiscard]] ChatHistoryViewState historyState() const;
    [[nodiscard]] const std::optional<QString>& historyError() const;
    [[nodiscard]] bool hasOlderMessages() const;
    [[nodiscard]] bool loadingOlderMessages() const;
    [[nodiscard]] bool canLoadOlderMessages() const;
    void openChat(const KivChat& chat);
    Task<KivChat> openGroup(const KivGroup& group);
    void closeChat(const KivChat& chat, std::optional<int> expectedGeneration = std::nullopt);
    /// The chat view's report. History is asked of the server only while it is visible.
    void setIosChatPageVisible(const KivChat& chat, int generation, bool visible);
    void loadOlderMessages();
    void retryActiveHistory();
    /// Empty unless a one-to-one conversation is open.
    Task<Json> activePeerOnlineStatus();

    // Sending

    /// True when an echo was added. Otherwise `error` gives the reason, if there is one.
    bool sendText(const QString& text, const QStringList& atUids = {},
                  const std::optional<KivMessage>& quoteMessage = std::nullopt);
    /// These fail with an `ApiException` when sending is not allowed. A failed upload marks the echo and answers false.
    Task<bool> sendImage(const QString& path, const QString& fileName);
    Task<bool> sendVideo(const QString& path, const QString& fileName);
    Task<bool> sendFile(const QString& path, const QString& fileName);
    Task<bool> sendAudio(const QString& path, const QString& fileName, qint64 durationSeconds = 0);
    Task<bool> sendSticker(const QString& path, const QString& fileName);
    /// For a quick phrase: sends only while `chat` is still the open conversation.
    Task<bool> sendDesktopShortcutMedia(const KivChat& chat, MediaKind kind, const QString& path,
                                        const QString& fileName);
    /// The type is 1 for a friend's card and 2 for a group's.
    Task<> sendCard(const QString& cardId, int cardType);
    void retryMessage(const KivMessage& message);

    // Actions on messages

    Task<> deleteMessages(const QList<KivMessage>& messages);
    Task<> recallMessage(const KivMessage& message);
    Task<> editTextMessage(const KivMessage& message, const QString& text);
    Task<> reportMessage(const KivMessage& message, const QString& reason);
    [[nodiscard]] bool canRecallMessage(const KivMessage& message) const;
    [[nodiscard]] bool canRecallMessageAsCurrentUser(const KivMessage& message) const;
    /// Asks the server for the roles that are not known here. Never fails.
    Task<bool> canRecallMessageAsCurrentUserForDesktopMenu(const KivMessage& message);

    // Groups

    [[nodiscard]] bool groupConversationRetired(const KivChat& chat) const;
    [[nodiscard]] int groupJoinApplicationRevision() const;
    [[nodiscard]] std::optional<KivGroupSettingsSnapshot> groupSettingsSnapshot(const KivChat& chat) const;
    [[nodiscard]] qint64 pendingGroupApplicationCount(const KivChat& chat) const;
    /// None while unknown.
    [[nodiscard]] std::optional<bool> groupAllMuteStatus(const KivChat& chat) const;
    /// The text that replaces the composer of a muted plain member.
    [[nodiscard]] std::optional<QString> groupMuteComposerNotice(const KivChat& chat) const;
    /// These three concern the open group.
    [[nodiscard]] int currentGroupRole() const;
    [[nodiscard]] qint64 groupSendCooldownSeconds() const;
    [[nodiscard]] qint64 groupStickerCooldownSeconds() const;
    /// A failed load answers the previous snapshot.
    Task<std::optional<KivGroupSettingsSnapshot>> preloadGroupSettings(const KivChat& chat,
                                                                       const GroupSettingsPreload& options = {});
    void rememberGroupProfile(const KivChat& chat, const KivGroupProfile& profile,
                              std::optional<qint64> pendingApplicationCount = std::nullopt);
    void setPendingGroupApplicationCount(const QString& groupId, qint64 count);
    /// Both in milliseconds.
    void updateActiveGroupFrequency(const QString& groupId, qint64 frequency);
    void updateActiveGroupStickerFrequency(const QString& groupId, qint64 frequency);
    Task<KivChat> createGroup(const QList<KivContact>& contacts, const QString& name);
    Task<> leaveGroup(const QString& groupId);
    Task<> dissolveGroup(const QString& groupId);

    // Calls

    [[nodiscard]] const KivCallState& callState() const;
    [[nodiscard]] KivCallEngine& callEngine() const;
    /// Empty until `loadCallConfig` has found one.
    [[nodiscard]] const QString& rtcAppId() const;
    Task<> loadCallConfig();
    /// Calls the peer of the open conversation. A refusal goes to `error`.
    Task<> startCall(KivCallType type);
    Task<> answerCall();
    Task<> rejectCall();
    Task<> endCurrentCall();
    Task<> toggleMute();
    void toggleSpeaker();
    Task<> toggleCamera();
    Task<> switchCamera();
    void setCallMinimized(bool minimized);

    // Forwarding and broadcasts

    /// Of the open conversation; none without one. The job is then followed until it ends or is dismissed.
    Task<std::optional<ForwardTaskProgress>> forwardMessages(const QList<KivMessage>& messages,
                                                             const QList<KivContact>& contacts,
                                                             const QList<KivGroup>& groups);
    [[nodiscard]] const std::optional<ForwardTaskProgress>& forwardTask() const;
    [[nodiscard]] bool forwardTaskControlBusy() const;
    [[nodiscard]] bool forwardTaskRefreshing() const;
    [[nodiscard]] const std::optional<QString>& forwardTaskSyncError() const;
    [[nodiscard]] std::optional<Instant> forwardTaskUpdatedAt() const;
    Task<> refreshForwardTaskStatus();
    Task<> pauseForwardTask();
    Task<> resumeForwardTask();
    void dismissForwardTask();
    Task<> sendMassText(const ChatTargets& targets, const QString& text);
    Task<> sendMassAudio(const ChatTargets& targets, const BroadcastFile& file, qint64 durationSeconds);
    Task<> sendMassImage(const ChatTargets& targets, const BroadcastFile& file);
    Task<FilteredPage<KivMassSendRecord>> massSendHistory(int page) const;
    Task<> deleteMassSendHistory(const QStringList& ids) const;

    // Friends, labels and search

    [[nodiscard]] bool canSearchUsers(const QString& keyword) const;
    Task<QList<KivContact>> searchUsers(const QString& keyword);
    [[nodiscard]] bool canApplyFriendByPrivilege(const KivContact& contact) const;
    Task<> applyFriend(const KivContact& contact, const FriendRequest& request);
    /// Those that still wait for an answer.
    Task<QList<KivFriendApply>> friendApplications();
    Task<> acceptFriendApply(const QString& requestId, const QString& remark);
    Task<> ignoreFriendApply(const QString& requestId);
    Task<bool> isFriendAuthoritatively(const QString& uid) const;
    Task<KivChat> openContact(const KivContact& contact);
    Task<QList<KivFriendLabel>> friendLabels() const;
    Task<QString> createFriendLabel(const QString& name);
    Task<> deleteFriendLabel(const QString& labelIds);
    Task<QList<KivContact>> labelFriends(const QString& labelId, const QString& searchKey = {}) const;
    Task<QList<KivGroupFriendLabel>> groupFriendLabels() const;
    Task<QList<KivContact>> groupFriendLabelMembers(const QStringList& groupIds) const;
    [[nodiscard]] std::optional<KivPeerSettingsSnapshot> peerSettingsSnapshot(const KivChat& chat) const;
    /// A failed load answers the previous snapshot.
    Task<std::optional<KivPeerSettingsSnapshot>> preloadPeerSettings(const KivChat& chat, bool force = false);
    [[nodiscard]] QString peerChatNotice(const std::optional<KivChat>& chat) const;
    /// These five fail unless a one-to-one conversation is open.
    Task<> setInvisibleToActivePeer(bool hide);
    Task<> updateActivePeerRemark(const QString& remark);
    Task<> addActivePeerToLabel(const QString& labelId);
    Task<> removeActivePeerFromLabel(const QString& labelId);
    Task<> deleteActivePeer();
    void clearFriendRelationPrompt();
    Task<> reportChat(const KivChat& chat, const QString& reason, const QStringList& imagePaths = {});
    Task<FilteredPage<KivMessage>> searchChatMessages(const KivChat& chat, const QString& keyword,
                                                      int pageNumber) const;
    Task<FilteredPage<KivMessage>> searchAllChatMessages(const QString& keyword, int pageNumber) const;

    // Stickers, favorites and message files

    /// Newest first.
    [[nodiscard]] const QList<KivSticker>& stickers() const;
    Task<> loadStickers();
    /// Answers how many of the enterprise's stickers were new.
    Task<int> loadCloudStickers();
    /// When these two fail to reach the account, the sticker stays in the library.
    Task<KivSticker> saveStickerFile(const QString& path, const QString& fileName);
    Task<KivSticker> saveImageMessageAsSticker(const KivMessage& message);
    Task<> removeSticker(const KivSticker& sticker);
    /// Fails when the server refuses it.
    Task<> favoriteMessage(const KivMessage& message);
    Task<QList<KivFavorite>> loadFavorites();
    [[nodiscard]] std::optional<QString> resourceUrl(const QString& path) const;
    /// These five answer a local file, which they download if need be.
    Task<QString> imageMessageFilePath(const KivMessage& message);
    Task<QString> videoMessageFilePath(const KivMessage& message);
    Task<QString> fileMessageFilePath(const KivMessage& message);
    Task<QString> audioMessageFilePath(const KivMessage& message);
    /// A voice clip by its path or address on the server, as a broadcast names it.
    Task<QString> voiceClipFilePath(const QString& path);
    /// Hands a voice message to the system's player, unless another one is being fetched.
    Task<> toggleWindowsAudioMessage(const KivMessage& message);
    [[nodiscard]] bool windowsAudioMessageIsBusy(const KivMessage& message) const;
    /// Made on first use. Throws when the setup names no way to make one.
    std::shared_ptr<AudioRecorder> chatAudioRecorder();
    void cancelChatAudioRecording();

signals:
    /// Listeners may call back in.
    void changed();

private:
    struct Collaborators;

    void _holdNativeUiLease(const Task<>& until);

    std::unique_ptr<Collaborators> _inner;
};

} // namespace quorvia
