#pragma once

#include "shared/components/kit/binding/value.h"
#include "shared/components/kit/list/row_layout.h"
#include "shared/components/kit/theme/colors.h"
#include "shared/components/kit/theme/icon.h"

#include <QByteArray>
#include <QWidget>

#include <memory>
#include <optional>

namespace quorvia {

struct AvatarOptions {
    /// An absolute address, or blank for none.
    ui::Text url;
    /// Half the size of the widget. A painter takes its size from its box.
    int radius = 20;
    ui::Value<ui::Icon> icon = "person-fill"_icon;
    /// An encoded picture that shows until the one at `url` is there, and if that fails.
    ui::Value<QByteArray> previewBytes;
    /// By default in proportion to the avatar.
    std::optional<int> iconSize;
    QColor backgroundColor = ui::withOpacity(ui::color::kAccent, 12);
    QColor iconColor = ui::color::kAccent;
    /// Preferred to `url` while the file exists.
    ui::Text localPath;
    /// Makes it a rounded square, as for a thumbnail.
    std::optional<int> cornerRadius;
};

class AvatarFace;

/// A round picture that always shows something: the remote picture, else the preview, else the icon.
class KivSafeAvatar : public QWidget {
public:
    explicit KivSafeAvatar(AvatarOptions options);
    ~KivSafeAvatar() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<AvatarFace> _face;
};

/// The same avatar for a painted row: `row.tile({.leading = avatarPainter({.url = url}, row.repainter()), …})`.
[[nodiscard]] ui::Painter avatarPainter(AvatarOptions options, ui::Action repaint);

} // namespace quorvia
