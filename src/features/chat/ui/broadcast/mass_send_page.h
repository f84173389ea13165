#pragma once

#include "features/chat/domain/directory/contact.h"
#include "features/chat/domain/directory/group.h"
#include "features/chat/ui/broadcast/broadcast_draft.h"
#include "features/chat/ui/broadcast/broadcast_selection.h"
#include "features/chat/ui/broadcast/voice_clip_recorder.h"
#include "shared/components/kit/kit.h"

#include <memory>

namespace quorvia {

class ChatController;

/// Sends one text, picture or voice clip to up to a thousand chosen friends and groups. It is the home's broadcast
/// tab, where it keeps its selection and content between visits, and a page of its own elsewhere.
class MassSendPage : public ui::Page {
public:
    struct Options {
        /// The home's tab, as opposed to a pushed page that closes after a broadcast.
        bool embedded = false;
        /// Whether it is meant to be seen. Every return to the tab reloads the directory and the labels.
        bool active = true;
    };

    MassSendPage(ChatController& controller, Options options);

    void setActive(bool active);

protected:
    void sync() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    [[nodiscard]] QWidget* _buildHeader();
    [[nodiscard]] QWidget* _buildLabels();
    [[nodiscard]] QWidget* _buildComposer();
    [[nodiscard]] QWidget* _buildSendButton();
    [[nodiscard]] ui::ListRows _rows();
    [[nodiscard]] bool _isRecording() const { return _recorder->isRecording(); }

    Task<> _load();
    Task<> _send();
    Task<> _openHistory();
    Task<> _pickImage();
    void _toggleRecording();
    void _toggleLabel(const KivFriendLabel& label);
    /// Applies a change of the selection, or says why it was refused.
    void _change(BroadcastSelection::Outcome outcome);
    void _clearContent();
    void _draftChanged() { ++_draftRevision.edit(); }

    ChatController& _controller;
    Options _options;
    BroadcastSelection _selection;
    BroadcastDraft _draft;
    ui::State<int> _selectionRevision{this};
    ui::State<int> _draftRevision{this};
    ui::State<QList<KivFriendLabel>> _labels{this};
    ui::State<QString> _query{this};
    ui::State<bool> _loading{this, true};
    ui::State<bool> _sending{this};
    ui::State<QString> _labelError{this};
    QList<KivContact> _visibleContacts;
    QList<KivGroup> _visibleGroups;
    ui::Stamp _listed;
    ui::TextField* _content;
    ui::PaintedList* _list;
    /// Goes first, so that it discards its recording while the page is whole.
    std::unique_ptr<VoiceClipRecorder> _recorder;
};

} // namespace quorvia
