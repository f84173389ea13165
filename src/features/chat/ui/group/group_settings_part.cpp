/*
 * Makes the page the part's parent and ends the part's coroutines when the page signals ended.
 */
#include "features/chat/ui/group/group_settings_part.h"

#include "base/task.h"
#include "shared/components/kit/binding/view.h"

namespace quorvia {

GroupSettingsPart::GroupSettingsPart(ui::View* page) : QObject(page), _page(page) {
    connect(page, &ui::View::ended, this, [this] { endTasksOf(this); });
}

} // namespace quorvia
