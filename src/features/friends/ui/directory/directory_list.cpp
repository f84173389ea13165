/*
 * Paints a directory as rows of fixed height and builds the profile panel for one item. The owner
 * passes in the items and the selected id; the list keeps no selection of its own but reports a
 * tap through onSelect and a double click through onOpen. A new selection therefore shows once
 * setItems is called again.
 */
#include "features/friends/ui/directory/directory_list.h"

#include "shared/components/image/kiv_safe_avatar.h"

#include <QMouseEvent>

#include <utility>

namespace quorvia {
namespace {

constexpr int kRowHeight = 56;
constexpr int kAvatarSize = 38;
constexpr int kSide = 16;
// 16 + 38 + 12 = 66. The avatar is centred in its row, with (56 - 38) / 2 = 9 pixels above and
// below.
constexpr int kNameLeft = kSide + kAvatarSize + 12;

} // namespace

DirectoryList::DirectoryList(Options options)
    : PaintedList({.name = u"通讯录列表"_s,
                   .rowHeight = kRowHeight,
                   .header = options.header,
                   .scroll = {.onRefresh = options.onRefresh}}),
      _actions(std::move(options)) {}

void DirectoryList::setItems(const QList<DirectoryItem>& items, const QString& selectedId) {
    setRows(ui::rowsOf(
        items, &DirectoryItem::id,
        [this, selectedId](ui::RowLayout& row, const DirectoryItem& item) {
            // The selection is part of the stamp as well: when it moves from a to b, the stamps of
            // both rows change though their items do not.
            _layOutRow(row, item, item.id == selectedId);
        },
        [&selectedId](const DirectoryItem& item) { return ui::Stamp(item, item.id == selectedId); }));
}

// Looks for the row under the pointer among the visible ones. Other buttons, and clicks outside
// the rows such as on the header, go to the base class.
void DirectoryList::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        for (const QString& id : visibleKeys()) {
            if (rowRect(id).contains(event->position().toPoint())) {
                ui::react(this, _actions.onOpen, id);
                return;
            }
        }
    }
    PaintedList::mouseDoubleClickEvent(event);
}

void DirectoryList::_layOutRow(ui::RowLayout& row, const DirectoryItem& item, bool selected) const {
    if (selected) {
        row.setBackground(ui::color::kAccentSoft);
    }
    row.paint({kSide, (kRowHeight - kAvatarSize) / 2, kAvatarSize, kAvatarSize},
              avatarPainter({.url = item.avatarUrl, .icon = item.icon()}, row.repainter()));
    row.text(row.rect().adjusted(kNameLeft, 0, -kSide, 0), item.name,
             selected ? ui::type::kBody.bold() : ui::type::kBody);
    // Copies the id, because a tap comes after this call has returned, when the item may be gone.
    row.setGestures({.onTap = [this, id = item.id] { _actions.onSelect(id); }});
}

// The caller supplies what the button does; the item decides just its caption, for a group or a
// person. An empty note yields no label at all.
QWidget* directoryProfile(const DirectoryItem& item, ui::Action onOpen) {
    QWidget* open = ui::filledButton(item.isGroup ? u"进入群聊"_s : u"发消息"_s, std::move(onOpen),
                                     {.icon = "chat-dots"_icon, .size = ui::Size::Large, .wide = true});
    QWidget* note = item.note.isEmpty()
                        ? nullptr
                        : ui::label(item.note, ui::type::kSecondary, {.lines = 3, .alignment = Qt::AlignHCenter});
    return ui::widthCap(
        ui::column({ui::aligned(ui::Align::Center,
                                new KivSafeAvatar({.url = item.avatarUrl, .radius = 46, .icon = item.icon()})),
                    ui::gap(20), ui::label(item.name, ui::type::kHeadline, {.alignment = Qt::AlignHCenter}), note,
                    ui::gap(28), ui::aligned(ui::Align::Center, ui::sized({.width = 180}, open))},
                   {.gap = 8, .padding = 32}),
        520);
}

} // namespace quorvia
