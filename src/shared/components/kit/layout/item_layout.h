#pragma once

#include "shared/components/kit/layout/boxes.h"

#include <QLayout>

#include <memory>
#include <optional>
#include <vector>

namespace quorvia::ui {

/// The base of the kit's layouts, in all of which the height follows from the width.
class ItemLayout : public QLayout {
public:
    struct Entry {
        std::unique_ptr<QLayoutItem> item;
        int flex = 0;
        std::optional<int> gapBefore;
        std::optional<Align> align;
        Layer layer;

        [[nodiscard]] QWidget* widget() const { return item->widget(); }
        [[nodiscard]] int heightAt(int width) const;
        /// False for a hidden widget and for a container with nothing to show.
        [[nodiscard]] bool takesRoom() const;
    };

    explicit ItemLayout(QWidget* owner, Insets padding = {});

    Entry& add(QWidget* widget);
    void add(const Items& items);
    /// Makes these the widgets, in this order, and retires the others. Null ones are left out.
    void setWidgets(std::vector<QWidget*> widgets);
    /// The entries that take room.
    [[nodiscard]] std::vector<const Entry*> present() const;

    void addItem(QLayoutItem* item) override;
    [[nodiscard]] QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    [[nodiscard]] int count() const override { return int(_entries.size()); }
    void invalidate() override;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSize() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect& rect) override;

protected:
    using Entries = std::vector<const Entry*>;

    /// These are asked about the entries that take room, of which there is at least one, without the padding.
    [[nodiscard]] virtual int naturalWidth(const Entries& entries) const = 0;
    [[nodiscard]] virtual int smallestWidth(const Entries& entries) const;
    [[nodiscard]] virtual int heightAt(const Entries& entries, int width) const = 0;
    [[nodiscard]] virtual Qt::Orientations growth(const Entries&) const { return {}; }
    virtual void place(const Entries& entries, const QRect& area) = 0;

private:
    std::vector<Entry> _entries;
    mutable std::optional<Qt::Orientations> _growth;
};

/// Where something of `size` begins within `room`.
[[nodiscard]] int offsetFor(Align align, int room, int size);

} // namespace quorvia::ui
