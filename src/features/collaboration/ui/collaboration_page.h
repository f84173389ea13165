#pragma once

#include "features/collaboration/data/collaboration_repository.h"
#include "shared/components/kit/kit.h"

#include <array>
#include <optional>

namespace quorvia {

class ApiClient;
class ChatController;
class KivAppState;

/// The address of an enterprise's logo on the resource base, or empty for none. A reference from the server is
/// never read as a path of this computer, where a share's name would make the system contact another host.
[[nodiscard]] QString enterpriseLogoAddress(const ApiClient& api, const QString& logoUrl);

/// The collaboration tab: the enterprise's card over the tools that it has switched on, with their counts. Every
/// collaboration screen is opened from here, with this page's repository.
class CollaborationPage : public ui::Page {
    Q_OBJECT

public:
    CollaborationPage(KivAppState& appState, ChatController& controller);

    /// Whether the home shows this tab. The page loads either way, but names itself in the log only while shown.
    void setActive(bool active);

    [[nodiscard]] const CollaborationRepository& repository() const { return _repository; }
    [[nodiscard]] const CollaborationDashboard& dashboard() const { return _dashboard(); }

    /// The silent refresh of the counts, which the centres call after a change. Never fails.
    Task<> loadDashboard();

private:
    struct Tool;
    [[nodiscard]] static const std::array<Tool, 4>& _toolTable();

    [[nodiscard]] QWidget* _enterpriseCard();
    [[nodiscard]] QWidget* _failureStrip();
    [[nodiscard]] QWidget* _tools();
    [[nodiscard]] QWidget* _toolCard(const Tool& tool);
    void _openTool(const Tool& tool);
    void _openTasks();
    void _openSchedules();
    void _openApprovals();
    void _openMeetings();
    /// For a centre to call after a change that the server accepted.
    [[nodiscard]] std::function<void()> _dashboardRefresh();
    [[nodiscard]] bool _isWide() const;

    Task<> _load();
    Task<> _editEnterprise();

    void sync() override;
    void resizeEvent(QResizeEvent* event) override;

    KivAppState& _appState;
    ChatController& _controller;
    CollaborationRepository _repository;
    bool _active = false;
    ui::State<CollaborationDashboard> _dashboard{this};
    ui::State<bool> _loading{this, true};
    ui::State<std::optional<QString>> _error{this};
};

} // namespace quorvia
