#pragma once

#include "shared/components/kit/layout/item_layout.h"

namespace quorvia::ui {

/// Widgets over one another; with one widget, a plain wrapper. `Qt::AlignJustify` fills the width up to the
/// widget's maximum and centres it.
class LayersLayout final : public ItemLayout {
public:
    enum class Mode {
        /// The first layer decides the size, and a widget of a fixed size keeps it.
        Wrap,
        /// As `Wrap`, but stretches a button too.
        Stretch,
        /// The owner's size is none of the layers' business.
        Free,
    };

    explicit LayersLayout(QWidget* owner, Insets padding = {}, Mode mode = Mode::Wrap);

    void addLayer(const Layer& layer);

    [[nodiscard]] bool hasHeightForWidth() const override { return _mode != Mode::Free; }

private:
    int naturalWidth(const Entries& entries) const override;
    int smallestWidth(const Entries& entries) const override;
    int heightAt(const Entries& entries, int width) const override;
    Qt::Orientations growth(const Entries& entries) const override;
    void place(const Entries& entries, const QRect& area) override;

    [[nodiscard]] QSize _largest(const Entry& entry) const;
    [[nodiscard]] int _widthOf(const Entry& entry, int room) const;

    Mode _mode;
};

/// Gives the owner one child that fills it.
template <std::derived_from<QWidget> Owner>
Owner* wrap(Owner* owner, QWidget* child, Insets padding = {}) {
    (new LayersLayout(owner, padding))->addLayer({child});
    return owner;
}

} // namespace quorvia::ui
