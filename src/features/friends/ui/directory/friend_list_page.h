#pragma once

#include "features/chat/domain/conversation/chat.h"
#include "features/chat/domain/directory/contact.h"
#include "features/friends/ui/directory/directory_list.h"
#include "shared/components/kit/kit.h"

#include <QList>

#include <optional>

namespace quorvia {

class ChatController;

/// The contacts tab: the directory of friends or groups at the left, and the chosen one's card at the right.
class FriendListPage : public ui::Page {
public:
    struct Options {
        /// Shows the conversation that was just opened in the controller. It may remove this page, and the pages
        /// pushed from here keep a copy of it.
        ui::Action onOpenChat;
        /// The entries that lead to these two screens are disabled without their action.
        ui::Action onMassSend;
        ui::Action onCreateGroup;
        /// Whether this is the selected tab.
        bool active = true;
    };

    FriendListPage(ChatController& controller, Options options);

    /// Every return to the tab reloads the labels, and the directory if it has never loaded.
    void setActive(bool active);

protected:
    void sync() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    /// What the rows were last made from.
    struct Listing {
        quint64 revision = 0;
        bool groups = false;
        QString selectedId;

        friend bool operator==(const Listing&, const Listing&) = default;
    };

    [[nodiscard]] QWidget* _buildEntries();
    [[nodiscard]] QWidget* _buildLabels();
    [[nodiscard]] QWidget* _buildGroupsTitle();
    [[nodiscard]] QWidget* _buildEmptyBlock();
    [[nodiscard]] QWidget* _buildProfile();
    [[nodiscard]] QList<DirectoryItem> _items() const;
    [[nodiscard]] qsizetype _labelContactCount(const KivFriendLabel& label) const;
    [[nodiscard]] ui::State<QString>& _selectedId() { return _showGroups() ? _selectedGroup : _selectedContact; }

    void _loadVisibleData();
    Task<> _loadLabels();
    Task<> _refreshAll();
    Task<> _createLabel();
    void _openItem(const QString& id);
    Task<> _showChat(Task<KivChat> opening);
    void _openLabel(const KivFriendLabel& label);
    void _openAddFriend();
    void _openApplications();

    ChatController& _controller;
    Options _options;
    ui::State<QList<KivFriendLabel>> _labels{this};
    ui::State<bool> _labelsLoading{this};
    ui::State<bool> _showGroups{this};
    ui::State<QString> _selectedContact{this};
    ui::State<QString> _selectedGroup{this};
    std::optional<Listing> _listing;
    /// The selected item while it is listed, else the first; none for an empty list.
    std::optional<DirectoryItem> _shown;
    DirectoryList* _list = nullptr;
    QWidget* _leftColumn = nullptr;
};

} // namespace quorvia
