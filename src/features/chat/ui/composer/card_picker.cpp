/*
 * Lets the user search friends or groups by name and sends the chosen one's card.
 * `pickAndSendCard()` loads the lists, presents the sheet and waits for the id it pops with; the
 * sheet itself only reads from the controller and sends nothing.
 */
#include "features/chat/ui/composer/card_picker.h"

#include "base/error_hook.h"
#include "features/chat/data/controller/chat_controller.h"
#include "shared/components/image/kiv_safe_avatar.h"
#include "shared/components/kit/kit.h"

namespace quorvia {
namespace {

constexpr int kHeightPercent = 72;

/// Pops with the id of the chosen friend or group.
class CardPicker final : public ui::Sheet {
public:
    CardPicker(const ChatController& controller, CardType type)
        : Sheet(type == CardType::group ? u"发送群名片"_s : u"发送好友名片"_s),
          _controller(controller),
          _ofGroups(type == CardType::group) {
        showDragHandle();
        QWidget* search = ui::searchField(
            {.hint = _ofGroups ? u"搜索群名称"_s : u"搜索好友名称"_s, .autofocus = true, .onChanged = _query.setter()});
        QWidget* results =
            ui::firstOf({{[this] { return _matches.empty(); },
                          ui::stateView({.icon = "search"_icon, .title = u"没有匹配的名片"_s})},
                         {true, ui::paintedList({.name = u"名片"_s, .rows = [this] { return _matches; }})}});
        setListBody(ui::column(
            {ui::column({ui::caption(u"只显示头像和名称，不显示账号或群号"_s), search}, {.padding = {24, 0}}),
             ui::expanded(results)}));
    }

private:
    // Rebuilds the rows from the controller's lists, in their order. Without the clearing, each
    // sync would add every match again.
    void sync() override {
        _matches.clear();
        if (_ofGroups) {
            for (const KivGroup& group : _controller.groups()) {
                _offer(group.groupid, group.name, group.avatar);
            }
        } else {
            for (const KivContact& contact : _controller.contacts()) {
                _offer(contact.uid, contact.name, contact.avatar);
            }
        }
    }

    void _offer(const QString& id, const QString& name, const std::optional<QString>& avatar) {
        // " an " finds "Hannah": blanks around the query and the case don't count. An empty query
        // is contained in every name, so all rows are offered at first.
        if (!name.contains(trim(_query()), Qt::CaseInsensitive)) {
            return;
        }
        // Copies the id, name and avatar, because the row may be laid out after the references
        // have gone.
        const auto layOut = [=, this](ui::RowLayout& row) {
            const AvatarOptions face{.url = _controller.resourceUrl(avatar.value_or(QString())).value_or(QString()),
                                     .icon = _ofGroups ? "people-fill"_icon : "person-fill"_icon};
            row.tile({.leading = avatarPainter(face, row.repainter()), .title = name});
            row.setGestures({.onTap = [this, id] { pop(id); }});
        };
        _matches.push_back({id, layOut, ui::Stamp(name, avatar)});
    }

    const ChatController& _controller;
    bool _ofGroups;
    ui::State<QString> _query{this};
    ui::ListRows _matches;
};

} // namespace

Task<> pickAndSendCard(QWidget* context, ChatController* controller, CardType type) {
    try {
        // Has to come before the picker, which shows what the controller holds.
        co_await controller->ensureHomeDirectoryLoaded();
        auto* picker = new CardPicker(*controller, type);
        // Multiplied before dividing, to keep the integer precise: a window 905 high gives 651,
        // not 648.
        picker->setPanelHeight(context->window()->height() * kHeightPercent / 100);
        const std::optional<QString> id = co_await ui::present<QString>(context, picker);
        // Closing the sheet without a choice gives no id, and the user gets no message.
        if (id) {
            co_await controller->sendCard(*id, qToUnderlying(type));
            ui::showMessage(context, controller->error().value_or(u"名片已发送"_s));
        }
    } catch (const std::exception& failure) {
        ui::showMessage(context, errorText(failure));
    }
}

} // namespace quorvia
