#pragma once

/// Numbers of the wire protocol. They stay plain integers, since values that we do not know pass through.
namespace quorvia {

struct ContentType {
    static constexpr int kText = 1;
    static constexpr int kFile = 3;
    static constexpr int kVoice = 4;
    static constexpr int kVideo = 5;
    /// Also a sticker, which carries a flag.
    static constexpr int kImage = 6;
    static constexpr int kCard = 9;
    static constexpr int kVideoCall = 10;
    static constexpr int kVoiceCall = 11;
    /// Never shown.
    static constexpr int kSystemPayload = 13;
};

struct ChatMode {
    static constexpr int kOneToOne = 1;
    static constexpr int kGroup = 2;
};

struct GroupRole {
    static constexpr int kUnknown = 0;
    static constexpr int kOwner = 1;
    static constexpr int kMember = 2;
    static constexpr int kManager = 3;
};

struct GroupSwitch {
    static constexpr int kOn = 1;
    static constexpr int kOff = 2;
};

} // namespace quorvia
