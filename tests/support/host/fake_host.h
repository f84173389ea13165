#pragma once

#include "host_api/host_api.h"

#include <QObject>

#include <functional>
#include <map>
#include <vector>

namespace quorvia::testing {

/// Answers the host's channels from memory and records every call.
class FakeHost final : public QObject, public host_api::Messenger {
public:
    struct RecordedCall {
        QString channel;
        host_api::MethodCall call;
    };

    /// What the pretended desktop holds. Tests set and read it freely.
    struct Desktop {
        bool trayAvailable = true;
        bool foreground = true;
        bool microphoneAllowed = true;
        bool cameraAllowed = true;
        QByteArray clipboardPng;
        QByteArray quickPhrasePayload;
    };

    using Script = std::function<host_api::Reply(const host_api::MethodCall&)>;

    void send(QString channel, host_api::MethodCall call, host_api::ReplyHandler onReply) override;

    /// Replaces the usual answer to `method`.
    void script(const QString& method, Script answer) { _scripts[method] = std::move(answer); }

    [[nodiscard]] Desktop& desktop() { return _desktop; }
    [[nodiscard]] const std::vector<RecordedCall>& calls() const { return _calls; }

private:
    host_api::Reply _answer(const QString& channel, const host_api::MethodCall& call);
    host_api::Reply _answerDesktop(const host_api::MethodCall& call);
    [[nodiscard]] host_api::Reply _answerMedia(const host_api::MethodCall& call) const;

    Desktop _desktop;
    std::map<QString, Script> _scripts;
    std::vector<RecordedCall> _calls;
};

} // namespace quorvia::testing
