/*
 * Keeps the review status, the photo paths and the busy flags as `ui::State` members, which the
 * page's widgets read and its tasks write.
 */
#pragma once

#include "features/mine/ui/profile/real_name_status.h"
#include "shared/components/kit/kit.h"

namespace quorvia {

class KivAppState;
class ProfileCalls;

/// Shows how the real-name verification stands, and submits the identity card for review.
class RealNamePage final : public ui::Page {
    Q_OBJECT

public:
    explicit RealNamePage(KivAppState& appState);

private:
    [[nodiscard]] QWidget* _statusCard();
    // The tile reads and writes through `path` after this call has returned, so the state must
    // outlive the tile.
    [[nodiscard]] QWidget* _documentPickerTile(const QString& label, ui::State<QString>* path);

    Task<> _loadStatus();
    Task<> _pickDocument(ui::State<QString>* path);
    Task<> _submit();

    ProfileCalls& _calls;
    ui::State<RealNameStatus> _status{this};
    ui::State<QString> _frontPath{this};
    ui::State<QString> _backPath{this};
    // Starts true, so that the form stays hidden until the first status request has ended.
    ui::State<bool> _loading{this, true};
    ui::State<bool> _submitting{this};
    ui::TextField* _name = ui::textField({.label = u"真实姓名"_s});
    ui::TextField* _idNumber = ui::textField({.label = u"身份证号码"_s});
};

} // namespace quorvia
