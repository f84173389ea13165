#pragma once

#include "base/clock.h"
#include "features/chat/domain/conversation/system_notice.h"
#include "shared/components/kit/kit.h"

#include <QList>

namespace quorvia {

/// The enterprise's notices, one at a time. A tap opens a dialog that pages through them.
class SystemNoticeCarousel : public ui::View {
public:
    SystemNoticeCarousel();

    /// The rotation starts anew only when their ids have changed.
    void setNotices(const QList<KivSystemNotice>& notices);

private:
    void _syncTimer();
    Task<> _openNotice();
    [[nodiscard]] const KivSystemNotice& _shown() const { return _notices[_index()]; }
    [[nodiscard]] QString _key() const;
    [[nodiscard]] QWidget* _tile();

    QList<KivSystemNotice> _notices;
    ui::State<qsizetype> _index{this};
    bool _dialogOpen = false;
    Timer _timer;
};

} // namespace quorvia
