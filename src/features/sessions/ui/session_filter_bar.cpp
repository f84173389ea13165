/*
 * Holds the chosen filter in `_filter` and applies it to the controller's chats on request. The
 * kind buttons and label chips write that state and take their selected look from it. `sync()`
 * recounts both kinds after the controller's `changed` signal, whereas the labels come from a
 * request of their own, made at construction and again after a label is created.
 */
#include "features/sessions/ui/session_filter_bar.h"

#include "features/chat/data/controller/chat_controller.h"

namespace quorvia {
namespace {

using Kind = SessionFilter::Kind;

constexpr int kMaxLabelNameSize = 20;
constexpr qint64 kLargestShownUnread = 999;

QString withCount(const QString& name, qsizetype count) {
    return name + u' ' + QString::number(count);
}

// Zero and below give an empty text, 999 gives "999" and 1000 gives "999+".
QString unreadText(qint64 unread) {
    if (unread <= 0) {
        return {};
    }
    return unread > kLargestShownUnread ? u"999+"_s : QString::number(unread);
}

} // namespace

SessionFilterBar::SessionFilterBar(ChatController& controller) : _controller(controller) {
    watch(&controller, &ChatController::changed);
    // The label row hides while groups are chosen. The chips are tied to `_labels`, so a newly
    // loaded list of labels brings new chips.
    setBody(ui::surface(
        ui::column(
            {
                ui::row({
                    ui::expanded(_kindButton(false, u"单聊"_s, "person"_icon, _peers)),
                    ui::expanded(_kindButton(true, u"群聊"_s, "people"_icon, _groups)),
                }),
                ui::shownWhile(
                    [this] { return _filter->kind != Kind::groups; },
                    ui::row(
                        {
                            ui::expanded(ui::scrollSideways(ui::rebuiltOn(_labels, [this] { return _labelChips(); }))),
                            ui::iconButton("plus-lg"_icon, u"新增好友分组"_s, [this] { _createLabel(); },
                                           {.busy = _creatingLabel}),
                        },
                        {.gap = 6})),
            },
            {.gap = 8}),
        {.padding = {12, 8}}));
    _loadLabels();
}

// The result is worked out at each call. A caller that keeps it can compare `revision()` and the
// controller's chats to learn when it is out of date.
QList<KivChat> SessionFilterBar::visibleChats() const {
    return _filter->apply(_controller.chats(), _labels());
}

void SessionFilterBar::sync() {
    _peers = SessionCount::of(_controller.chats(), false);
    _groups = SessionCount::of(_controller.chats(), true);
}

// The callbacks keep a reference to `count`, so it must be a member such as `_peers`. `sync()`
// overwrites that member in place, and the button then reads the new numbers.
QWidget* SessionFilterBar::_kindButton(bool groups, const QString& name, ui::Icon icon, const SessionCount& count) {
    // A label belongs to the one-to-one side: with `Kind::label` the comparison with groups is
    // false, so the button with `groups` false is the selected one.
    const auto selected = [this, groups] { return (_filter->kind == Kind::groups) == groups; };
    const auto ink = [selected] { return selected() ? ui::color::kAccentText : ui::color::kText; };
    const ui::Text text = [name, &count] { return withCount(name, count.conversations); };

    QWidget* content = ui::row(
        {
            ui::icon(icon, 16, ink),
            ui::label(text, [ink] { return ui::type::kButton.in(ink()); }, {.lines = 1}),
            ui::tag([&count] { return unreadText(count.unread); }, ui::Tone::Warning),
        },
        {.padding = 8, .justify = ui::Align::Center});
    // Replaces the whole filter, so a chosen label is dropped on a tap on either button.
    const ui::Gestures gestures{.onTap = [this, groups] { _filter = {groups ? Kind::groups : Kind::peers}; }};
    return ui::surface(ui::tappable(text, content, gestures),
                       {.fill = [selected] { return selected() ? ui::color::kAccentSoft : ui::color::kSurface; },
                        .outline = ui::color::kDivider,
                        .radius = 8});
}

// The chip's callbacks hold a copy of the filter and do not depend on the label it was made from.
QWidget* SessionFilterBar::_chip(ui::Text text, const SessionFilter& filter) {
    return ui::chip(std::move(text), {.selected = [this, filter] { return _filter() == filter; },
                                      .onTap = [this, filter] { _filter = filter; }});
}

QWidget* SessionFilterBar::_labelChips() {
    // The first chip stands for a default filter, which is also what `_filter` starts with. Its
    // count is a callback because `_peers` changes with each sync, whereas a label's count is
    // plain text until the chips are rebuilt.
    ui::Items chips{_chip([this] { return withCount(u"全部好友"_s, _peers.conversations); }, {})};
    for (const KivFriendLabel& label : _labels()) {
        chips.emplace_back(_chip(withCount(label.name, label.contacts.size()), {Kind::label, label.id}));
    }
    return ui::row(chips, {.gap = 6});
}

Task<> SessionFilterBar::_loadLabels() {
    try {
        // If the request throws, the assignment does not happen and the earlier labels stay.
        _labels = co_await _controller.friendLabels();
    } catch (const std::exception&) {
        // The list works without them.
    }
}

Task<> SessionFilterBar::_createLabel() {
    const std::optional<QString> answer =
        co_await ui::prompt(this, {
                                      .title = u"新增好友分组"_s,
                                      .field = {.hint = u"请输入分组名称"_s, .maxLength = kMaxLabelNameSize},
                                      .confirm = u"添加"_s,
                                  });
    // A dismissed prompt and a blank name both end here, before the button turns busy or a request
    // is made.
    if (!answer || isBlank(*answer)) {
        co_return;
    }
    const auto creating = _creatingLabel.raise();
    try {
        const QString id = co_await _controller.createFriendLabel(trim(*answer));
        // The labels are loaded before the new one is selected, so that the filter and the chips
        // can already find it.
        co_await _loadLabels();
        // Without an id there is nothing to select, so the current filter stays, though the label
        // is still reported as added.
        if (!id.isEmpty()) {
            _filter = {Kind::label, id};
        }
        ui::showMessage(this, u"分组已添加"_s);
    } catch (const std::exception& failure) {
        ui::showMessage(this, errorText(failure));
    }
}

} // namespace quorvia
