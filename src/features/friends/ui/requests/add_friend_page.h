#pragma once

#include "features/chat/domain/directory/contact.h"
#include "shared/components/kit/kit.h"

#include <optional>
#include <vector>

namespace quorvia {

class ChatController;

/// Finds users of the enterprise, and opens a friend's conversation or sends a request to anybody else.
class AddFriendPage : public ui::Page {
public:
    struct Options {
        /// Runs once a friend's conversation is open and this page has closed.
        ui::Action onOpenChat;
        QString initialQuery;
        /// Searches for the initial query at once.
        bool autoSearch = false;
    };

    AddFriendPage(ChatController& controller, Options options);

protected:
    void opened() override;

private:
    struct Result {
        KivContact contact;
        bool isFriend = false;
    };

    [[nodiscard]] ui::TextField* _buildSearchField();
    [[nodiscard]] QWidget* _buildResult(const Result& result);
    Task<> _search();
    Task<Result> _marked(KivContact contact);
    Task<> _apply(KivContact contact);

    ChatController& _controller;
    Options _options;
    ui::State<std::vector<Result>> _results{this};
    ui::State<bool> _searching{this};
    ui::State<QString> _status{this};
    ui::State<std::optional<QString>> _applyingUid{this};
    ui::TextField* _query = _buildSearchField();
};

} // namespace quorvia
