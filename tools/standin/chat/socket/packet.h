#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QVariant>

#include <optional>

namespace standin::chat {

enum class Command {
    Heartbeat = 1,
    Tip = 16,
    Handshake = 600,
    SendToPeer = 602,
    PeerMessage = 603,
    AskPeerHistory = 604,
    PeerHistory = 605,
    SendToGroup = 606,
    GroupMessage = 607,
    AskGroupHistory = 620,
    GroupHistory = 621,
    GroupMute = 622,
    MessageOperation = 700,
    Error = 701,
    MarkRead = 708,
    EnterOrLeave = 710,
    UserEvent = 738,
    GroupSync = 750,
    InviteToCall = 800,
    CallInvitation = 801,
    ReplyToCall = 802,
    CallReplied = 803,
    SendOffer = 804,
    CallOffer = 805,
    SendAnswer = 806,
    CallAnswer = 807,
    EndCall = 812,
    CallEnded = 813,
    CancelCall = 814,
    CallCancelled = 815,
    CallResponse = 888,
    DeviceSync = 911,
};

/// A command and its body. In a frame, the command takes five digits and the body follows as JSON.
struct Packet {
    Command command = Command::Heartbeat;
    QJsonObject body;

    /// None for a frame that is no packet.
    static std::optional<Packet> parse(const QByteArray& frame);

    QString text() const;
    /// The content of a binary frame: the bytes 0x00 and 0x78, then the text as a gzip member.
    QByteArray compressed() const;

    /// A value of the body as text or as a number, whichever of the two it was sent as.
    QString string(const QString& key) const { return body.value(key).toVariant().toString(); }
    qint64 number(const QString& key) const { return string(key).toLongLong(); }
};

} // namespace standin::chat
