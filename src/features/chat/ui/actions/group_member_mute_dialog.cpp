/*
 * Builds the dialog that offers two mute durations and turns a choice into its name for the log.
 */
#include "features/chat/ui/actions/group_member_mute_dialog.h"

#include "shared/components/kit/kit.h"

namespace quorvia {

QString groupMemberMuteChoiceName(GroupMemberMuteChoice choice) {
    switch (choice) {
    case GroupMemberMuteChoice::oneHour:
        return u"oneHour"_s;
    case GroupMemberMuteChoice::permanent:
        return u"permanent"_s;
    }
    // Reached only by a value outside the enumerators, which gives an empty string.
    return {};
}

Task<std::optional<GroupMemberMuteChoice>> showGroupMemberMuteChoiceDialog(QWidget* context) {
    auto* dialog = new ui::Dialog(u"选择禁言时长"_s);
    dialog->setBody(
        ui::label(u"永久禁言后，该成员仍可查看群消息，但不能发送消息。"_s, ui::type::kBody.in(ui::color::kIcon)));
    // Each duration button closes the dialog with its choice, which ui::present then hands back to
    // the caller.
    dialog->setActions({
        dialog->cancelButton(),
        ui::textButton(u"禁言1小时"_s, [dialog] { dialog->pop(GroupMemberMuteChoice::oneHour); }),
        ui::filledButton(u"永久禁言"_s, [dialog] { dialog->pop(GroupMemberMuteChoice::permanent); }),
    });
    co_return co_await ui::present<GroupMemberMuteChoice>(context, dialog);
}

} // namespace quorvia
