/*
 * Carries out what a user can do with chat messages, offered in a menu at the pointer or, when no
 * position is given, in a dialog. MessageMenus is the way in: open picks between the two or,
 * during a selection, toggles the message instead. The longer actions are coroutines in the
 * unnamed namespace that await files, prompts or the controller and then tell the result on the
 * page. A chosen entry starts its task without waiting for it, so file and recall failures are
 * caught inside those coroutines. Changes to the selection are announced through _changed.
 */
#include "features/chat/ui/actions/message_menus.h"

#include "core/diagnostics/kiv_operation_log.h"
#include "core/network/api_errors.h"
#include "core/platform/host_channel.h"
#include "core/platform/kiv_desktop_file_saver.h"
#include "core/platform/kiv_file_opener.h"
#include "core/platform/kiv_windows_desktop.h"
#include "features/chat/data/api/group_api.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/message/media_info.h"
#include "features/chat/ui/conversation/message_selection.h"
#include "shared/components/image/kiv_safe_avatar.h"
#include "shared/components/kit/kit.h"
#include "shared/components/outcome.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

namespace quorvia {
namespace {

bool isMine(const ChatController& controller, const KivMessage& message) {
    return message.senderUid() == controller.currentUserId();
}

// Looks at the chat that is open now, not at the message; with no open chat the answer is false.
bool isInGroup(const ChatController& controller) {
    return controller.activeChat() && controller.activeChat()->isGroup();
}

// The kinds listed here must match those downloadablePath can fetch, or an entry would be offered
// that ends in an empty path. A recalled message has no file, whatever its kind.
bool hasFile(const KivMessage& message) {
    const int kind = message.contentType();
    return !message.recalled() &&
           (kind == ContentType::kFile || kind == ContentType::kVideo || kind == ContentType::kImage);
}

// A text made only of blanks leaves nothing worth copying, so the entry is hidden for it.
bool canCopyText(const KivMessage& message) {
    return message.contentType() == ContentType::kText && !message.recalled() && !isBlank(message.text());
}

// Only the user's own text can be edited, and only while it stands. A missing mid and an empty one
// are treated alike: without it the message cannot be edited.
bool canEdit(const ChatController& controller, const KivMessage& message) {
    return isMine(controller, message) && message.contentType() == ContentType::kText && !message.recalled() &&
           !message.mid().value_or(QString()).isEmpty();
}

// Empty when there is no media info, no file name or a name of blanks, so callers put it first in
// a list of candidates and fall back to the local file's name.
QString mediaFileName(const KivMessage& message) {
    const std::optional<KivMediaInfo> media = firstMediaInfo(message);
    return media ? trim(media->filename.value_or(QString())) : QString();
}

QString failureText(const std::exception& failure) {
    return userFacingNetworkError(failure);
}

/// The local file of a file, video or picture, downloaded first if need be; empty for other kinds.
Task<QString> downloadablePath(ChatController* controller, KivMessage message) {
    switch (message.contentType()) {
    case ContentType::kFile:
        co_return co_await controller->fileMessageFilePath(message);
    case ContentType::kVideo:
        co_return co_await controller->videoMessageFilePath(message);
    case ContentType::kImage:
        co_return co_await controller->imageMessageFilePath(message);
    default:
        co_return QString();
    }
}

/// Answers the text that tells the user where the file went.
Task<QString> saveFileTo(QString source, QString target) {
    // An empty answer means saveCopyAs returned true. Callers show any other answer in place of
    // their own success text.
    co_return co_await KivDesktopFileSaver::saveCopyAs(source, target) ? QString() : u"文件已经保存在该位置"_s;
}

// Keeps a cancel apart from an empty answer: nullopt when the prompt gives no text, otherwise the
// trimmed text. Input of three spaces therefore arrives as an empty string, and callers must check
// for both.
Task<std::optional<QString>> askForText(QWidget* page, QString title, ui::TextFieldOptions field, QString confirm) {
    std::optional<QString> text = co_await ui::prompt(page, {.title = title, .field = field, .confirm = confirm});
    co_return text ? std::optional(trim(*text)) : std::nullopt;
}

// An empty list gets a centred line of its own, so the dialog is never blank.
QWidget* readersList(const ChatController& controller, const QList<KivGroupMember>& readers) {
    if (readers.isEmpty()) {
        return ui::column({ui::label(u"暂无其他成员已读"_s, ui::type::kSecondary, {.alignment = Qt::AlignHCenter})},
                          {.padding = {24, 36}});
    }
    ui::Items tiles;
    for (const KivGroupMember& reader : readers) {
        // A missing avatar and an address that cannot be resolved both end as an empty url, so
        // neither keeps the reader out of the list; the icon is passed along in every case.
        const QString url = controller.resourceUrl(reader.avatar.value_or(QString())).value_or(QString());
        tiles.emplace_back(ui::tile({.leading = new KivSafeAvatar({.url = url, .icon = "person"_icon}),
                                     .title = reader.name,
                                     .subtitle = u"UID："_s + reader.uid,
                                     .chevron = false}));
    }
    return ui::scroll(ui::column(tiles, {.gap = 0, .padding = {12, 0}}));
}

// The list comes by value, so the coroutine keeps its own copy while the dialog is open.
Task<> showReaders(QWidget* page, const ChatController* controller, QList<KivGroupMember> readers) {
    auto* dialog = new ui::Dialog(QString::number(readers.size()) + u" 人已读"_s);
    dialog->setListBody(readersList(*controller, readers));
    dialog->setPanelWidth(420);
    dialog->setActions({dialog->cancelButton(u"关闭"_s)});
    co_await ui::present(page, dialog);
}

// The menu opens only after the recall check and, for some messages, the request for readers have
// ended. Which entries are shown is settled at that moment and not tested again when one is
// chosen.
Task<> runDesktopMenu(QWidget* page, ChatController* controller, MessageMenus* actions, KivMessage message,
                      QPoint position) {
    const bool canRecall = co_await controller->canRecallMessageAsCurrentUserForDesktopMenu(message);
    // Nullopt hides the entry, while an empty list still shows it as "0 人已读" and a list of three
    // as "3 人已读". Only a request that succeeds sets it.
    std::optional<QList<KivGroupMember>> readers;
    const QString mid = message.mid().value_or(QString());
    // Readers are requested only for the user's own message in a group, while it is not recalled
    // and has a mid to ask with. Any other message opens its menu without this request.
    if (isMine(*controller, message) && isInGroup(*controller) && !message.recalled() && !mid.isEmpty()) {
        try {
            readers = co_await controller->repository()->groups().groupMessageReaders(mid);
        } catch (const std::exception&) {
            // The entry is simply left out.
        }
    }
    // The recall check above can also allow other members' messages, so this picks the label that
    // says whose message goes.
    const bool mine = isMine(*controller, message);
    const bool picture = message.contentType() == ContentType::kImage && !message.recalled();
    // Makes a menu callback from a task method. The message comes in by reference, but the capture
    // by value stores a copy of it; the callback needs that, as it can run after this coroutine
    // has ended.
    const auto run = [](Task<> (MessageMenus::*action)(KivMessage), MessageMenus* actions, const KivMessage& message) {
        return [=] { (actions->*action)(message); };
    };
    ui::showMenu(
        page, position,
        {
            {.text = QString::number(readers ? readers->size() : 0) + u" 人已读"_s,
             .icon = "check2-all"_icon,
             .onChosen = [page, controller,
                          readers] { showReaders(page, controller, readers.value_or(QList<KivGroupMember>())); },
             .shown = readers.has_value()},
            {.text = u"复制"_s,
             .icon = "files"_icon,
             .onChosen = [actions, message] { actions->copyText(message); },
             .shown = canCopyText(message)},
            {.text = u"复制图片（可粘贴到桌面）"_s,
             .icon = "clipboard2"_icon,
             .onChosen = run(&MessageMenus::copyImage, actions, message),
             .shown = picture},
            {.text = u"引用"_s, .icon = "reply"_icon, .onChosen = [actions, message] { actions->quote(message); }},
            {.text = u"转发"_s,
             .icon = "share"_icon,
             .onChosen = [actions, message] { actions->forward({message}); },
             .shown = actions->canForward()},
            {.text = u"收藏"_s,
             .icon = "bookmark-plus"_icon,
             .onChosen = run(&MessageMenus::favorite, actions, message)},
            {.text = u"下载到桌面"_s,
             .icon = "download"_icon,
             .onChosen = run(&MessageMenus::downloadToDesktop, actions, message),
             .shown = hasFile(message)},
            {.text = u"另存为"_s,
             .icon = "box-arrow-down"_icon,
             .onChosen = run(&MessageMenus::saveAs, actions, message),
             .shown = hasFile(message)},
            {.text = u"多选"_s,
             .icon = "list-check"_icon,
             .onChosen = [actions, message] { actions->select(message); }},
            {.text = mine ? u"撤回"_s : u"撤回成员消息"_s,
             .icon = "arrow-counterclockwise"_icon,
             .onChosen = run(&MessageMenus::recall, actions, message),
             .shown = canRecall},
            {.text = u"修改文字"_s,
             .icon = "pencil"_icon,
             .onChosen = run(&MessageMenus::edit, actions, message),
             .shown = canEdit(*controller, message)},
            {.text = u"举报"_s, .icon = "flag"_icon, .onChosen = run(&MessageMenus::report, actions, message)},
            {.text = u"删除"_s,
             .icon = "trash"_icon,
             .onChosen = [actions, message] { actions->remove({message}); },
             .danger = true,
             .dividerBefore = true},
        },
        {.itemHeight = 48});
}

// Unlike the desktop menu, this awaits nothing before it opens: it asks for no readers, and recall
// is offered for the user's own messages only, by a test that answers at once.
Task<> runActionDialog(QWidget* page, ChatController* controller, MessageMenus* actions, KivMessage message) {
    const bool mine = isMine(*controller, message);
    const bool picture = message.contentType() == ContentType::kImage && !message.recalled();
    auto* dialog = new ui::Dialog(u"消息操作"_s);
    // The defaults let an entry stop after its act. An entry that sets danger must also spell out
    // shown, as the last one does with true, true.
    struct Entry {
        QString label;
        ui::Icon icon;
        std::function<void()> act;
        bool shown = true;
        bool danger = false;
    };
    // Binds the message once, so an entry below needs to name only the method.
    const auto call = [actions, message](Task<> (MessageMenus::*action)(KivMessage)) {
        return [actions, message, action] { (actions->*action)(message); };
    };
    const std::vector<Entry> entries{
        {u"复制"_s, "files"_icon, [actions, message] { actions->copyText(message); }, canCopyText(message)},
        {u"引用"_s, "reply"_icon, [actions, message] { actions->quote(message); }},
        {u"转发"_s, "share"_icon, [actions, message] { actions->forward({message}); }, actions->canForward()},
        {u"收藏"_s, "bookmark-plus"_icon, call(&MessageMenus::favorite)},
        {u"保存到相册"_s, "image"_icon, call(&MessageMenus::saveImage), picture},
        {u"添加到表情"_s, "emoji-smile"_icon, call(&MessageMenus::addToStickers), picture},
        {u"多选"_s, "list-check"_icon, [actions, message] { actions->select(message); }},
        {u"撤回"_s, "arrow-counterclockwise"_icon, call(&MessageMenus::recall),
         mine && controller->canRecallMessage(message)},
        {u"修改文字"_s, "pencil"_icon, call(&MessageMenus::edit), canEdit(*controller, message)},
        {u"举报"_s, "flag"_icon, call(&MessageMenus::report)},
        {u"删除"_s, "trash"_icon, [actions, message] { actions->remove({message}); }, true, true},
    };
    ui::Items tiles;
    for (const Entry& entry : entries) {
        if (entry.shown) {
            // The callback copies act, so it does not depend on the loop's reference into entries.
            tiles.emplace_back(ui::tile({.icon = entry.icon,
                                         .title = entry.label,
                                         .chevron = false,
                                         .tone = entry.danger ? std::optional(ui::Tone::Danger) : std::nullopt,
                                         .onTap = [dialog, act = entry.act] {
                                             // The dialog closes first because act may open
                                             // another one, such as the prompt for editing.
                                             dialog->pop();
                                             act();
                                         }}));
        }
    }
    dialog->setListBody(ui::scroll(ui::column(tiles, {.gap = 0, .padding = {12, 4, 12, 8}})));
    dialog->setPanelWidth(360);
    co_await ui::present(page, dialog);
}

Task<> copyImageOf(QWidget* page, ChatController* controller, KivMessage message) {
    try {
        const QString path = co_await controller->imageMessageFilePath(message);
        // A false answer and a general exception lead to the same advice, to download the picture
        // first.
        const bool copied = co_await KivWindowsDesktop::writeClipboardImage(path);
        ui::showMessage(page, copied ? u"图片已复制，可直接粘贴"_s : u"图片复制失败，请先下载后重试"_s);
    } catch (const MissingHostHandlerException&) {
        // Caught ahead of the general handler, so the user learns that copying is not supported
        // here instead of being told to download and try again.
        ui::showMessage(page, u"当前版本暂不支持复制图片"_s);
    } catch (const std::exception&) {
        ui::showMessage(page, u"图片复制失败，请先下载后重试"_s);
    }
}

/// Ends with the page, which the first parameter names.
Task<> forwardOf(QWidget* /*page*/, MessageMenus::Forward open, MessageMenus* actions, QList<KivMessage> messages) {
    // With no messages or no hook this ends at once and leaves the selection as it was.
    if (messages.isEmpty() || !open) {
        co_return;
    }
    // The picker tells how the job began.
    if (co_await open(messages)) {
        // Only a true answer ends the selection; after false the messages stay selected.
        // Forwarding one message from a menu also gets here, so leaving must work when no
        // selection is active.
        actions->exitSelection();
    }
}

Task<> downloadToDesktopOf(QWidget* page, ChatController* controller, KivMessage message) {
    try {
        const QString path = co_await downloadablePath(controller, message);
        // An empty path comes from a kind without a file. The second test stops a path that leads
        // to nothing on disk or to a directory, before any copy is tried.
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            ui::showMessage(page, u"文件下载失败，请稍后重试"_s);
            co_return;
        }
        // Candidates in order of preference: the name in the message, the name of the local file,
        // then a fixed text.
        const QString name = firstText({mediaFileName(message), QFileInfo(path).fileName(), u"下载文件"_s});
        const QString written = co_await KivDesktopFileSaver::downloadToDesktop(name, path);
        // The name is taken from the path that was written, so the user is told the right one even
        // where it differs from the name asked for.
        ui::showMessage(page, u"已下载到桌面："_s + QFileInfo(written).fileName());
    } catch (const std::exception& failure) {
        ui::showMessage(page, KivFileOpener::errorMessage(failure));
    }
}

Task<> saveImageOf(QWidget* page, ChatController* controller, KivMessage message) {
    try {
        const QString path = co_await controller->imageMessageFilePath(message);
        // Both save pickers in these actions are opened through this controller wrapper. The name
        // suggested for a picture is that of the local file, not the one in the message.
        const std::optional<QString> target = co_await controller->runWithTransientNativeUi([page, path] {
            return ui::pickSavePath(page,
                                    {.title = u"保存图片"_s,
                                     .suggestedName = KivDesktopFileSaver::safeFilename(QFileInfo(path).fileName()),
                                     .extensions = {u"png"_s, u"jpg"_s, u"jpeg"_s, u"gif"_s, u"webp"_s, u"bmp"_s}});
        });
        // Cancelling the picker is not a failure, so it ends without a message; a blank path is
        // treated the same way.
        if (!target || isBlank(*target)) {
            co_return;
        }
        const QString refused = co_await saveFileTo(path, *target);
        ui::showMessage(page, refused.isEmpty() ? u"图片已保存"_s : refused);
    } catch (const std::exception& failure) {
        ui::showMessage(page, failureText(failure));
    }
}

Task<> saveAsOf(QWidget* page, ChatController* controller, KivMessage message) {
    try {
        const QString path = co_await downloadablePath(controller, message);
        // Tested before the picker opens, so the user is not asked for a place when there is
        // nothing to save.
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            ui::showMessage(page, u"请先下载该文件后再另存为"_s);
            co_return;
        }
        // The sender chose the name: only its cleaned form may steer the dialog.
        const QString name = KivDesktopFileSaver::safeFilename(
            firstText({mediaFileName(message), QFileInfo(path).fileName(), u"file"_s}));
        const std::optional<QString> target = co_await controller->runWithTransientNativeUi(
            [page, name] { return ui::pickSavePath(page, {.title = u"另存为"_s, .suggestedName = name}); });
        if (!target || isBlank(*target)) {
            co_return;
        }
        // The copy is made from the local file, so the file in the chat stays where it is and can
        // be saved again.
        const QString refused = co_await saveFileTo(path, *target);
        ui::showMessage(page, refused.isEmpty() ? u"文件已保存"_s : refused);
    } catch (const std::exception& failure) {
        ui::showMessage(page, failureText(failure));
    }
}

// Wraps the controller call in a task without a result, for tellOutcome to await. It catches
// nothing, so a failure is left for tellOutcome to deal with.
Task<> saveAsSticker(ChatController* controller, KivMessage message) {
    co_await controller->saveImageMessageAsSticker(message);
}

Task<> recallOf(QWidget* page, ChatController* controller, KivMessage message) {
    try {
        // Kept so that an error left by an earlier action is not taken for this one's. If the
        // error was A before and is still A, the user reads "已撤回"; if it has become B, the user
        // reads B.
        const std::optional<QString> before = controller->error();
        co_await controller->recallMessage(message);
        // The controller leaves a reason where it refuses quietly, as for a message the server has not confirmed.
        const std::optional<QString> after = controller->error();
        ui::showMessage(page, after && after != before ? *after : u"已撤回"_s);
    } catch (const std::exception& failure) {
        ui::showMessage(page, failureText(failure));
    }
}

Task<> editOf(QWidget* page, ChatController* controller, KivMessage message) {
    const std::optional<QString> text = co_await askForText(page, u"修改文字消息"_s,
                                                            {.hint = u"请输入修改后的内容"_s,
                                                             .text = message.text(),
                                                             .minLines = 2,
                                                             .maxLines = 6,
                                                             .enterSubmits = true,
                                                             .maxLength = 4096,
                                                             .counter = false},
                                                            u"保存"_s);
    // Nothing is sent after a cancel, for an empty text or when the text is unchanged apart from
    // outer blanks. If the message is " hi ", an answer of "hi" counts as unchanged.
    if (!text || text->isEmpty() || *text == trim(message.text())) {
        co_return;
    }
    co_await tellOutcome(page, controller->editTextMessage(message, *text), u"消息已修改"_s);
}

Task<> reportOf(QWidget* page, ChatController* controller, KivMessage message) {
    const std::optional<QString> reason = co_await askForText(
        page, u"举报消息"_s, {.hint = u"请输入举报原因"_s, .minLines = 3, .maxLines = 5}, u"提交"_s);
    // A reason of blanks was trimmed to an empty text, so it ends like a cancel and no report is
    // sent.
    if (!reason || reason->isEmpty()) {
        co_return;
    }
    co_await tellOutcome(page, controller->reportMessage(message, *reason), u"已举报"_s);
}

} // namespace

// The actions receive the page, the controller and this object as plain pointers, so all three
// must still exist when an entry is chosen.
MessageMenus::MessageMenus(QWidget* page, ChatController& controller, MessageSelection& selection, Hooks hooks)
    : _page(page), _controller(controller), _selection(selection), _hooks(std::move(hooks)) {}

// During a selection a request for the menu only toggles the message, tells the hook and stops
// there.
void MessageMenus::open(const KivMessage& message, std::optional<QPoint> position) {
    if (_selection.isActive()) {
        _selection.toggle(message);
        return _changed();
    }
    // The message is also offered to the selection as the one to copy. The hook is told only when
    // the answer is true, and the menu opens either way.
    if (_selection.offerCopyTarget(message)) {
        _changed();
    }
    // Neither call is awaited, so open returns before the user has chosen anything.
    if (position) {
        runDesktopMenu(_page, &_controller, this, message, *position);
    } else {
        runActionDialog(_page, &_controller, this, message);
    }
}

// Copies the text as it stands, without trimming. It tests nothing itself; the menus call it only
// where canCopyText holds.
void MessageMenus::copyText(const KivMessage& message) {
    QGuiApplication::clipboard()->setText(message.text());
    ui::showMessage(_page, u"已复制"_s);
}

// The hook is optional, and without it quoting does nothing.
void MessageMenus::quote(const KivMessage& message) {
    if (_hooks.quote) {
        _hooks.quote(message);
    }
}

// From here on open toggles messages instead of showing a menu, until the selection ends.
void MessageMenus::select(const KivMessage& message) {
    _selection.start(message);
    _changed();
}

void MessageMenus::exitSelection() {
    _selection.exit();
    _changed();
}

// Nothing is copied when the selection finds no target among the messages passed in.
void MessageMenus::copyTargetImage(const QList<KivMessage>& messages) {
    if (const std::optional<KivMessage> target = _selection.copyTargetIn(messages)) {
        copyImage(*target);
    }
}

// An empty selection needs no test here, since forwardOf returns at once for an empty list.
void MessageMenus::forwardSelected(const QList<KivMessage>& messages) {
    forward(_selection.selectedIn(messages));
}

// The selected messages are read before the selection ends, as they are needed for the deletion.
// That is started but not awaited, so selection mode ends at once whatever the outcome, whereas
// forwarding keeps it until the hook answers true.
void MessageMenus::deleteSelected(const QList<KivMessage>& messages) {
    const QList<KivMessage> selected = _selection.selectedIn(messages);
    if (!selected.isEmpty()) {
        remove(selected);
        exitSelection();
    }
}

// Not a coroutine itself: it moves the message into one that takes it by value, so the copy lives
// as long as the work does. The other methods that hand over to such a coroutine do the same.
Task<> MessageMenus::copyImage(KivMessage message) {
    return copyImageOf(_page, &_controller, std::move(message));
}

// The hook is passed as a copy, and this object goes along so that the coroutine can end the
// selection afterwards.
Task<> MessageMenus::forward(QList<KivMessage> messages) {
    return forwardOf(_page, _hooks.forward, this, std::move(messages));
}

// The request is made while the arguments are evaluated; tellOutcome receives its task and the
// text to show on success.
Task<> MessageMenus::favorite(KivMessage message) {
    return tellOutcome(_page, _controller.favoriteMessage(message), u"已收藏"_s);
}

Task<> MessageMenus::downloadToDesktop(KivMessage message) {
    return downloadToDesktopOf(_page, &_controller, std::move(message));
}

// Pictures go to saveImage, whose picker is limited to image extensions and suggests the local
// file's name. Files and videos are offered under the name in the message, if it has one.
Task<> MessageMenus::saveAs(KivMessage message) {
    if (message.contentType() == ContentType::kImage) {
        return saveImage(std::move(message));
    }
    return saveAsOf(_page, &_controller, std::move(message));
}

Task<> MessageMenus::saveImage(KivMessage message) {
    return saveImageOf(_page, &_controller, std::move(message));
}

Task<> MessageMenus::addToStickers(KivMessage message) {
    return tellOutcome(_page, saveAsSticker(&_controller, std::move(message)), u"已保存到账号表情"_s);
}

Task<> MessageMenus::recall(KivMessage message) {
    return recallOf(_page, &_controller, std::move(message));
}

Task<> MessageMenus::edit(KivMessage message) {
    return editOf(_page, &_controller, std::move(message));
}

Task<> MessageMenus::report(KivMessage message) {
    return reportOf(_page, &_controller, std::move(message));
}

// One message and a whole selection share this path; the menus pass a list of one. No confirmation
// is asked for here.
Task<> MessageMenus::remove(QList<KivMessage> messages) {
    return tellOutcome(_page, _controller.deleteMessages(messages), u"已删除"_s);
}

// Called after every step here that changes the selection, so that whoever displays it can catch
// up. An unset hook is skipped.
void MessageMenus::_changed() {
    if (_hooks.selectionChanged) {
        _hooks.selectionChanged();
    }
}

} // namespace quorvia
