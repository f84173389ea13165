#pragma once

#include "shared/components/kit/binding/dynamic.h"

namespace quorvia {

/// The band at the top of the sign-in screens.
class LoginHeader : public ui::Slot {
public:
    struct Options {
        ui::Text title;
        /// The text button in the top right corner, which is disabled without `onAction`.
        ui::Text actionLabel;
        ui::Action onAction;
        bool showBadge = true;
        ui::Condition actionEnabled = true;
        /// Rounds the upper corners, for a header at the top of a card.
        int topRadius = 0;
    };

    explicit LoginHeader(const Options& options);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* _badge = nullptr;
    int _topRadius;
};

} // namespace quorvia
