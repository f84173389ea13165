#include "features/sessions/ui/system_notice_carousel.h"

#include "features/chat/domain/json_readers.h"

#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>

#include <algorithm>

namespace quorvia {
namespace {

constexpr Duration kRotationInterval = 5s;
constexpr int kEntranceMilliseconds = 280;
constexpr double kEntranceRise = 0.08;
constexpr int kDialogWidth = 560;

QString positionText(qsizetype index, qsizetype count) {
    return count > 1 ? u"%1/%2"_s.arg(index + 1).arg(count) : QString();
}

/// Fades the widget in while it rises into its place.
void animateEntrance(QWidget* widget) {
    auto* fade = new QGraphicsOpacityEffect(widget);
    fade->setOpacity(0);
    widget->setGraphicsEffect(fade);

    auto* animation = new QVariantAnimation(widget);
    animation->setDuration(kEntranceMilliseconds);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QVariantAnimation::valueChanged, fade, [widget, fade](const QVariant& progress) {
        fade->setOpacity(progress.toDouble());
        widget->move(0, qRound((1 - progress.toDouble()) * kEntranceRise * widget->height()));
    });
    QObject::connect(animation, &QVariantAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
    animation->start();
}

class NoticeDialog : public ui::Dialog {
public:
    NoticeDialog(QList<KivSystemNotice> notices, qsizetype index) : _notices(std::move(notices)), _index(this, index) {
        const bool several = _notices.size() > 1;
        setPanelWidth(kDialogWidth);
        const auto title = [this] { return _shown().title.isEmpty() ? u"公告"_s : _shown().title; };
        setBody(ui::column({
            ui::row({ui::expanded(ui::label(title, ui::type::kTitle)),
                     ui::caption([this] { return positionText(_index(), _notices.size()); })}),
            ui::selectableText([this] { return _shown().content; }),
        }));
        setActions({
            several ? ui::textButton(u"上一条"_s, [this] { _turn(-1); }, {.icon = "chevron-left"_icon}) : nullptr,
            several ? ui::textButton(u"下一条"_s, [this] { _turn(1); },
                                     {.icon = "chevron-right"_icon, .iconAfterLabel = true})
                    : nullptr,
            cancelButton(u"关闭"_s),
        });
    }

private:
    [[nodiscard]] const KivSystemNotice& _shown() const { return _notices[_index()]; }
    void _turn(int step) { _index = (_index() + _notices.size() + step) % _notices.size(); }

    const QList<KivSystemNotice> _notices;
    ui::State<qsizetype> _index;
};

} // namespace

SystemNoticeCarousel::SystemNoticeCarousel() {
    setBody(ui::rebuiltOn([this] { return _key(); }, [this] { return _notices.isEmpty() ? nullptr : _tile(); }));
}

void SystemNoticeCarousel::setNotices(const QList<KivSystemNotice>& notices) {
    const bool sameIds = std::ranges::equal(_notices, notices, {}, &KivSystemNotice::id, &KivSystemNotice::id);
    _notices = notices;
    requestSync();
    if (!sameIds) {
        _index = notices.isEmpty() ? 0 : _index() % notices.size();
        _syncTimer();
    }
}

void SystemNoticeCarousel::_syncTimer() {
    _timer.stop();
    if (_notices.size() > 1 && !_dialogOpen) {
        _timer.startPeriodic(kRotationInterval, [this] { _index = (_index() + 1) % _notices.size(); });
    }
}

Task<> SystemNoticeCarousel::_openNotice() {
    if (_notices.isEmpty()) {
        co_return;
    }
    _dialogOpen = true;
    _syncTimer();
    co_await ui::present(this, new NoticeDialog(_notices, _index()));
    _dialogOpen = false;
    _syncTimer();
}

QString SystemNoticeCarousel::_key() const {
    return _notices.isEmpty() ? QString() : firstText({_shown().id, _shown().title, _index()});
}

QWidget* SystemNoticeCarousel::_tile() {
    const ui::Text title = [this] { return isBlank(_shown().title) ? u"系统公告"_s : trim(_shown().title); };
    QWidget* content = ui::row(
        {
            ui::icon("megaphone-fill"_icon, 18, ui::color::kAccentText),
            ui::expanded(ui::column(
                {
                    ui::row({ui::tag(u"公告"_s, ui::Tone::Accent),
                             ui::expanded(ui::label(title, ui::type::kBody, {.lines = 1}))}),
                    ui::label([this] { return trim(_shown().content); }, ui::type::kCaption, {.lines = 1}),
                },
                {.gap = 4})),
            ui::caption([this] { return positionText(_index(), _notices.size()); }),
            ui::icon("chevron-right"_icon, 12, ui::color::kHintText),
        },
        {.gap = 12, .padding = {16, 12}});

    QWidget* tile = ui::surface(ui::tappable(title, content, {.onTap = [this] { _openNotice(); }}, 0),
                                {.fill = ui::withOpacity(ui::color::kAccent, 6)});
    if (_timer.isActive() && isVisible() && height() > 0) {
        animateEntrance(tile);
    }
    return tile;
}

} // namespace quorvia
