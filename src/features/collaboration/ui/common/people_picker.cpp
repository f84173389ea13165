/*
 * Lets the user tick people in a dialog and answers their uids, and builds the rows for it from
 * members or from the chat contacts. The dialog works on its own copy of the chosen uids, which
 * reaches the caller only through the confirm button. Uids serve as row keys, as the chosen state
 * and as the answer, so titles may repeat but uids should not.
 */
#include "features/collaboration/ui/common/people_picker.h"

#include "features/chat/data/controller/chat_controller.h"
#include "shared/components/kit/kit.h"

namespace quorvia {
namespace {

constexpr int kHeight = 420;
constexpr int kRowHeight = 60;

class PeoplePicker final : public ui::Dialog {
public:
    // Only the people and the chosen uids are moved out, so the title and the confirm text can
    // still be read in the body.
    explicit PeoplePicker(PeoplePickerOptions options)
        : Dialog(options.title), _people(std::move(options.people)), _chosen(this, std::move(options.chosen)) {
        // Puts in fixed people whom the caller left out, and the test avoids a second entry. Each
        // goes to the front, so several end up in reverse: fixed a and b with c chosen give b, a,
        // c.
        for (const PersonChoice& person : std::as_const(_people)) {
            if (person.fixed && !_chosen().contains(person.uid)) {
                _chosen.edit().prepend(person.uid);
            }
        }
        setPanelHeight(kHeight);
        setListBody(
            ui::paintedList({.name = options.title, .rows = [this] { return _rows(); }, .rowHeight = kRowHeight}));
        setActions({cancelButton(), ui::filledButton(options.confirm, [this] { pop(_chosen()); })});
    }

private:
    [[nodiscard]] ui::ListRows _rows() {
        return ui::rowsOf(
            _people, &PersonChoice::uid,
            [this](ui::RowLayout& row, const PersonChoice& person) {
                row.tile({.checked = _chosen().contains(person.uid),
                          .icon = "person"_icon,
                          .title = person.title,
                          .subtitle = person.subtitle,
                          .enabled = !person.fixed});
                // A fixed row gets no tap handler, so nothing can take its uid out of the answer.
                if (!person.fixed) {
                    row.setGestures({.onTap = [this, uid = person.uid] { _toggle(uid); }});
                }
            },
            [this](const PersonChoice& person) { return ui::Stamp(_chosen().contains(person.uid)); });
    }

    // The removal tells whether the uid was there, and only a miss appends it. Toggling b in a, b,
    // c gives a, c, and toggling it again gives a, c, b.
    void _toggle(const QString& uid) {
        QStringList& chosen = _chosen.edit();
        if (!chosen.removeOne(uid)) {
            chosen.append(uid);
        }
    }

    QList<PersonChoice> _people;
    ui::State<QStringList> _chosen;
};

} // namespace

// Leaves every choice free to change; a caller that needs a fixed row sets that itself.
QList<PersonChoice> personChoicesOf(const QList<CollaborationMember>& members) {
    QList<PersonChoice> choices;
    choices.reserve(members.size());
    for (const CollaborationMember& member : members) {
        choices.append({.uid = member.uid, .title = member.displayName(), .subtitle = u"账号 "_s + member.uid});
    }
    return choices;
}

Task<std::optional<QStringList>> pickPeople(QWidget* context, PeoplePickerOptions options) {
    co_return co_await ui::present<QStringList>(context, new PeoplePicker(std::move(options)));
}

Task<QList<PersonChoice>> directoryPeople(QWidget* context, ChatController* controller) {
    // The parameter is there so that the coroutine ends with its context.
    Q_UNUSED(context);
    co_await controller->ensureHomeDirectoryLoaded();
    QList<PersonChoice> choices;
    for (const KivContact& contact : controller->contacts()) {
        // A contact without a uid could be neither told apart as a row nor returned as a choice.
        if (!contact.uid.isEmpty()) {
            choices.append({.uid = contact.uid, .title = contact.name, .subtitle = u"账号 "_s + contact.uid});
        }
    }
    co_return choices;
}

} // namespace quorvia
