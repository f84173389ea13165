#pragma once

#include "shared/components/kit/layout/item_layout.h"

namespace quorvia::ui {

/// What rows and columns share: gaps, and the division of the room that is left.
class FlexLayout : public ItemLayout {
protected:
    FlexLayout(QWidget* owner, Qt::Orientation direction, const BoxOptions& options, int defaultGap);

    [[nodiscard]] int flexOf(const Entry& entry) const;
    [[nodiscard]] int gapBefore(const Entries& entries, std::size_t index) const;
    [[nodiscard]] int allGaps(const Entries& entries) const;
    /// Each entry's part of `room` by its flex; 0 for those that have none.
    [[nodiscard]] std::vector<int> shares(const Entries& entries, int room) const;
    [[nodiscard]] const BoxOptions& options() const { return _options; }

    Qt::Orientations growth(const Entries& entries) const override;

private:
    Qt::Orientation _direction;
    BoxOptions _options;
    int _gap;
};

class ColumnLayout final : public FlexLayout {
public:
    ColumnLayout(QWidget* owner, const BoxOptions& options);

private:
    int naturalWidth(const Entries& entries) const override;
    int heightAt(const Entries& entries, int width) const override;
    void place(const Entries& entries, const QRect& area) override;

    [[nodiscard]] Align _alignOf(const Entry& entry) const;
    [[nodiscard]] int _widthOf(const Entry& entry, int room) const;
    [[nodiscard]] std::vector<int> _heights(const Entries& entries, QSize room) const;
};

class RowBoxLayout final : public FlexLayout {
public:
    RowBoxLayout(QWidget* owner, const BoxOptions& options);

private:
    int naturalWidth(const Entries& entries) const override;
    int smallestWidth(const Entries& entries) const override;
    int heightAt(const Entries& entries, int width) const override;
    void place(const Entries& entries, const QRect& area) override;

    [[nodiscard]] std::vector<int> _widths(const Entries& entries, int room) const;
};

} // namespace quorvia::ui
