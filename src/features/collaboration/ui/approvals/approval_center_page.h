#pragma once

#include "features/collaboration/data/collaboration_repository.h"
#include "features/collaboration/ui/common/list_loader.h"
#include "shared/components/kit/kit.h"

#include <functional>

namespace quorvia {

class ChatController;

/// The applications of one list, with the list they were loaded for: what a card offers depends on it, and a
/// card must not take up the actions of a list that the user has switched to meanwhile.
struct ApprovalList {
    ApprovalListMode mode = ApprovalListMode::mine;
    QList<EnterpriseApproval> approvals;
};

/// The applications that concern the user: their own, those waiting for their review and the finished ones. Here
/// the user files, reviews, follows and withdraws applications and works with their attachments.
class ApprovalCenterPage final : public ui::Page {
    Q_OBJECT

public:
    /// `onChanged` follows every change that the server accepted.
    ApprovalCenterPage(CollaborationRepository repository, ChatController& controller,
                       std::function<void()> onChanged = {});

protected:
    void opened() override;

private:
    struct ApprovalCard {
        ApprovalListMode loadedFor;
        EnterpriseApproval approval;

        friend bool operator==(const ApprovalCard&, const ApprovalCard&) = default;
    };

    [[nodiscard]] QWidget* _body();
    [[nodiscard]] QWidget* _card(const EnterpriseApproval& approval, ApprovalListMode loadedFor);
    [[nodiscard]] QWidget* _emptyView();
    [[nodiscard]] QString _ownUid() const;

    Task<> _load();
    Task<ApprovalList> _fetch(ApprovalFilter filter);
    void _setMode(ApprovalListMode mode);
    Task<> _search();
    Task<> _review(EnterpriseApproval approval, bool approve);
    Task<> _showSteps(EnterpriseApproval approval);
    Task<> _showAttachments(EnterpriseApproval approval);
    Task<> _withdraw(EnterpriseApproval approval);
    Task<> _create();
    /// Tells the opener and loads again, after a change that the server accepted.
    Task<> _changed();

    CollaborationRepository _repository;
    ChatController& _controller;
    std::function<void()> _onChanged;
    ListLoader<ApprovalList> _list{this};
    ui::State<ApprovalListMode> _mode{this, ApprovalListMode::mine};
    QString _keyword;
    /// A review or withdrawal runs, until the list has been loaded again; no second one starts meanwhile.
    ui::State<bool> _changing{this};
};

} // namespace quorvia
