/*
 * Plays the host's side of the channels in memory. `send` records a call and queues its answer,
 * and `_answer` then looks for a script before it turns to the handler of the call's channel. The
 * desktop and media handlers work from the shared `_desktop`, which tests may change between
 * calls. What neither a script nor a handler knows is answered with `NotImplemented`.
 */
#include "support/host/fake_host.h"

#include <QImage>

#include <utility>

namespace quorvia::testing {

using namespace host_api;

namespace {

// Sealing keeps no state, so that a credential outlives a restart with a new fake.
constexpr QByteArrayView kSealPrefix = "sealed:";

// The prefix is followed by the UTF-8 bytes in hex: "ab" becomes "sealed:6162", which `unprotect`
// turns back.
Reply protect(const QString& plaintext) {
    if (plaintext.isEmpty()) {
        return Error{"dpapi_protect_failed", "Windows could not protect the credential"};
    }
    return Success{kSealPrefix.toByteArray().append(plaintext.toUtf8().toHex())};
}

Reply unprotect(const QByteArray& sealed) {
    if (!sealed.startsWith(kSealPrefix)) {
        return Error{"dpapi_unprotect_failed", "Windows could not decrypt the credential"};
    }
    return Success{QString::fromUtf8(QByteArray::fromHex(sealed.mid(kSealPrefix.size())))};
}

// Empty bytes stand for an empty clipboard, which is a success without a value and not an error.
Reply bytesOrNull(const QByteArray& bytes) {
    return bytes.isEmpty() ? Success{} : Success{bytes};
}

} // namespace

void FakeHost::send(QString channel, MethodCall call, ReplyHandler onReply) {
    _calls.push_back({channel, call});
    auto deliver = [this, channel = std::move(channel), call = std::move(call), onReply = std::move(onReply)] {
        onReply(_answer(channel, call));
    };
    // Queued, so the reply never arrives inside `send`. The answer is worked out on delivery, so a
    // script set after `send` returns still applies, and a fake destroyed before then sends no
    // reply.
    QMetaObject::invokeMethod(this, std::move(deliver), Qt::QueuedConnection);
}

Reply FakeHost::_answer(const QString& channel, const MethodCall& call) {
    // Scripts go by method name alone, whatever the channel.
    if (const auto scripted = _scripts.find(call.method); scripted != _scripts.end()) {
        return scripted->second(call);
    }
    if (channel == kDesktopChannel) {
        return _answerDesktop(call);
    }
    if (channel == kMediaPermissionsChannel) {
        return _answerMedia(call);
    }
    return NotImplemented{};
}

Reply FakeHost::_answerDesktop(const MethodCall& call) {
    const QString& method = call.method;
    if (method == "readClipboardPng") {
        return bytesOrNull(_desktop.clipboardPng);
    }
    if (method == "readFreltoClipboardJson") {
        return bytesOrNull(_desktop.quickPhrasePayload);
    }
    if (method == "writeClipboardImage") {
        // True only if the file at `path` loads as an image.
        return Success{!QImage(call.argument<QString>("path")).isNull()};
    }
    if (method == "protectCredential") {
        return protect(call.argument<QString>("plaintext"));
    }
    if (method == "unprotectCredential") {
        return unprotect(call.argument<QByteArray>("protected"));
    }
    if (method == "setupTray") {
        return Success{_desktop.trayAvailable};
    }
    if (method == "isWindowForeground") {
        return Success{_desktop.foreground};
    }
    if (method == "showWindow") {
        // Kept, so that a later `isWindowForeground` answers true.
        _desktop.foreground = true;
        return Success{};
    }
    if (QStringList{"setUnread", "showNotification", "launchNewAccount", "exitApplication"}.contains(method)) {
        return Success{};
    }
    return NotImplemented{};
}

Reply FakeHost::_answerMedia(const MethodCall& call) const {
    if (call.method == "status" || call.method == "request") {
        // Only the devices asked for count: with the camera denied, a call for the microphone
        // alone still succeeds with true.
        return Success{(!call.argument<bool>("microphone") || _desktop.microphoneAllowed) &&
                       (!call.argument<bool>("camera") || _desktop.cameraAllowed)};
    }
    if (call.method == "openSettings") {
        return Success{true};
    }
    return NotImplemented{};
}

} // namespace quorvia::testing
