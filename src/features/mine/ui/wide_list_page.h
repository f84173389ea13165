#pragma once

#include "shared/components/kit/kit.h"

namespace quorvia {

/// A page of cards in one scrolling list, which is capped and centred in a wide window and fills a narrow one.
class WideListPage : public ui::Page {
protected:
    WideListPage();

    [[nodiscard]] bool isWindowWide() const;
    [[nodiscard]] QWidget* list(const ui::Items& items, ui::ScrollOptions options = {});

    void resizeEvent(QResizeEvent* event) override;
};

} // namespace quorvia
