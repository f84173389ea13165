/*
 * Carries out a paste into the composer, with three possible sources on the clipboard: a quick
 * phrase, an image or plain text. The conversation open at the start is noted first and handed
 * down the whole path, since each read and send may suspend while the user moves elsewhere. Text
 * goes back through the target's insertText, while images and attachments are sent through the
 * controller. A flag shared through the target keeps a second quick phrase from starting while one
 * is being sent.
 */
#include "features/chat/ui/composer/paste_handler.h"

#include "base/async.h"
#include "base/files.h"
#include "base/text.h"
#include "base/worker.h"
#include "core/config/build_settings.h"
#include "core/diagnostics/kiv_operation_log.h"
#include "core/platform/host_channel.h"
#include "core/platform/kiv_frelto_clipboard.h"
#include "core/platform/kiv_windows_desktop.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/data/controller/library/local_files.h"
#include "features/chat/data/controller/rules/chat_identity.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QScopeGuard>

#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#endif

namespace quorvia {
namespace {

constexpr QStringView kImageExtensions[] = {u".jpg", u".jpeg", u".png", u".gif", u".webp", u".heic", u".heif", u".bmp"};

/// Ends the sending of a quick phrase, with the reason shown to the user.
class QuickPhraseStop : public std::exception {
public:
    explicit QuickPhraseStop(QString reason) : reason(std::move(reason)) {}
    QString reason;
};

// Lower case and the cut at "?" come before the comparison, so "Photo.PNG?x=1" is tested as
// "photo.png" and counts as an image.
bool isImagePath(const QString& path) {
    const QString name = path.toLower().section(u'?', 0, 0);
    return std::ranges::any_of(kImageExtensions, [&](QStringView extension) { return name.endsWith(extension); });
}

/// The unqualified name of the failure's class, for the log.
QString failureTypeName(const std::exception& failure) {
    const char* mangled = typeid(failure).name();
    QString name = QString::fromLatin1(mangled);
#if __has_include(<cxxabi.h>)
    int status = 0;
    // The demangled name comes in a buffer from malloc, so it has to go back through free. When
    // demangling gives null, the name from typeid is used as it is.
    if (char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status); readable) {
        name = QString::fromLatin1(readable);
        std::free(readable);
    }
#endif
    // Keeps what follows the last "::", so "quorvia::HostCallException" becomes
    // "HostCallException".
    return name.section(u"::"_s, -1);
}

void insertClipboardText(const PasteTarget& target) {
    if (const QString text = QGuiApplication::clipboard()->text(); !text.isEmpty()) {
        target.insertText(text);
    }
}

void recordClipboardImage(const QString& result, Json details) {
    KivOperationLog::record(u"chat"_s, u"windows_clipboard_image_sent"_s, {.result = result, .details = details});
}

/// Whether the conversation open now is the one that was open then, or none is open at either time.
bool isStillOpen(const ChatController& controller, const std::optional<KivChat>& then) {
    const std::optional<KivChat>& now = controller.activeChat();
    // Comparing the presence of both first means that, once now holds a value, then holds one too
    // and may be dereferenced.
    return now.has_value() == then.has_value() && (!now || sameChat(*now, *then));
}

// Sends the clipboard's image through a temporary file, or inserts the text when there is no
// image.
Task<> pasteNormally(PasteTarget target, std::optional<KivChat> startedIn) {
    QString path;
    bool keepFile = false;
    // Removes the temporary file on every way out, be it a switch of conversation, a finished send
    // or an exception, unless keepFile is set. It refers to the two locals above, which must
    // therefore be declared before it.
    const auto cleanUp = qScopeGuard([&path, &keepFile] {
        if (!path.isEmpty() && !keepFile) {
            QFile::remove(path);
        }
    });
    try {
        const std::optional<QByteArray> png = co_await KivWindowsDesktop::readClipboardPng();
        if (!png || png->isEmpty()) {
            insertClipboardText(target);
            co_return;
        }
        const QString file = BuildSettings::current().temporaryFolder + u"/kiv_clipboard_"_s +
                             QString::number(Clock::current().nowMs()) + u".png"_s;
        // The lambda owns a copy of the bytes while the worker writes them.
        co_await runOnWorker([file, bytes = *png] { writeFileAtomically(file, bytes); });
        // Set only after the write has succeeded, so the guard has nothing to remove when the
        // write fails.
        path = file;
        // Reading and writing the image took a while: it goes nowhere but where the paste began.
        if (!isStillOpen(*target.controller, startedIn)) {
            co_return;
        }
        const bool sent = co_await target.controller->sendImage(path, local_files::filenameFromPath(path));
        target.screen.showMessage(target.controller->error().value_or(QString()));
        // A failed echo is retried from this file, which therefore stays.
        keepFile = !sent && startedIn.has_value();
        recordClipboardImage(sent ? u"success"_s : u"error"_s, Json::object({{"byteCount", png->size()}}));
    } catch (const MissingHostHandlerException&) {
        // Without a host handler no image can be read, so the paste falls back to the text that Qt
        // provides, and no image failure is shown or logged.
        insertClipboardText(target);
    } catch (const std::exception& failure) {
        target.screen.showMessage(u"剪贴板图片发送失败，请重试"_s);
        // The log gets the class of the failure, not its message.
        recordClipboardImage(u"error"_s, Json::object({{"errorType", failureTypeName(failure)}}));
    }
}

// Sends the items one by one and waits for each attachment before the next item. The parameters
// are taken by value because they must outlive every suspension, and sendTo refers to one of them.
Task<> sendQuickPhrase(PasteTarget target, KivFreltoClipboardPayload payload, std::optional<KivChat> chat) {
    ChatController& controller = *target.controller;
    if (!chat) {
        target.screen.showMessage(u"请先进入要发送的会话"_s);
        co_return;
    }
    const KivChat& sendTo = *chat;
    const auto stillOpen = [&controller, &sendTo] {
        return controller.activeChat() && sameChat(*controller.activeChat(), sendTo);
    };
    // A switch to another conversation replaces the page, so the reason for stopping goes to the window.
    const QPointer<QWidget> window = target.screen.widget() ? target.screen.widget()->window() : nullptr;
    *target.quickPhraseSending = true;
    // The guard holds its own share of the flag, so the flag is cleared on every exit even when
    // the composer is already gone.
    const auto done = qScopeGuard([sending = target.quickPhraseSending] { *sending = false; });
    try {
        for (const KivFreltoClipboardItem& item : std::as_const(payload.items)) {
            // Asked again before each item, because the conversation may change during any wait.
            // If it changes while the second of three items is being sent, the third is not sent,
            // and the first two are not taken back.
            if (!stillOpen()) {
                throw QuickPhraseStop(u"会话已切换，已停止发送"_s);
            }
            if (item.isText()) {
                if (item.value.isEmpty()) {
                    continue;
                }
                if (!controller.sendText(item.value)) {
                    throw QuickPhraseStop(u"文字消息发送失败"_s);
                }
                // Gives way after each text, so that a switch of conversation can take effect
                // before the next item is checked.
                co_await nextTurn();
            } else if (item.isAttachment()) {
                const QString path = trim(item.value);
                if (!QFileInfo(path).isFile()) {
                    throw QuickPhraseStop(u"快捷短语中的附件不存在"_s);
                }
                const MediaKind kind = isImagePath(path) ? MediaKind::image : MediaKind::file;
                bool sent = false;
                try {
                    // Names the conversation explicitly, unlike sendText above, which is given
                    // only the text. An exception becomes a QuickPhraseStop so that its reason
                    // reaches the user.
                    sent = co_await controller.sendDesktopShortcutMedia(sendTo, kind, path,
                                                                        local_files::filenameFromPath(path));
                } catch (const std::exception& refusal) {
                    throw QuickPhraseStop(errorText(refusal));
                }
                if (!sent) {
                    // A blank error from the controller is replaced by a general reason, so the
                    // message does not end after its colon.
                    const QString error = trim(controller.error().value_or(QString()));
                    throw QuickPhraseStop(error.isEmpty() ? u"附件发送失败"_s : error);
                }
            }
        }
    } catch (const QuickPhraseStop& stop) {
        if (target.screen.isOpen()) {
            target.screen.showMessage(u"Frelto快捷短语已停止："_s + stop.reason);
        } else if (window) {
            // The window pointer turns null when the window is destroyed, and then the reason is
            // shown nowhere.
            ui::showMessage(window, u"Frelto快捷短语已停止："_s + stop.reason);
        }
    }
}

/// Inserts the texts of a quick phrase, or sends all its items, in order, to the conversation open when the paste
/// began. A switch to another conversation, a refusal or a missing file stops the rest.
Task<> applyQuickPhrase(PasteTarget target, KivFreltoClipboardPayload payload, std::optional<KivChat> startedIn) {
    // While a phrase is being sent, a second one is refused even if it would only insert text.
    // This function is no coroutine itself: it returns the task of the sending, or one that is
    // already finished.
    if (*target.quickPhraseSending) {
        target.screen.showMessage(u"Frelto快捷短语正在发送，请稍候"_s);
        return Task<>::ready();
    }
    if (payload.send) {
        return sendQuickPhrase(std::move(target), std::move(payload), std::move(startedIn));
    }
    for (const KivFreltoClipboardItem& item : std::as_const(payload.items)) {
        if (item.isText() && !item.value.isEmpty()) {
            target.insertText(item.value);
        }
    }
    return Task<>::ready();
}

} // namespace

Task<> pasteClipboard(PasteTarget target) {
    // Has to be read before the first co_await, or a switch during the clipboard read would make
    // the new conversation the target.
    const std::optional<KivChat> startedIn = target.controller->activeChat();
    std::optional<KivFreltoClipboardPayload> payload;
    try {
        if (const std::optional<QByteArray> bytes = co_await KivWindowsDesktop::readFreltoClipboardJson()) {
            payload = KivFreltoClipboardPayload::parse(*bytes);
        }
    } catch (const MissingHostHandlerException&) {
        // Without the host there is no quick-phrase tool either.
    } catch (const HostCallException&) {
        // A failed read or an invalid format ends the paste altogether. Only a clipboard without a
        // quick phrase, or a missing host, leads on to pasteNormally.
        target.screen.showMessage(u"Frelto快捷短语读取失败，已取消本次发送"_s);
        co_return;
    } catch (const PayloadFormatException&) {
        target.screen.showMessage(u"Frelto快捷短语格式无效，已取消本次发送"_s);
        co_return;
    }
    if (payload) {
        co_await applyQuickPhrase(target, std::move(*payload), startedIn);
    } else {
        co_await pasteNormally(std::move(target), startedIn);
    }
}

} // namespace quorvia
