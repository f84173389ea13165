#pragma once

#include "features/chat/data/call/rtc_engine.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

class ChatController;
class MeetingRoom;
class MeetingTileGrid;

/// The enterprise's own video meeting room: a lobby that starts or joins a meeting by its six-digit number, and the
/// room with everyone's video and the four controls. Leaving the screen leaves the meeting.
class InternalMeetingPage final : public ui::Page {
    Q_OBJECT

public:
    struct Options {
        /// Stands in the number field at first.
        QString initialMeetingNumber;
        bool isOrganizer = false;
        bool canCreateMeeting = false;
        RtcEngineFactory createEngine = createRtcEngine;
    };

    InternalMeetingPage(ChatController& controller, Options options);

    [[nodiscard]] MeetingRoom& room() const { return *_room; }

protected:
    void sync() override;

private:
    [[nodiscard]] QWidget* _lobby();
    [[nodiscard]] QWidget* _meetingRoom();
    [[nodiscard]] QWidget* _roomButton(ui::Value<ui::Icon> icon, ui::Text caption, ui::Action onPress, QColor ground);

    MeetingRoom* _room;
    ui::TextField* _number;
    MeetingTileGrid* _tiles = nullptr;
};

} // namespace quorvia
