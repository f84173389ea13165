/*
 * Loads a group's notice and shows it in a tappable band, where a text wider than the line slides
 * to and fro. A load stops the timer, replaces the text, puts the line back at its start and
 * restarts the timer. Each tick may start one slide, whose animation feeds offsets to the line.
 * The band is shown only while the notice is not empty.
 */
#include "features/chat/ui/conversation/group_notice_ticker.h"

#include "base/error_hook.h"
#include "features/chat/data/api/group_api.h"
#include "features/chat/data/chat_repository.h"
#include "features/chat/data/controller/chat_controller.h"
#include "features/chat/domain/json_readers.h"
#include "shared/components/kit/kit.h"

#include <QResizeEvent>
#include <QVariantAnimation>

namespace quorvia {

namespace {

constexpr int kHeight = 40;
// Longer than a slide, so the text rests for about 2.3 seconds between two slides.
constexpr Duration kTickInterval = 3s;
constexpr int kSlideMilliseconds = 700;
constexpr ui::TextStyle kNoticeStyle = ui::TextStyle{13}.bold().in(ui::color::kAmberText);

QString groupIdOfChat(const KivChat& chat) {
    const QString& link = chat.chatlinkid();
    // The chat link is a candidate only when it starts with a minus sign; any other link
    // contributes an empty text.
    return firstText({chat.groupid(), groupIdOf(chat.raw()), link.startsWith(u'-') ? positiveId(link) : QString()});
}

class NoticeDialog final : public ui::Dialog {
public:
    explicit NoticeDialog(const QString& notice) : Dialog(u"群公告"_s) {
        setPanelWidth(520);
        setBody(ui::selectableText(notice));
        setActions({cancelButton(u"关闭"_s)});
    }
};

} // namespace

/// One line of text that shows the part of it at `offset`. The user cannot scroll it.
class SlidingLine final : public QWidget {
public:
    SlidingLine() : _text(ui::label({}, kNoticeStyle, {.lines = 1})) {
        // No layout manages the label. _place() sets its geometry, so it can be wider than this
        // widget, which clips it.
        _text->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(kNoticeStyle.lineHeight());
    }

    void setText(const QString& text) {
        _text->setText(text);
        _place();
    }

    /// How far the text reaches beyond the line.
    [[nodiscard]] int maxOffset() const { return std::max(0, _text->sizeHint().width() - width()); }
    void setOffset(int offset) {
        _offset = offset;
        _place();
    }

private:
    void resizeEvent(QResizeEvent*) override { _place(); }

    void _place() {
        // The offset is clamped when used, not when stored, so a resize needs only a new _place().
        // A 500 pixel text in a 300 pixel line at offset 200 shows its end; widened to 400, the
        // same offset counts as 100 and the end still meets the edge.
        const int shown = std::min(_offset, maxOffset());
        _text->setGeometry(-shown, 0, std::max(width(), _text->sizeHint().width()), height());
    }

    ui::Label* _text;
    int _offset = 0;
};

GroupNoticeTicker::GroupNoticeTicker(ChatController& controller, KivChat group)
    : _controller(controller),
      _group(std::move(group)),
      _line(new SlidingLine),
      _animation(new QVariantAnimation(this)) {
    _animation->setDuration(kSlideMilliseconds);
    _animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& offset) { _line->setOffset(offset.toInt()); });

    QWidget* content = ui::row({ui::icon("megaphone-fill"_icon, 16, ui::color::kAmberText), ui::expanded(_line),
                                ui::icon("chevron-right"_icon, 12, ui::color::kAmberText)},
                               {.gap = 8, .padding = {16, 0, 12, 0}});
    QWidget* line = ui::column({ui::expanded(content), ui::surface(ui::sized({.height = 1}, new QWidget),
                                                                   {.fill = ui::withOpacity(ui::color::kAmber, 40)})},
                               {.gap = 0});
    QWidget* tile = ui::tappable(u"群公告"_s, ui::surface(line, {.fill = ui::color::kAmberBand}),
                                 {.onTap = [this] { _openNotice(); }}, 0);
    setBody(ui::shownWhile([this] { return !_notice.isEmpty(); }, ui::sized({.height = kHeight}, tile)));
    _load();
}

GroupNoticeTicker::~GroupNoticeTicker() = default;

void GroupNoticeTicker::reload() {
    _load();
}

Task<> GroupNoticeTicker::_load() {
    const QString groupId = groupIdOfChat(_group);
    if (_loading || groupId.isEmpty()) {
        co_return;
    }
    _loading = true;
    // Set up before the await so that the flag falls however the coroutine ends. A flag left up
    // would make every later reload() return at once.
    const Finally done(this, [this] { _loading = false; });
    _tick.stop();
    try {
        const KivGroupProfile profile =
            co_await _controller.repository()->groups().groupProfile(groupId, _controller.currentUserId(), _group);
        _notice = trim(profile.info.notice);
    } catch (const std::exception&) {
        // A failure also drops the text of an earlier load, so the band disappears instead of
        // showing an old notice.
        _notice.clear();
    }
    // The slide must stop before the offset is reset, or its next value would move the new text.
    // With the direction cleared, the first slide goes towards the end.
    _animation->stop();
    _towardsEnd = false;
    _line->setOffset(0);
    _line->setText(_notice);
    requestSync();
    _startTicker();
}

void GroupNoticeTicker::_startTicker() {
    _tick.stop();
    if (!_notice.isEmpty()) {
        _tick.startPeriodic(kTickInterval, [this] { _slide(); });
    }
}

void GroupNoticeTicker::_slide() {
    // Measured at each tick, since a resize can make the text fit or overflow. While it fits, the
    // direction stays as it is.
    const int extent = _line->maxOffset();
    if (extent <= 0) {
        return;
    }
    // With an extent of 200, the first tick slides from 0 to 200 and the second from 200 back to
    // 0.
    _towardsEnd = !_towardsEnd;
    _animation->stop();
    _animation->setStartValue(_towardsEnd ? 0 : extent);
    _animation->setEndValue(_towardsEnd ? extent : 0);
    _animation->start();
}

Task<> GroupNoticeTicker::_openNotice() {
    if (!_notice.isEmpty()) {
        co_await ui::present(this, new NoticeDialog(_notice));
    }
}

} // namespace quorvia
