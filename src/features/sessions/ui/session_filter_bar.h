#pragma once

#include "features/sessions/ui/session_rules.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

class ChatController;

/// Splits the conversations into one-to-one and groups, and narrows the first to one of the user's friend labels.
class SessionFilterBar : public ui::View {
    Q_OBJECT

public:
    explicit SessionFilterBar(ChatController& controller);

    [[nodiscard]] QList<KivChat> visibleChats() const;
    /// Grows whenever the same conversations might be filtered differently.
    [[nodiscard]] int revision() const { return _filter.revision() + _labels.revision(); }

protected:
    void sync() override;

private:
    [[nodiscard]] QWidget* _kindButton(bool groups, const QString& name, ui::Icon icon, const SessionCount& count);
    [[nodiscard]] QWidget* _chip(ui::Text text, const SessionFilter& filter);
    [[nodiscard]] QWidget* _labelChips();
    Task<> _loadLabels();
    Task<> _createLabel();

    ChatController& _controller;
    SessionCount _peers;
    SessionCount _groups;
    ui::State<SessionFilter> _filter{this};
    ui::State<QList<KivFriendLabel>> _labels{this};
    ui::State<bool> _creatingLabel{this};
};

} // namespace quorvia
