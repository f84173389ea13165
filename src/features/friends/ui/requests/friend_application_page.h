#pragma once

#include "features/navigation/screen_opener.h"
#include "shared/components/kit/kit.h"

#include <QString>

#include <optional>

namespace quorvia {

/// `name` is the sender's.
[[nodiscard]] QString defaultFriendApplicationGreeting(const QString& name);

/// Where a friend request is written. It sends nothing, and closes with a `KivFriendApplicationDraft`.
class FriendApplicationPage : public ui::Page {
public:
    struct Options {
        /// Of the user who is asked.
        QString name;
        QString avatarUrl;
        QString initialGreeting;
    };

    /// Pushes the page under its route name. Answers none when the user goes back.
    static Task<std::optional<KivFriendApplicationDraft>> compose(QWidget* context, const Options& options);

    explicit FriendApplicationPage(const Options& options);

private:
    void _submit();

    ui::TextField* _greeting;
    ui::TextField* _remark;
    ui::State<QString> _error{this};
};

} // namespace quorvia
