#pragma once

#include "base/task.h"
#include "shared/components/kit/theme/colors.h"
#include "shared/components/kit/theme/icon.h"

#include <QString>

class QWidget;

namespace quorvia {

/// The centres that explain themselves. The names are part of the keys under which the guides are marked seen.
enum class CollaborationModule { task, schedule, approval, meeting };

/// The tone and icon that a centre shares with its card on the collaboration tab.
struct CollaborationModuleLook {
    ui::Tone tone;
    ui::Icon icon;
};

[[nodiscard]] CollaborationModuleLook collaborationModuleLook(CollaborationModule module);
/// "kiv.collaboration.guide.task.v1" and so on.
[[nodiscard]] QString collaborationGuideKey(CollaborationModule module);

/// Shows the module's guide once per computer: the marks are shared by every profile and account, and other
/// processes write them too, so they are read anew each time. Marks it seen when the sheet closes, however it
/// closes. Call it once the centre is on screen; it stops with `context` and never fails.
Task<> showCollaborationGuideOnFirstVisit(QWidget* context, CollaborationModule module);

/// Shows the guide whether or not it was seen, and leaves the mark alone. Ends when the sheet closes.
Task<> showCollaborationGuide(QWidget* context, CollaborationModule module);

/// The title-bar button "使用说明与案例" that shows the guide.
[[nodiscard]] QWidget* collaborationGuideButton(QWidget* context, CollaborationModule module);

} // namespace quorvia
