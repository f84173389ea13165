#pragma once

#include "features/auth/data/kiv_app_state.h"
#include "features/home/ui/attention_marks.h"
#include "features/home/ui/home_session.h"
#include "features/home/ui/tray_sync.h"
#include "shared/components/kit/kit.h"

#include <QPointer>

namespace quorvia {

/// The signed-in home of one user: the session's objects, the rail, and the tab that it selects.
/// It exists only while that user is signed in; another user gets a new one.
class MainTabPage : public ui::Page {
    Q_OBJECT

public:
    explicit MainTabPage(KivAppState& appState);
    ~MainTabPage() override;

    [[nodiscard]] ChatController& controller() { return _session.controller(); }

private:
    /// The numbers are those of the operation log.
    enum class Tab { sessions = 0, friends = 1, massSend = 2, collaboration = 3, mine = 4 };

    [[nodiscard]] QWidget* _rail();
    [[nodiscard]] QWidget* _brand();
    [[nodiscard]] QWidget* _conversations();
    [[nodiscard]] QWidget* _otherTabs();
    [[nodiscard]] ui::Condition _isSelected(Tab tab) const;
    [[nodiscard]] bool _hasMineAttention();

    void _selectDesktopTab(Tab tab);
    Task<> _downloadWindowsCrashReports();
    Task<> _openDesktopAccountWindow();

    void opened() override;
    void resizeEvent(QResizeEvent* event) override;

    KivAppState& _appState;
    HomeSession _session;
    TraySync _tray{_session};
    AttentionMarks _marks;
    ui::State<Tab> _tab{this, Tab::sessions};
    QWidget* _frame;
    /// Over every page of the window, pushed ones too, while this home lasts.
    QPointer<QWidget> _callOverlay;
};

} // namespace quorvia
