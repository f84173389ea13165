#pragma once

#include "shared/components/kit/kit.h"

#include <QList>
#include <QString>

#include <functional>

namespace quorvia {

/// A contact or a group, as the directory shows it.
struct DirectoryItem {
    QString id;
    QString name;
    /// An absolute address, or empty.
    QString avatarUrl;
    bool isGroup = false;
    /// The grey text under the name on the profile card.
    QString note;

    [[nodiscard]] ui::Icon icon() const { return isGroup ? "people-fill"_icon : "person-fill"_icon; }

    friend bool operator==(const DirectoryItem&, const DirectoryItem&) = default;
};

/// The directory's rows under a header that scrolls with them. A click selects a row and a double click opens it.
class DirectoryList : public ui::PaintedList {
public:
    struct Options {
        QWidget* header = nullptr;
        std::function<Task<>()> onRefresh;
        /// Both take the item's id.
        std::function<void(QString)> onSelect;
        std::function<void(QString)> onOpen;
    };

    explicit DirectoryList(Options options);

    void setItems(const QList<DirectoryItem>& items, const QString& selectedId);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void _layOutRow(ui::RowLayout& row, const DirectoryItem& item, bool selected) const;

    Options _actions;
};

/// The card of the item in the right pane, with the button that opens its conversation.
QWidget* directoryProfile(const DirectoryItem& item, ui::Action onOpen);

} // namespace quorvia
