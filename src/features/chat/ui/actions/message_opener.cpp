/*
 * Routes a message to what it stands for: a call, a file on disk, the image gallery, a chat, or a
 * request to join or befriend. A call record is tested for first, then the content type decides,
 * and cards split once more into group and person. The steps are coroutines that wait for pages,
 * prompts and the network, so messages and strings are passed by value and stay valid across each
 * wait. Failures of the file and card paths end as a message over the context widget.
 */
#include "features/chat/ui/actions/message_opener.h"

#include "core/network/api_errors.h"
#include "core/platform/host_channel.h"
#include "core/platform/kiv_file_opener.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/call/call_record.h"
#include "features/chat/domain/json_readers.h"
#include "features/chat/domain/message/media_info.h"
#include "features/chat/ui/actions/group_join_request.h"
#include "features/chat/ui/conversation/chat_page.h"
#include "features/chat/ui/media/image_file_preview_page.h"
#include "features/chat/ui/media/image_gallery_page.h"
#include "features/navigation/screen_opener.h"
#include "shared/components/kit/kit.h"

#include <QRegularExpression>
#include <QWidget>

#include <algorithm>

namespace quorvia {
namespace {

// A card of a different type is handled as a person's card.
constexpr int kGroupCardType = 2;

/// The card's own map: under "cardc", else the payload of the content, else the message's map.
Json cardDataOf(const KivMessage& message) {
    const Json& raw = message.raw();
    // An object under "cardc" wins outright; the content fields and the text are only parsed
    // without one.
    const Json data = raw["cardc"].isObject() ? raw["cardc"] : mediaPayload({raw["c"], raw["content"], message.text()});
    // With no object from either source the message's own map stands in, so the id and name
    // lookups still have something to search.
    return stringKeyMap(data.isObject() ? data : raw);
}

QString previewTitleOf(const KivMessage& message, const QString& path) {
    const QString name = firstMediaInfo(message).value_or(KivMediaInfo()).filename.value_or(QString());
    // Backslashes become slashes before the split, so C:\pics\cat.png yields cat.png and not the
    // whole path. The fixed title is the last resort.
    return firstText({name, QString(path).replace(u'\\', u'/').section(u'/', -1), u"图片预览"_s});
}

} // namespace

bool isLaunchable(const QString& path) {
    // Windows ignores dots and blanks at the end of a name.
    static const QRegularExpression kLaunchable(
        uR"(\.(exe|com|scr|pif|cpl|dll|ocx|msc|hta|chm|hlp|jar|jnlp|gadget|xbap|xll|application|appref-ms)"
        uR"(|bat|cmd|js|jse|vb|vbs|vbe|ws|wsf|wsh|wsc|sct|ps1|ps1xml|ps2|psc1|psm1|psd1|py|pyw|pyz|pyzw|pyc|pl|rb|sh)"
        uR"(|msi|msp|mst|msu|msix|msixbundle|appx|appxbundle|appinstaller|diagcab|reg|inf|run|appimage|deb|rpm)"
        uR"(|lnk|url|website|scf|shs|shb|rdp|library-ms|search-ms|searchconnector-ms|settingcontent-ms|desktop)"
        uR"()[.\s]*\z)"_s,
        QRegularExpression::CaseInsensitiveOption);
    // The pattern may start anywhere but must reach the end of the path, so the last extension
    // counts: "a.txt.exe" matches and "a.exe.txt" does not. "setup.EXE." matches too, through the
    // case option and the tail of dots and blanks.
    return trim(path).contains(kLaunchable);
}

Task<> openFileMessage(QWidget* context, ChatController* controller, KivMessage message) {
    try {
        const QString path = co_await controller->fileMessageFilePath(message);
        if (KivFileOpener::isImagePath(path)) {
            // Pictures are shown inside the app and return here, so they never get as far as the
            // system's opener.
            co_await ui::push(context, new ImageFilePreviewPage(previewTitleOf(message, path), path),
                              u"file_image_preview"_s);
            co_return;
        }
        // The check is made on the local path, the same string that is handed to the system below,
        // and it has to come before that call.
        if (isLaunchable(path)) {
            // Thrown rather than returned, so that the refusal reaches the user through the
            // general handler below.
            throw Error(u"Refused to launch a file from a message"_s);
        }
        co_await KivFileOpener::open(path);
    } catch (const MissingHostHandlerException&) {
        // Handlers are tried in order, so this special case has to stand before the general one to
        // keep its own wording.
        ui::showMessage(context, u"当前设备暂不支持打开文件"_s);
    } catch (const std::exception& failure) {
        ui::showMessage(context, KivFileOpener::errorMessage(failure));
    }
}

// As a child of the context the opener is deleted with that widget at the latest. The controller
// is held by reference and must outlive it.
MessageOpener::MessageOpener(ChatController& controller, QWidget& context, Hooks hooks)
    : QObject(&context), _controller(controller), _context(&context), _hooks(std::move(hooks)) {}

Task<> MessageOpener::open(KivMessage message) {
    // This comes before the switch, so a message that reads as a call record is never opened by
    // its content type.
    if (const auto record = KivCallRecord::fromMessage(message)) {
        if (_hooks.startCall) {
            // The hook returns nothing to wait for, whereas the controller's own call below is
            // awaited.
            _hooks.startCall(record->callType);
        } else {
            co_await _controller.startCall(record->callType);
        }
        co_return;
    }
    switch (message.contentType()) {
    case ContentType::kFile:
        co_await openFileMessage(_context, &_controller, message);
        break;
    case ContentType::kImage:
        co_await openImage(message);
        break;
    case ContentType::kCard:
        co_await openCard(message);
        break;
    default:
        break;
    }
}

Task<> MessageOpener::openImage(KivMessage message) {
    // The gallery gets the save and forward hooks as they are now, empty ones included.
    auto* gallery = new ImageGalleryPage(_controller, {.initialMessage = message,
                                                       .onSaveImage = _hooks.saveImage,
                                                       .onForwardImage = _hooks.forwardImage,
                                                       .chatView = _context});
    // The wait lasts until the gallery closes; a result is present only when it hands back a
    // message to locate.
    const std::optional<KivMessage> located = co_await ui::push<KivMessage>(_context, gallery, u"chat_image_gallery"_s);
    if (!located) {
        co_return;
    }
    // A blank id counts as none, since the history is searched by id.
    const QString mid = trim(located->mid().value_or(QString()));
    if (mid.isEmpty()) {
        ui::showMessage(_context, u"这张图片还没有可定位的消息 ID"_s);
    } else if (_hooks.jumpToMessage) {
        co_await _hooks.jumpToMessage(mid);
    }
}

Task<> MessageOpener::openCard(KivMessage message) {
    const Json data = cardDataOf(message);
    // The type is looked for in the card's map first and in the message's map second, under either
    // spelling.
    const bool isGroup =
        firstInt(data, {"cardtype", "cardType"}, firstInt(message.raw(), {"cardtype", "cardType"})) == kGroupCardType;
    const QString id = firstText(data, {"bizid", "uid", "groupid", "id"});
    const QString name = firstText(data, {"bizname", "name", "nick"}, isGroup ? u"群聊"_s : u"个人名片"_s);
    const QString avatar = firstText(data, {"bizavatar", "avatar"});
    // Both branches need the id, so a card without one stops here before anything is asked of the
    // server.
    if (id.isEmpty()) {
        ui::showMessage(_context, u"名片信息不完整"_s);
        co_return;
    }
    try {
        if (isGroup) {
            co_await _openGroupCard(message, id, name, avatar);
        } else {
            co_await _openPersonCard(id, name, avatar, data);
        }
    } catch (const std::exception& failure) {
        ui::showMessage(_context, userFacingNetworkError(failure));
    }
}

Task<> MessageOpener::_openGroupCard(KivMessage message, QString groupId, QString name, QString avatar) {
    const Json data = cardDataOf(message);
    // The card may name who shared it; otherwise the sender of this message is taken.
    const QString sharedBy = firstText(data, {"shareFromUid", "sharefromuid"}, message.senderUid());
    const QString sentAt = firstText(message.raw(), {"t", "sendtime"}, message.time());
    ConversationApi& conversations = _controller.repository()->conversations();
    if (co_await conversations.checkCardJoinGroup(sharedBy, groupId, sentAt) == ConversationApi::kAlreadyMember) {
        // The card may hold id and name under "bizid" and "bizname", so they are written again
        // under the keys "groupid" and "name" before the group is read from the map.
        Json group = data.with({{"groupid", groupId}, {"name", name}});
        if (!avatar.isEmpty()) {
            group = group.with({{"avatar", avatar}});
        }
        co_await _controller.openGroup(KivGroup::fromJson(group));
        _showChat();
        co_return;
    }
    const std::optional<QString> text =
        co_await ui::prompt(_context, groupJoinRequestPrompt(name, _controller.currentUserName(), u"申请加入"_s));
    // No answer from the prompt means that no request is sent.
    if (!text) {
        co_return;
    }
    co_await conversations.joinGroupFromCard({.groupid = groupId,
                                              .source = GroupJoinRequest::Source::card,
                                              .message = trim(*text),
                                              .sourceMid = message.mid().value_or(QString())});
    ui::showMessage(_context, kGroupJoinRequestSentText.toString());
}

Task<> MessageOpener::_openPersonCard(QString uid, QString name, QString avatar, Json data) {
    // On a fresh profile nothing may have read the directory yet, and every friend would look like a stranger.
    co_await _controller.ensureHomeDirectoryLoaded();
    // Read only after the wait above, so that the lookup sees the loaded directory.
    const QList<KivContact>& contacts = _controller.contacts();
    if (const auto known = std::ranges::find(contacts, uid, &KivContact::uid); known != contacts.end()) {
        co_await _controller.openContact(*known);
        _showChat();
        co_return;
    }
    const KivContact stranger{
        .uid = uid, .name = name, .avatar = avatar.isEmpty() ? std::nullopt : std::optional(avatar), .raw = data};
    // The form gets a resolved address to show the avatar, while the contact above keeps the value
    // from the card.
    const std::optional<KivFriendApplicationDraft> draft = co_await ScreenOpener::current().openFriendApplication(
        _controller, {.name = name, .avatarUrl = _controller.resourceUrl(avatar).value_or(QString())});
    if (!draft) {
        co_return;
    }
    co_await _controller.applyFriend(stranger, {.greeting = draft->greeting, .remark = draft->remark});
    ui::showMessage(_context, u"好友申请已发送"_s);
}

// The page is given only the controller, so callers must have opened the group or contact there
// first.
void MessageOpener::_showChat() {
    ui::push(_context, new ChatPage(_controller));
}

} // namespace quorvia
